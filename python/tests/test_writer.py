"""Writing: every kind of content, read back by independent tools (qpdf, pikepdf, poppler, MuPDF)."""

import datetime
import faulthandler
import io
import os
import subprocess
import threading

import numpy
import pikepdf
import pytest
from PIL import Image

import kestrelpdf
from conftest import pdftotext, qpdf_check


def test_drawn_page_holds_its_text_path_image_and_annotation(in_tmp):
    with kestrelpdf.Writer("drawn.pdf", title="Drawn", author="Tests",
                           creation_date=datetime.datetime(2024, 1, 31, 12, 0, tzinfo=datetime.timezone.utc)) as w:
        with w.new_page(595, 842) as page:
            page.text("Grüße aus Python", (72, 770), size=20)
            page.text("office affluent", (72, 740), size=20, kerning=True)
            page.path([(72, 700, "move"), (300, 700, "line"), (300, 600, "line", True)], fill="nonzero",
                      fill_color=(200, 0, 0), dash=[4, 2])
            page.image(numpy.full((20, 40, 3), (0, 0, 255), numpy.uint8), (72, 400), size=(80, 40),
                       compression="flate")
            page.annotation("Square", [100, 100, 200, 150], color=[0, 0, 255], interior_color=[220, 220, 255],
                            contents="box")
    qpdf_check("drawn.pdf")
    text = pdftotext("drawn.pdf")
    assert "Grüße aus Python" in text and "office affluent" in text  # ligatures still read as their letters
    with pikepdf.open("drawn.pdf") as pdf:
        assert str(pdf.docinfo["/Title"]) == "Drawn" and str(pdf.docinfo["/Author"]) == "Tests"
        assert str(pdf.docinfo["/CreationDate"]).startswith("D:20240131120000")
        page = pdf.pages[0]
        assert [float(v) for v in page.mediabox] == [0, 0, 595, 842]
        annotation = page.Annots[0]
        assert annotation.Subtype == "/Square" and str(annotation.Contents) == "box"
    pixels = kestrelpdf.open("drawn.pdf").render(0, dpi=72)
    assert tuple(pixels[842 - 420, 110]) == (0, 0, 255)  # the image's blue, top row first
    assert tuple(pixels[842 - 650, 290]) == (200, 0, 0)  # inside the filled path
    subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o", "drawn.pnm", "drawn.pdf", "1"], check=True)
    assert numpy.array_equal(numpy.asarray(Image.open("drawn.pnm")), pixels)


def operand_value(operand):
    if isinstance(operand, pikepdf.Array):
        return [operand_value(v) for v in operand]
    return str(operand) if isinstance(operand, (pikepdf.Name, pikepdf.String)) else round(float(operand), 4)


def test_every_drawing_option_reaches_the_content_stream(in_tmp):
    # The drawing calls leave out what equals the library's defaults, so each option set apart from its
    # default must still show as its operator.
    with kestrelpdf.Writer("options.pdf") as w:
        with w.new_page(300, 300) as page:
            page.text("Spaced words", [20.5, 250], size=10, color=(0, 0, 200), stroke_color=(200, 0, 0),
                      mode="fill_stroke", rotate=90, char_space=0.5, word_space=2)
            page.path([[10, 10, "move"], (100, 10, "line"), (100, 100, "line", True)], stroke=False,
                      fill="evenodd", line_width=2.5, line_cap="round", line_join="bevel", miter_limit=4,
                      dash=(6, 3), dash_phase=5, stroke_color=(0, 200, 0), fill_color=(0, 0, 200, 128),
                      blend_mode="multiply")
    qpdf_check("options.pdf")
    with pikepdf.open("options.pdf") as pdf:
        operators = [(str(operator), [operand_value(v) for v in operands])
                     for operands, operator in pikepdf.parse_content_stream(pdf.pages[0])]
        states = pdf.pages[0].Resources.ExtGState
        assert [str(states[key].BM) for key in states.keys()] == ["/Multiply"]
    for expected in [("Tc", [0.5]), ("Tw", [2]), ("Tr", [2]), ("Tm", [0, -1, 1, 0, 20.5, 250]), ("w", [2.5]),
                     ("J", [1]), ("j", [2]), ("M", [4]), ("d", [[6, 3], 5]), ("f*", []),
                     ("RG", [0, 0.7843, 0]), ("rg", [0, 0, 0.7843])]:
        assert expected in operators, expected
    assert not any(o in ("S", "B", "B*") for o, _ in operators)  # the path is filled, not stroked


