"""Every error path raises the exception of its result code, and no bad argument reaches the library."""

import io

import numpy
import pytest
from PIL import Image

import kestrelpdf



def png() -> bytes:
    stream = io.BytesIO()
    Image.new("RGB", (4, 4), (255, 0, 0)).save(stream, "PNG")
    return stream.getvalue()


# Keyword arguments the writer refuses before starting: (arguments, exception, words of the message).
BAD_WRITERS = [
    (dict(quality=101), kestrelpdf.InvalidArgumentError, "quality must be 0 to 100"),
    (dict(quality="high"), kestrelpdf.ArgumentTypeError, "quality must be an integer"),
    (dict(pdfa="3u"), kestrelpdf.InvalidArgumentError, "pdfa must be one of"),
    (dict(compression="zip"), kestrelpdf.InvalidArgumentError, "compression must be one of"),
    (dict(compression="flate"), kestrelpdf.InvalidArgumentError, "give pdfa"),
    (dict(version="2.0"), kestrelpdf.InvalidArgumentError, "version must be"),
    (dict(page_size="a9"), kestrelpdf.InvalidArgumentError, 'page_size must be "fit", a paper name'),
    (dict(page_size="10x"), kestrelpdf.InvalidArgumentError, 'page_size must be "fit", a paper name'),
    (dict(page_size=(0, 100)), kestrelpdf.InvalidArgumentError, "page_size[0] must be above 0"),
    (dict(default_resolution=0), kestrelpdf.InvalidArgumentError, "default_resolution"),
    (dict(jpeg_mode=3), kestrelpdf.InvalidArgumentError, "jpeg_mode"),
    (dict(pdfa="1b", encrypt={"user_password": "x"}), kestrelpdf.InvalidArgumentError, "cannot be encrypted"),
    (dict(encrypt={"permissions": ["fly"]}), kestrelpdf.InvalidArgumentError, "permission must be one of"),
    (dict(encrypt="secret"), kestrelpdf.ArgumentTypeError, "encrypt must be"),
    (dict(mrc={"sensitivity": 200}), kestrelpdf.InvalidArgumentError, "mrc sensitivity"),
    (dict(language="not a tag"), kestrelpdf.InvalidArgumentError, "language tag"),
    (dict(title=5), kestrelpdf.ArgumentTypeError, "title must be a str"),
    (dict(creation_date="2024-01-31"), kestrelpdf.InvalidArgumentError, "PDF date"),
    (dict(embed_fonts="yes"), kestrelpdf.ArgumentTypeError, "embed_fonts must be True or False"),
]


@pytest.mark.parametrize("arguments, exception, words", BAD_WRITERS)
def test_writer_arguments_are_checked(arguments, exception, words):
    with pytest.raises(exception) as caught:
        kestrelpdf.Writer(None, **arguments)
    assert words in str(caught.value) and caught.value.code == 4


def test_password_outside_pdfdocencoding_is_refused_by_the_library_with_its_log_line():
    with pytest.raises(kestrelpdf.InvalidArgumentError) as caught:
        kestrelpdf.Writer(None, encrypt={"user_password": "пароль"})
    assert caught.value.log and "PDFDocEncoding" in " ".join(caught.value.log)


