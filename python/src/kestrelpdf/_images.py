"""Images as the library takes them: a path, encoded bytes, or a packed DIB made of pixels (numpy arrays
and PIL images)."""

import io
import math
import mmap
import os
import stat
import struct
from dataclasses import dataclass
from typing import Any, Optional, Tuple, Union

import numpy

from . import _checks as checks
from ._errors import ArgumentTypeError, FileOpenError, InvalidArgumentError

ImageSource = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, numpy.ndarray, Any]

FILE, ENCODED, DIB = "file", "encoded", "dib"


@dataclass
class Prepared:
    """One image input: ``kind`` is FILE (``data`` a path), ENCODED or DIB (``data`` the bytes)."""

    kind: str
    data: Union[str, bytes]


def _is_pil(value: Any) -> bool:
    return type(value).__module__.startswith("PIL.") and hasattr(value, "mode") and hasattr(value, "size")


def _pil_pixels(image: Any) -> Tuple[numpy.ndarray, Optional[float]]:
    """The pixels of a PIL image as an array dib() takes, and the image's resolution when it has one."""
    mode = image.mode
    if mode not in ("1", "L", "RGB", "RGBA"):
        image = image.convert("RGBA" if "A" in mode or "transparency" in image.info else
                              ("L" if mode in ("I", "I;16", "F", "LA") else "RGB"))
    dpi = image.info.get("dpi")
    resolution = float(dpi[0]) if dpi and dpi[0] and dpi[0] > 0 else None
    return numpy.asarray(image), resolution


def dib(pixels: numpy.ndarray, dpi: Optional[float] = None) -> bytes:
    """A packed DIB (BITMAPINFOHEADER, palette, bottom-up rows padded to 4 bytes) of an array.

    The array is height x width of bool (bilevel, True white) or uint8 (grey), or height x width x 3
    (RGB) or x 4 (RGBA) of uint8. ``dpi`` is the resolution the DIB carries (none when None)."""
    if not isinstance(pixels, numpy.ndarray):
        raise ArgumentTypeError(f"image must be a numpy array, not {type(pixels).__name__}")
    if pixels.ndim not in (2, 3) or (pixels.ndim == 3 and pixels.shape[2] not in (3, 4)):
        raise InvalidArgumentError(f"image array must be height x width (grey or bool) or height x width x 3 "
                                   f"or 4 (RGB, RGBA), not of shape {pixels.shape}")
    height, width = pixels.shape[:2]
    if width < 1 or height < 1 or width > 1 << 24 or height > 1 << 24:
        raise InvalidArgumentError(f"image array must have 1 to 16777216 rows and columns, not {height} x {width}")
    if pixels.dtype == numpy.bool_:
        if pixels.ndim != 2:
            raise InvalidArgumentError("a bool image array must be height x width")
        bits, palette = 1, bytes([0, 0, 0, 0, 255, 255, 255, 0])
        rows = numpy.packbits(pixels, axis=1)
    elif pixels.dtype == numpy.uint8:
        if pixels.ndim == 2:
            bits = 8
            palette = numpy.repeat(numpy.arange(256, dtype=numpy.uint8), 4).reshape(256, 4)
            palette[:, 3] = 0
            palette = palette.tobytes()
            rows = pixels
        else:
            bits, palette = 8 * pixels.shape[2], b""
            order = [2, 1, 0] if pixels.shape[2] == 3 else [2, 1, 0, 3]
            rows = pixels[:, :, order].reshape(height, width * pixels.shape[2])
    else:
        raise InvalidArgumentError(f"image array must be of uint8 or bool, not {pixels.dtype}")
    stride = (width * bits + 31) // 32 * 4
    padded = numpy.zeros((height, stride), dtype=numpy.uint8)
    padded[:, :rows.shape[1]] = rows
    image = padded[::-1].tobytes()
    per_metre = 0
    if dpi is not None:
        per_metre = int(checks.number("dpi", dpi, 0, 1e6, above=True) / 0.0254 + 0.5)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(image), per_metre, per_metre,
                         len(palette) // 4, 0)
    return header + palette + image


def prepare(value: ImageSource, dpi: Optional[float] = None) -> Prepared:
    """The library's form of one image input, checked."""
    if isinstance(value, (str, os.PathLike)):
        name = checks.path("image", value)
        try:
            regular = stat.S_ISREG(os.stat(name).st_mode)
        except OSError as error:
            raise FileOpenError(f"cannot read the image {name}: {error.strerror}") from None
        if not regular:
            raise FileOpenError(f"cannot read the image {name}: not a regular file")
        return Prepared(FILE, name)
    if isinstance(value, mmap.mmap):
        return Prepared(ENCODED, value)
    if isinstance(value, (bytes, bytearray, memoryview)):
        data = value if isinstance(value, bytes) else bytes(value)
        if not data:
            raise InvalidArgumentError("image bytes must not be empty")
        return Prepared(ENCODED, data)
    if isinstance(value, numpy.ndarray):
        return Prepared(DIB, dib(value, dpi))
    if _is_pil(value):
        pixels, resolution = _pil_pixels(value)
        return Prepared(DIB, dib(pixels, dpi if dpi is not None else resolution))
    raise ArgumentTypeError(f"an image is a path, bytes, a numpy array or a PIL image, not {type(value).__name__}")


def read_bytes(prepared: Prepared) -> Union[bytes, mmap.mmap]:
    """The encoded bytes of a FILE or ENCODED input; a file's are mapped, not copied (the library reads
    them in place)."""
    if prepared.kind != FILE:
        return prepared.data  # type: ignore[return-value]
    try:
        descriptor = os.open(prepared.data, os.O_RDONLY | os.O_CLOEXEC)
    except OSError as error:
        raise FileOpenError(f"cannot read the image {prepared.data}: {error.strerror}") from None
    try:
        return mmap.mmap(descriptor, 0, access=mmap.ACCESS_READ)
    except (ValueError, OSError):  # an empty file, or one that cannot be mapped
        with os.fdopen(descriptor, "rb", closefd=False) as stream:
            return stream.read()
    finally:
        os.close(descriptor)


def release(data: Any) -> None:
    """Unmaps what read_bytes mapped."""
    if isinstance(data, mmap.mmap):
        data.close()


def header_reader(data: Union[bytes, mmap.mmap]) -> Any:
    """A file object over the bytes for PIL, which reads only the headers (a map is one already)."""
    if isinstance(data, mmap.mmap):
        data.seek(0)
        return data
    return io.BytesIO(data)


def whole_dpi(dpi: float) -> int:
    """A resolution as the library keeps it: whole pixels per metre, then rounded to dots per inch."""
    if not dpi > 0 or dpi > 1e6:
        return 0
    per_metre = int(dpi / 0.0254 + 0.5)
    return int(math.floor(per_metre * 254.0 / 10000.0 + 0.5))
