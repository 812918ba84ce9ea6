"""The JPEG headers that size a page of a JPEG embedded as it is, against what PIL reads of them."""

import io

import pikepdf
import pytest
from PIL import Image, TiffImagePlugin

import kestrelpdf
from kestrelpdf._jpeg import jpeg_facts


def jpeg(size=(300, 200), orientation=None, exif_dpi=None, unit=2, **save) -> bytes:
    exif = Image.Exif()
    if orientation:
        exif[0x0112] = orientation
    if exif_dpi:
        exif[0x011A] = exif[0x011B] = TiffImagePlugin.IFDRational(exif_dpi, 1)
        exif[0x0128] = unit
    stream = io.BytesIO()
    Image.new("RGB", size, (10, 200, 30)).save(stream, "JPEG", exif=exif.tobytes(), **save)
    return stream.getvalue()


CASES = [
    (jpeg(dpi=(150, 150)), (300, 200), (150, 150), 1),
    (jpeg(dpi=(300, 600), progressive=True), (300, 200), (300, 600), 1),
    (jpeg(exif_dpi=200), (300, 200), (200, 200), 1),
    (jpeg(exif_dpi=100, unit=3), (300, 200), (254, 254), 1),
    (jpeg(orientation=6, dpi=(72, 72)), (300, 200), (72, 72), 6),
    (jpeg(size=(17, 5)), (17, 5), None, 1),
]


@pytest.mark.parametrize("data, size, dpi, orientation", CASES)
def test_facts_are_what_pil_reads(data, size, dpi, orientation):
    facts = jpeg_facts(data)
    with Image.open(io.BytesIO(data)) as picture:
        assert (facts.width, facts.height) == picture.size == size
        assert facts.orientation == picture.getexif().get(0x0112, 1) == orientation
        read = picture.info.get("dpi")
        assert facts.dpi == (pytest.approx(dpi) if dpi else None)
        if dpi and read:
            assert facts.dpi == pytest.approx(read, abs=0.01)


@pytest.mark.parametrize("data", [b"\xff\xd8\xff", b"\xff\xd8\xff\xe0\x00\x02", b"\xff\xd8\xff\xda\x00\x08" + b"\0" * 8,
                                  jpeg()[:30], b"\x89PNG\r\n\x1a\n"])
def test_other_or_damaged_bytes_have_no_facts(data):
    assert jpeg_facts(data) is None


def test_a_turned_jpeg_makes_an_upright_page():
    with kestrelpdf.Writer(None) as w:
        w.add_image_pages(jpeg(orientation=6, dpi=(72, 72)), jpeg(dpi=(144, 144)))
    with pikepdf.open(io.BytesIO(w.data)) as pdf:
        assert [[float(v) for v in page.mediabox] for page in pdf.pages] == [[0, 0, 200, 300], [0, 0, 150, 100]]
        assert all(next(iter(page.images.values())).Filter == "/DCTDecode" for page in pdf.pages)