# Page calls refused before the library: (call on an open page, exception, words of the message).
BAD_DRAWINGS = [
    (lambda p: p.text(5), kestrelpdf.ArgumentTypeError, "text must be a str"),
    (lambda p: p.text("x", (1,)), kestrelpdf.InvalidArgumentError, "position must hold 2 values"),
    (lambda p: p.text("x", size=float("nan")), kestrelpdf.InvalidArgumentError, "size must be"),
    (lambda p: p.text("x", (3e7, 0)), kestrelpdf.InvalidArgumentError, "position[0]"),
    (lambda p: p.text("x", color=(0, 0, 256)), kestrelpdf.InvalidArgumentError, "color[2] must be 0 to 255"),
    (lambda p: p.text("x", mode="glow"), kestrelpdf.InvalidArgumentError, "mode must be one of"),
    (lambda p: p.text("x", blend_mode="Glow"), kestrelpdf.InvalidArgumentError, "blend_mode"),
    (lambda p: p.path([(0, 0)]), kestrelpdf.InvalidArgumentError, "segments[0] must hold 3 to 4 values"),
    (lambda p: p.path([(0, 0, "jump")]), kestrelpdf.InvalidArgumentError, "segments[0] kind"),
    (lambda p: p.path([(0, 0, "move")], fill="both"), kestrelpdf.InvalidArgumentError, "fill must be one of"),
    # Values a plain int or float check would let through: bools, NaN, out of range, NUL.
    (lambda p: p.text("x", rotate=False), kestrelpdf.ArgumentTypeError, "rotate must be a number, not bool"),
    (lambda p: p.text("x", (True, 0)), kestrelpdf.ArgumentTypeError, "position[0] must be a number"),
    (lambda p: p.text("x", char_space=float("inf")), kestrelpdf.InvalidArgumentError, "char_space must be"),
    (lambda p: p.text("x", color=(True, 0, 0)), kestrelpdf.ArgumentTypeError, "color[0] must be an integer"),
    (lambda p: p.text("x", mode=True), kestrelpdf.InvalidArgumentError, "mode must be one of"),
    (lambda p: p.text("x", kerning=1), kestrelpdf.ArgumentTypeError, "kerning must be True or False"),
    (lambda p: p.text("a\0b"), kestrelpdf.InvalidArgumentError, "text must not hold a NUL"),
    (lambda p: p.text("x", font=""), kestrelpdf.InvalidArgumentError, "font must not be empty"),
    (lambda p: p.path([(float("nan"), 0, "line")]), kestrelpdf.InvalidArgumentError, "segments[0] x, y[0]"),
    (lambda p: p.path([[0, 2e7, "line"]]), kestrelpdf.InvalidArgumentError, "segments[0] x, y[1]"),
    (lambda p: p.path([(0, 0, "move", 1)]), kestrelpdf.ArgumentTypeError, "segments[0] close"),
    (lambda p: p.path([(0, 0, "move")], line_width=True), kestrelpdf.ArgumentTypeError, "line_width"),
    (lambda p: p.path([(0, 0, "move")], line_width=-1), kestrelpdf.InvalidArgumentError, "line_width"),
    (lambda p: p.path([(0, 0, "move")], stroke=1), kestrelpdf.ArgumentTypeError, "stroke must be True"),
    (lambda p: p.path([(0, 0, "move")], line_cap=0), kestrelpdf.InvalidArgumentError, "line_cap must be one"),
    (lambda p: p.path([(0, 0, "move")], dash=[1, float("nan")]), kestrelpdf.InvalidArgumentError, "dash[1]"),
    (lambda p: p.path([(0, 0, "move")], dash_phase=0.5), kestrelpdf.ArgumentTypeError, "dash_phase"),
    (lambda p: p.path([(0, 0, "move")], fill_color=(0, 0)), kestrelpdf.InvalidArgumentError, "fill_color must"),
    (lambda p: p.image(numpy.zeros((2, 2, 2), numpy.uint8), size=(1, 1)), kestrelpdf.InvalidArgumentError,
     "height x width"),
    (lambda p: p.image(numpy.zeros((2, 2), numpy.float32), size=(1, 1)), kestrelpdf.InvalidArgumentError,
     "uint8 or bool"),
    (lambda p: p.image(3.5), kestrelpdf.ArgumentTypeError, "an image is a path"),
    (lambda p: p.image(b"", size=(1, 1)), kestrelpdf.InvalidArgumentError, "must not be empty"),
    (lambda p: p.annotation("Sticker", [0, 0, 1, 1]), kestrelpdf.InvalidArgumentError, "type must be one of"),
    (lambda p: p.annotation("Text", [0, 0, 1]), kestrelpdf.InvalidArgumentError, "rectangle must hold 4"),
    (lambda p: p.annotations(["Text"]), kestrelpdf.ArgumentTypeError, "must be a dict"),
    (lambda p: p.annotation("Text", [0, 0, 1, 1], contents=object()), kestrelpdf.InvalidArgumentError,
     "JSON values"),
    (lambda p: p.rotate(45), kestrelpdf.InvalidArgumentError, "multiple of 90"),
    (lambda p: p.watermark("mark"), kestrelpdf.ArgumentTypeError, "ImageWatermark"),
]


