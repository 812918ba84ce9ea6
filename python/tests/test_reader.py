"""Reading: information, kinds, renders compared with mutool draw, annotations, merge and split."""

import subprocess

import numpy
import pikepdf
import pytest
from PIL import Image

import kestrelpdf
from conftest import REPOSITORY, qpdf_check

# A real document with outlines, links and page labels (texlive-latex-base-doc).
MANUAL = "/usr/share/doc/texlive-doc/latex/base/usrguide.pdf"
TEXGYRE = "/usr/share/doc/fonts-texgyre/qag-info.pdf"


def test_information_and_kind_of_a_real_document():
    document = kestrelpdf.open(TEXGYRE)
    with pikepdf.open(TEXGYRE) as pdf:
        assert len(document) == len(pdf.pages) == document.info["page_count"]
        assert document.info["version"] == float(pdf.pdf_version)
    assert kestrelpdf.Kind.TEXT in document.kind and kestrelpdf.Kind.SCAN not in document.kind


@pytest.mark.parametrize("dpi, grey", [(72, False), (100, True)])
def test_render_matches_mutool_draw(in_tmp, dpi, grey):
    page = 1
    subprocess.run(["mutool", "draw", "-q", "-r", str(dpi), "-c", "gray" if grey else "rgb", "-o", "page.pnm",
                    TEXGYRE, str(page + 1)], check=True)
    expected = numpy.asarray(Image.open("page.pnm"))
    rendered = kestrelpdf.open(TEXGYRE).render(page, dpi=dpi, grey=grey)
    assert rendered.shape == expected.shape and rendered.dtype == numpy.uint8
    assert numpy.mean(numpy.abs(rendered.astype(int) - expected.astype(int))) < 1.0
    picture = rendered.to_pil()
    assert picture.mode == ("L" if grey else "RGB") and picture.size == (expected.shape[1], expected.shape[0])


def test_document_in_memory_reads_as_the_file():
    data = open(TEXGYRE, "rb").read()
    from_bytes, from_file = kestrelpdf.open(data), kestrelpdf.open(TEXGYRE)
    assert len(from_bytes) == len(from_file) and from_bytes.info == from_file.info
    assert numpy.array_equal(from_bytes.render(0, dpi=30), from_file.render(0, dpi=30))


def test_annotations_come_back_as_the_dicts_that_wrote_them():
    with kestrelpdf.Writer(None) as w:
        with w.new_page(300, 300) as page:
            page.annotation("Text", [10, 10, 30, 30], contents="first note", title="Reviewer")
            page.annotations([{"type": "Square", "rectangle": [50, 50, 150, 100], "color": [255, 0, 0]}])
    annotations = kestrelpdf.open(w.data).annotations(0)
    assert [(a["type"], a["page"]) for a in annotations] == [("Text", 0), ("Square", 0)]
    assert annotations[0]["contents"] == "first note" and annotations[1]["rectangle"] == [50, 50, 150, 100]
    # What reading gives, writing takes.
    with kestrelpdf.Writer(None) as again:
        with again.new_page(300, 300) as page:
            page.annotations(annotations)
    assert [a["type"] for a in kestrelpdf.open(again.data).annotations()] == ["Text", "Square"]


def test_links_of_a_real_manual():
    links = [a for a in kestrelpdf.open(MANUAL).annotations() if a["type"] == "Link"]
    assert links and all("page" in a for a in links)


def test_merge_and_split_keep_every_page(in_tmp):
    count = len(kestrelpdf.open(MANUAL))
    kestrelpdf.merge([MANUAL, kestrelpdf.open(TEXGYRE)], "merged.pdf")
    qpdf_check("merged.pdf")
    merged = kestrelpdf.open("merged.pdf")
    assert len(merged) == count + len(kestrelpdf.open(TEXGYRE))
    merged.split(count, -1, "tail.pdf")
    merged.split(0, 0, "head.pdf")
    assert len(kestrelpdf.open("tail.pdf")) == len(kestrelpdf.open(TEXGYRE)) and len(kestrelpdf.open("head.pdf")) == 1
    qpdf_check("tail.pdf")
    kestrelpdf.open(open("head.pdf", "rb").read()).split(0, None, "from-bytes.pdf")
    assert len(kestrelpdf.open("from-bytes.pdf")) == 1


READ_FAILURES = [
    (lambda: kestrelpdf.open("no-such.pdf"), kestrelpdf.FileOpenError, 411),
    (lambda: kestrelpdf.open(b"%PDF-1.4 nothing else"), kestrelpdf.DamagedError, 801),
    (lambda: kestrelpdf.open(str(REPOSITORY / "README.md")), kestrelpdf.DamagedError, 801),
    (lambda: kestrelpdf.open(TEXGYRE).render(10_000), kestrelpdf.PageRangeError, 803),
    (lambda: kestrelpdf.open(TEXGYRE).split(3, 1, "x.pdf"), kestrelpdf.PageRangeError, 803),
    (lambda: kestrelpdf.open(TEXGYRE).render(0, dpi=0), kestrelpdf.InvalidArgumentError, 4),
    (lambda: kestrelpdf.open(TEXGYRE).render("1"), kestrelpdf.ArgumentTypeError, 4),
    (lambda: kestrelpdf.open(TEXGYRE).render(0, dpi=9000), kestrelpdf.UnsupportedError, 806),  # over 2 GB
    (lambda: kestrelpdf.open(TEXGYRE).split(0, 0, "/no/such/folder/x.pdf"), kestrelpdf.OutputError, 805),
    (lambda: kestrelpdf.merge([], "x.pdf"), kestrelpdf.InvalidArgumentError, 4),
    (lambda: kestrelpdf.merge([TEXGYRE, "no-such.pdf"], "x.pdf"), kestrelpdf.FileOpenError, 411),
    (lambda: kestrelpdf.merge(TEXGYRE, "x.pdf"), kestrelpdf.ArgumentTypeError, 4),
    (lambda: kestrelpdf.open(42), kestrelpdf.ArgumentTypeError, 4),
]


@pytest.mark.parametrize("call, exception, code", READ_FAILURES)
def test_read_failures_raise_their_exception(call, exception, code):
    with pytest.raises(exception) as caught:
        call()
    assert caught.value.code == code


def test_page_range_error_is_an_index_error():
    with pytest.raises(IndexError):
        kestrelpdf.open(TEXGYRE).render(-1000)
