"""What a JPEG's headers say about its page, read from the markers before the first scan: the frame's
size, the resolution (JFIF's, else EXIF's) and the EXIF orientation. The page of a JPEG embedded as it
is needs these before the library sees the bytes."""

import struct
from dataclasses import dataclass
from typing import Any, Optional, Tuple

# Start-of-frame markers: baseline, extended, progressive and lossless, Huffman and arithmetic.
_FRAMES = {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}
_START_OF_SCAN = 0xDA
_CENTIMETRES_PER_INCH = 2.54


@dataclass
class JpegFacts:
    width: int
    height: int
    dpi: Optional[Tuple[float, float]]
    orientation: int


def _jfif_dpi(body: bytes) -> Optional[Tuple[float, float]]:
    """The density of a JFIF APP0 segment, when it is given in dots per inch or per centimetre."""
    if len(body) < 12 or body[:5] != b"JFIF\0":
        return None
    units, x, y = body[7], int.from_bytes(body[8:10], "big"), int.from_bytes(body[10:12], "big")
    if not x or not y or units not in (1, 2):
        return None
    scale = 1.0 if units == 1 else _CENTIMETRES_PER_INCH
    return (x * scale, y * scale)


def _exif(body: bytes) -> Tuple[int, Optional[Tuple[float, float]]]:
    """The orientation (1 when absent) and the resolution of the first IFD of an EXIF APP1 segment."""
    tiff = body[6:]
    if len(tiff) < 8 or body[:6] != b"Exif\0\0" or tiff[:2] not in (b"II", b"MM"):
        return 1, None
    order = "<" if tiff[:2] == b"II" else ">"
    try:
        (first,) = struct.unpack_from(order + "I", tiff, 4)
        (count,) = struct.unpack_from(order + "H", tiff, first)
        values = {}
        for entry in range(count):
            tag, kind, _, value = struct.unpack_from(order + "HHI4s", tiff, first + 2 + 12 * entry)
            if kind == 3:  # SHORT, in place
                values[tag] = struct.unpack_from(order + "H", value)[0]
            elif kind == 5:  # RATIONAL, at an offset
                numerator, denominator = struct.unpack_from(order + "II", tiff, struct.unpack(order + "I", value)[0])
                values[tag] = numerator / denominator if denominator else 0.0
    except struct.error:  # an entry past the segment: what was read before it stands
        return 1, None
    orientation = values.get(0x0112, 1)
    x, y, unit = values.get(0x011A, 0.0), values.get(0x011B, 0.0), values.get(0x0128, 2)
    dpi = None
    if x > 0 and y > 0 and unit in (2, 3):
        scale = 1.0 if unit == 2 else _CENTIMETRES_PER_INCH
        dpi = (x * scale, y * scale)
    return (orientation if 1 <= orientation <= 8 else 1), dpi


def jpeg_facts(data: Any) -> Optional[JpegFacts]:
    """The facts of JPEG bytes (bytes or a memory map); None for other bytes, and for a JPEG whose
    markers are damaged before its frame header (the library decides what to do with those)."""
    if data[:3] != b"\xff\xd8\xff":
        return None
    at, size = 2, len(data)
    jfif = exif_dpi = None
    orientation = 1
    while at + 4 <= size:
        if data[at] != 0xFF:
            return None
        marker = data[at + 1]
        if marker == 0xFF:  # a fill byte
            at += 1
            continue
        length = int.from_bytes(data[at + 2:at + 4], "big")
        if length < 2 or at + 2 + length > size or marker == _START_OF_SCAN:
            return None
        if marker == 0xE0 and jfif is None:
            jfif = _jfif_dpi(data[at + 4:at + 2 + length])
        elif marker == 0xE1 and exif_dpi is None and orientation == 1:
            orientation, exif_dpi = _exif(data[at + 4:at + 2 + length])
        elif marker in _FRAMES:
            if length < 7:
                return None
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return JpegFacts(width, height, jfif or exif_dpi, orientation) if width and height else None
        at += 2 + length
    return None