@pytest.mark.parametrize("call, exception, words", BAD_DRAWINGS)
def test_page_arguments_are_checked(call, exception, words):
    with kestrelpdf.Writer(None) as w:
        page = w.new_page(100, 100)
        with pytest.raises(exception) as caught:
            call(page)
        assert words in str(caught.value)
        page.close()


# Failures the library reports: (call on a memory writer, exception, code).
LIBRARY_FAILURES = [
    (lambda w: w.add_image_pages(b"not an image"), kestrelpdf.ImageLoadError, 101),
    (lambda w: w.add_image_pages("no-such-image.png"), kestrelpdf.FileOpenError, 411),
    (lambda w: w.add_image_pages(__file__), kestrelpdf.ImageLoadError, 101),
    (lambda w: w.new_page(100, 100).image(b"\x89PNG\r\n\x1a\nbroken", size=(10, 10)), kestrelpdf.ImageLoadError,
     101),
    (lambda w: w.register_font("Broken", b"not a font"), kestrelpdf.WriterError, 601),
    (lambda w: w.set_watermark(image=b"\x89PNG\r\n\x1a\n" + b"\0" * 20), kestrelpdf.ImageLoadError, 101),
    (lambda w: w.image_watermark(b"\x89PNG\r\n\x1a\n" + b"\0" * 20), kestrelpdf.ImageLoadError, 101),
    (lambda w: w.new_page(100, 100).annotation("FileAttachment", [0, 0, 9, 9]), kestrelpdf.AnnotationError, 607),
]


@pytest.mark.parametrize("call, exception, code", LIBRARY_FAILURES)
def test_library_failures_raise_their_exception_with_the_log(call, exception, code):
    with kestrelpdf.Writer(None) as w:
        with pytest.raises(exception) as caught:
            call(w)
    assert caught.value.code == code and caught.value.reason


def test_missing_font_is_a_font_error():
    with kestrelpdf.Writer(None) as w:
        page = w.new_page(100, 100)
        with pytest.raises(kestrelpdf.FontError):
            page.text("x", font="Broken", font_file=b"definitely not a font program")


def test_closed_objects_refuse_every_call():
    w = kestrelpdf.Writer(None)
    page = w.new_page(100, 100)
    page.close()
    with pytest.raises(kestrelpdf.Error, match="page is written"):
        page.text("late")
    with pytest.raises(kestrelpdf.Error, match="page is written"):
        page.close()
    w.finish()
    with pytest.raises(kestrelpdf.Error, match="finished"):
        w.new_page(100, 100)
    with pytest.raises(kestrelpdf.Error, match="finished"):
        w.finish()
    w.close()
    w.close()
    with pytest.raises(kestrelpdf.Error, match="closed"):
        w.add_image_pages(numpy.zeros((2, 2), numpy.uint8))


def test_output_in_a_missing_folder_is_a_writer_error(tmp_path):
    with pytest.raises(kestrelpdf.WriterError) as caught:
        kestrelpdf.Writer(tmp_path / "no" / "such" / "folder.pdf")
    assert caught.value.code == 601


def test_watermark_of_another_writer_is_refused():
    with kestrelpdf.Writer(None) as first, kestrelpdf.Writer(None) as second:
        mark = first.image_watermark(png(), size=(10, 10))
        with second.new_page(50, 50) as page:
            with pytest.raises(kestrelpdf.ArgumentTypeError):
                page.watermark(mark)


def test_the_native_layer_refuses_handles_it_never_gave_or_took_back():
    # What the Python objects guard against is refused below them too, before the library sees a pointer.
    w = kestrelpdf.Writer(None)
    native = w._native
    code, page = native.add_page(100, 100)
    assert code == 0 and native.end_page(page) == 0
    assert [native.end_page(page), native.add_text(page, "{}", None, "DejaVu Sans"), native.rotate_page(999, 90),
            native.paint_watermark(page, 1), native.free_watermark(1)] == [4] * 5
    w.close()
    assert native.add_page(100, 100) == (4, 0) and native.end_file() == 4 and native.take_bytes() == (4, b"")