def test_image_pages_of_every_input_kind(samples):
    picture = Image.open(samples / "colour-page.png")
    with kestrelpdf.Writer(None, compression="auto") as w:
        made = w.add_image_pages(samples / "colour-page.jpg", (samples / "grey-page.pgm").read_bytes(),
                                 numpy.zeros((30, 20), numpy.uint8), picture, str(samples / "bilevel-pages.tif"))
    assert made == 1 + 1 + 1 + 1 + 3 == w.page_count
    with pikepdf.open(io.BytesIO(w.data)) as pdf:
        assert len(pdf.pages) == 7
        jpeg = next(iter(pdf.pages[0].images.values()))
        # A JPEG file goes in as it is.
        assert jpeg.Filter == "/DCTDecode" and jpeg.read_raw_bytes() == (samples / "colour-page.jpg").read_bytes()
        assert next(iter(pdf.pages[4].images.values())).Filter == "/JBIG2Decode"


def test_array_page_renders_back_to_its_pixels():
    grey = numpy.tile(numpy.arange(0, 256, 4, dtype=numpy.uint8), (48, 1))  # 64 x 48 at 72 dpi
    rgb = numpy.zeros((30, 40, 3), numpy.uint8)
    rgb[..., 0], rgb[5:, 3:, 1], rgb[:, 20:, 2] = 255, 128, 64
    with kestrelpdf.Writer(None, compression="lzw") as w:
        w.add_image_pages([grey, rgb], dpi=72)
    document = kestrelpdf.open(w.data)
    assert numpy.array_equal(document.render(0, dpi=72, grey=True), grey)
    assert numpy.array_equal(document.render(1, dpi=72), rgb)


def test_bilevel_array_keeps_black_and_white():
    pattern = numpy.zeros((64, 64), bool)
    pattern[::2] = True
    with kestrelpdf.Writer(None) as w:
        w.add_image_pages(pattern, dpi=72)
    assert numpy.array_equal(kestrelpdf.open(w.data).render(0, dpi=72, grey=True) > 127, pattern)


@pytest.mark.parametrize("size, box", [("a4", [0, 0, 595, 842]), ("letter-landscape", [0, 0, 792, 612]),
                                       ("100x50mm", [0, 0, 283, 142]), ((300.4, 200.6), [0, 0, 300, 201])])
def test_fixed_page_sizes_of_image_pages(samples, size, box):
    with kestrelpdf.Writer(None, page_size=size) as w:
        w.add_image_pages(samples / "colour-page.jpg", samples / "grey-page.pgm")
    with pikepdf.open(io.BytesIO(w.data)) as pdf:
        assert [[float(v) for v in page.mediabox] for page in pdf.pages] == [box, box]


def test_archival_output_declares_its_part(in_tmp, samples):
    with kestrelpdf.Writer("archive.pdf", pdfa="2b", title="Archive") as w:
        w.add_image_pages(samples / "colour-page.png")
    qpdf_check("archive.pdf")
    with pikepdf.open("archive.pdf") as pdf:
        meta = pdf.open_metadata()
        assert meta["pdfaid:part"] == "2" and meta["pdfaid:conformance"] == "B"
    assert kestrelpdf.Kind.PDFA in kestrelpdf.open("archive.pdf").kind


def test_encrypted_output_needs_its_password(in_tmp):
    with kestrelpdf.Writer("secret.pdf", version="1.7",
                           encrypt=kestrelpdf.Encryption("user", "owner", ["print", "copy"])) as w:
        with w.new_page(200, 200) as page:
            page.text("hidden words", (10, 100))
    with pytest.raises(kestrelpdf.PasswordError) as caught:
        kestrelpdf.open("secret.pdf")
    assert caught.value.code == 802
    document = kestrelpdf.open("secret.pdf", password="user")
    assert document.info["encrypted"] and kestrelpdf.Kind.ENCRYPTED in document.kind
    with pikepdf.open("secret.pdf", password="owner") as pdf:
        assert pdf.encryption.R == 4 and pdf.allow.extract
    assert "hidden words" in pdftotext("secret.pdf", password="user")


def test_watermarks(samples):
    png = (samples / "colour-page.png").read_bytes()
    with kestrelpdf.Writer(None) as w:
        w.set_watermark("CONFIDENTIAL", font_size=30, color=(200, 0, 0), opacity=0.5)
        w.add_image_pages(numpy.full((300, 300), 255, numpy.uint8), dpi=72)
        w.remove_watermark()
        w.add_image_pages(numpy.full((300, 300), 255, numpy.uint8), dpi=72)
        mark = w.image_watermark(png, size=(100, 140), opacity=0.5)
        for _ in range(2):
            with w.new_page(300, 300) as page:
                page.watermark(mark)
    with open("marked.pdf", "wb") as stream:
        stream.write(w.data)
    assert "CONFIDENTIAL" in pdftotext("marked.pdf", 0) and "CONFIDENTIAL" not in pdftotext("marked.pdf", 1)
    with pikepdf.open("marked.pdf") as pdf:
        forms = [{value.objgen for _, value in pdf.pages[i].Resources.XObject.items()} for i in (2, 3)]
        # One form, written once, painted on both pages.
        assert len(forms[0]) == 1 and forms[0] == forms[1]


def test_unfinished_file_writer_leaves_the_path_as_it_was(in_tmp):
    (in_tmp / "kept.pdf").write_bytes(b"old")
    with pytest.raises(RuntimeError):
        with kestrelpdf.Writer("kept.pdf") as w:
            w.add_image_pages(numpy.zeros((10, 10), numpy.uint8))
            raise RuntimeError("stop")
    assert (in_tmp / "kept.pdf").read_bytes() == b"old"


def test_threads_write_at_once(in_tmp, samples):
    jpeg = (samples / "colour-page.jpg").read_bytes()
    failures = []

    def write(index):
        try:
            with kestrelpdf.Writer(f"thread-{index}.pdf", jpeg_mode=2) as w:
                w.add_image_pages([jpeg] * 3)
        except Exception as error:  # reported below, on the main thread
            failures.append(error)

    threads = [threading.Thread(target=write, args=(i,)) for i in range(6)]
    [t.start() for t in threads]
    [t.join() for t in threads]
    assert not failures
    for i in range(6):
        qpdf_check(f"thread-{i}.pdf")
        assert len(kestrelpdf.open(f"thread-{i}.pdf")) == 3


def test_one_writer_shared_by_threads_stays_whole():
    with kestrelpdf.Writer(None) as w:
        def draw():
            for _ in range(20):
                with w.new_page(100, 100) as page:
                    page.text("x", (10, 10))
        threads = [threading.Thread(target=draw) for _ in range(4)]
        [t.start() for t in threads]
        [t.join() for t in threads]
    assert len(kestrelpdf.open(w.data)) == 80


def test_a_call_waiting_in_the_library_lets_other_threads_run(tmp_path):
    # Writing to a pipe blocks in the library until a reader opens it: only a call that released the GIL
    # lets this thread open it. Were the GIL held, the watchdog would end the process after a while.
    pipe = tmp_path / "pipe.pdf"
    os.mkfifo(pipe)
    written = []

    def write():
        with kestrelpdf.Writer(pipe) as w:
            w.add_image_pages(numpy.zeros((10, 10), numpy.uint8))
        written.append(w.page_count)

    faulthandler.dump_traceback_later(300, exit=True)
    try:
        writer = threading.Thread(target=write)
        writer.start()
        with open(pipe, "rb") as stream:
            data = stream.read()
        writer.join()
    finally:
        faulthandler.cancel_dump_traceback_later()
    assert data.startswith(b"%PDF-") and written == [1]
