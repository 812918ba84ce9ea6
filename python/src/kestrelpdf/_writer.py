"""Writing PDF files: Writer, its pages and its watermarks."""

import re
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

from . import _checks as checks
from . import _native
from ._config import Encryption, Mrc, configuration, to_json
from ._errors import Error, InvalidArgumentError, check, error_for
from ._geometry import page_for
from ._images import DIB, ENCODED, FILE, ImageSource, Prepared, prepare, read_bytes, release
from ._jpeg import jpeg_facts
from ._page import Page, font_bytes

_PAGE_DONE = re.compile(r"Image \d+ of \d+ of the file done")


class ImageWatermark:
    """A watermark image written once into the document and painted on pages with ``Page.watermark``."""

    def __init__(self, writer: "Writer", number: int) -> None:
        self._writer = writer
        self._number = number


class Writer:
    """One PDF being written, to ``path`` or, with None, in memory (``finish()`` returns the bytes).

    Use it as a context manager: leaving the block finishes the document (unless an exception is
    leaving it) and releases the writer in every case; an unfinished file output leaves ``path`` as it
    was. Keyword arguments are the configuration keys of the library (docs/json/configuration.md):

    - ``pdfa``: "1a", "1b", "2a" or "2b" for archival output; ``compression``: "auto", "jpeg",
      "jpeg2000" (or "jp2"), "jbig2", "g4", "lzw", "flate" (archival output only); ``quality`` 0..100;
    - ``version`` "1.0".."1.7"; ``page_size`` "fit" (each image page its image's size), a paper name
      ("a0".."a6", "b4", "b5", "letter", "legal", "tabloid", "ledger", "executive", each also
      "NAME-landscape"), "WxH" with pt, mm, cm or in, or (width, height) in points, for the image
      pages, whose images are fitted and centred; ``default_resolution``
      (dpi of images that give none); ``jpeg_mode`` 0..2;
    - ``mrc`` True, a dict or a ``Mrc``: layered pages by the colour-clustering compressor;
    - ``encrypt`` a dict or an ``Encryption`` (``user_password``, ``owner_password``, ``permissions``);
    - ``compress_streams``, ``embed_fonts``, ``language``, ``font_folders``;
    - the document information ``title``, ``author``, ``subject``, ``keywords``, ``creator``,
      ``producer``, ``creation_date`` and ``modified_date`` (datetimes or "D:..." texts).
    """

    def __init__(self, path: Optional[checks.PathLike] = None, *, pdfa: Optional[str] = None,
                 compression: str = "auto", quality: Optional[int] = None, version: Any = None,
                 page_size: Any = None, default_resolution: Optional[int] = None, jpeg_mode: int = 0,
                 mrc: Union[None, bool, Mrc, Dict[str, Any]] = None,
                 encrypt: Union[None, Encryption, Dict[str, Any]] = None, compress_streams: Optional[bool] = None,
                 embed_fonts: Optional[bool] = None, language: Optional[str] = None,
                 font_folders: Optional[Sequence[checks.PathLike]] = None, title: Optional[str] = None,
                 author: Optional[str] = None, subject: Optional[str] = None, keywords: Optional[str] = None,
                 creator: Optional[str] = None, producer: Optional[str] = None, creation_date: Any = None,
                 modified_date: Any = None) -> None:
        self._native: Optional[Any] = None
        self.path = None if path is None else checks.path("path", path)
        self.config = configuration(
            pdfa=pdfa, compression=compression, quality=quality, version=version, page_size_value=page_size,
            default_resolution=default_resolution, jpeg_mode=jpeg_mode, mrc=mrc, encrypt=encrypt,
            compress_streams=compress_streams, embed_fonts=embed_fonts, language=language,
            font_folders=font_folders,
            information=dict(title=title, author=author, subject=subject, keywords=keywords, creator=creator,
                             producer=producer),
            creation_date=creation_date, modified_date=modified_date)
        code, native = _native.Writer.open(to_json(self.config), self.path)
        check(code, f"cannot start the PDF {self.path or '(in memory)'}")
        self._native = native
        self._finished = False
        self._open_pages: List[Page] = []
        self._fonts: Dict[str, bytes] = {}
        #: Pages written so far.
        self.page_count = 0
        #: The finished document of a memory writer (also after the ``with`` block that finished it).
        self.data: Optional[bytes] = None

    # ---- lifecycle ----
    def __enter__(self) -> "Writer":
        return self

    def __exit__(self, kind: Any, value: Any, trace: Any) -> None:
        try:
            if kind is None and not self._finished and self._native is not None:
                self.finish()
        finally:
            self.close()

    def __del__(self) -> None:
        self.close()

    def close(self) -> None:
        """Releases the writer; a document not finished is dropped (a file output's path stays as it was)."""
        native, self._native = getattr(self, "_native", None), None
        if native is not None:
            native.release()

    def _writer(self) -> Any:
        if self._native is None:
            raise Error("the writer is closed")
        if self._finished:
            raise Error("the document is finished: nothing can be added to it")
        return self._native

    @property
    def finished(self) -> bool:
        return self._finished

    def finish(self) -> Optional[bytes]:
        """Writes the open pages, finishes the document and returns its bytes (a memory writer) or None (the
        file is in place of ``path``)."""
        writer = self._writer()
        for page in list(self._open_pages):
            page.close()
        self._finished = True
        if writer.in_memory:
            code, data = writer.take_bytes()
            check(code, "cannot finish the PDF")
            self.data = data
            return data
        check(writer.end_file(), f"cannot finish the PDF {self.path}")
        return None

    # ---- image pages ----
    def add_image_pages(self, *images: Union[ImageSource, Sequence[ImageSource]], dpi: Optional[float] = None) -> int:
        """Adds one page per image (every page of a multi-page TIFF, every frame of a GIF), in order, each
        the image's size at its resolution or the configured ``page_size``; returns the pages added.

        An image is a path, the bytes of an image file (JPEG, PNG, TIFF, BMP, GIF, WebP, JPEG 2000, PNM),
        a numpy array (height x width of uint8 grey or bool bilevel; x 3 RGB; x 4 RGBA) or a PIL image.
        ``dpi`` is the resolution of arrays and PIL images (the configured default without one). JPEGs
        are embedded as they are when the compression and ``jpeg_mode`` allow it, as ``kpdf images``
        does. A list or tuple of images may be given as one argument."""
        if len(images) == 1 and isinstance(images[0], (list, tuple)):
            images = tuple(images[0])
        prepared = [prepare(image, dpi) for image in images]
        before = self.page_count
        batch: List[Prepared] = []
        for item in prepared:
            if self._passes_jpegs() and item.kind in (FILE, ENCODED):
                data = read_bytes(item)
                try:
                    facts = jpeg_facts(data)
                    if facts is not None:
                        self._make_pages(batch)
                        batch = []
                        self._jpeg_page(data, facts)
                        continue
                finally:
                    release(data)
            if batch and batch[-1].kind != item.kind:
                self._make_pages(batch)
                batch = []
            batch.append(item)
        self._make_pages(batch)
        return self.page_count - before

    def _passes_jpegs(self) -> bool:
        return self.config.get("compression") in (0, 5) and self.config.get("jpegMode") != 2 and \
            "docCompressor" not in self.config

    def _make_pages(self, batch: List[Prepared]) -> None:
        if not batch:
            return
        kind = {FILE: _native.PageSource.FILES, ENCODED: _native.PageSource.IMAGES,
                DIB: _native.PageSource.DIBS}[batch[0].kind]
        writer = self._writer()
        code = writer.make_pages(kind, [item.data for item in batch])
        log = _native.take_log()
        self.page_count += sum(1 for line in log if _PAGE_DONE.match(line)) if kind != _native.PageSource.DIBS \
            else len(batch)
        if code == 701:
            log.append(writer.cluster_error())
        if code:
            first = batch[0].data if batch[0].kind == FILE else f"image {len(batch)} given"
            raise error_for(code, f"cannot make the pages of {first}", log)

    def _jpeg_page(self, data: bytes, facts: Any) -> None:
        turned = facts.orientation >= 5
        fixed = (self.config["pageWidth"], self.config["pageHeight"]) if "pageType" in self.config else None
        assumed = self.config.get("defaultResolution", 300)
        if turned:
            dpi = (facts.dpi[1], facts.dpi[0]) if facts.dpi else None
            box = page_for(facts.height, facts.width, dpi, assumed, fixed)
        else:
            box = page_for(facts.width, facts.height, facts.dpi, assumed, fixed)
        page = self.new_page(box.page_width, box.page_height)
        try:
            page.image(data, position=(box.x, box.y), size=(box.width, box.height))
        finally:
            page.close()

    # ---- pages of content ----
    def new_page(self, width: float, height: float) -> Page:
        """Starts a page of width x height points; draw on it, then ``close()`` it (or use it as a context
        manager) to write it. Pages still open are written by ``finish()``."""
        width = checks.number("width", width, 0, checks.LIMIT, above=True)
        height = checks.number("height", height, 0, checks.LIMIT, above=True)
        code, number = self._writer().add_page(width, height)
        check(code, "cannot start a page of %g x %g points", width, height)
        page = Page(self, number, width, height)
        self._open_pages.append(page)
        return page

    # ---- fonts and watermarks ----
    def register_font(self, name: str, font: Union[bytes, checks.PathLike]) -> None:
        """Loads a font program (TrueType, OpenType, CFF, Type 1; bytes or a path) under ``name`` for later
        texts and watermarks."""
        name = checks.text("name", name, empty=False)
        check(self._writer().register_font(font_bytes(font), name), f"cannot register the font {name!r}")

    def set_watermark(self, text: Optional[str] = None, *, image: Optional[Union[bytes, checks.PathLike]] = None,
                      font: str = "DejaVu Sans", font_file: Optional[Union[bytes, checks.PathLike]] = None,
                      font_size: float = 48, color: Sequence[int] = (0, 0, 0), opacity: Optional[float] = None,
                      rotate: float = 0, position: Union[str, Sequence[float]] = "center",
                      size: Optional[Sequence[float]] = None) -> None:
        """Sets the writer-wide watermark, painted on every image page made afterwards: a ``text`` in a font,
        or a PNG ``image`` of ``size`` (width, height) points. ``position`` is "center" or the (x, y) of
        its origin."""
        if (text is None) == (image is None):
            raise InvalidArgumentError("set_watermark takes a text or an image, one of the two")
        options = watermark_json(opacity=opacity, rotate=rotate, position=position)
        writer = self._writer()
        if text is not None:
            options["content"] = checks.text("text", text, empty=False)
            options["fontSize"] = checks.number("font_size", font_size, 0, checks.LIMIT, above=True)
            options["color"] = checks.colour("color", color, alpha=False)
            font = checks.text("font", font, empty=False)
            code = writer.set_text_watermark(to_json(options), font_bytes(font_file), font)
        else:
            options.update(image_size(size))
            code = writer.set_image_watermark(to_json(options), png_bytes(image))
        check(code, "cannot set the watermark")

    def remove_watermark(self) -> None:
        """Drops the writer-wide watermark: later image pages get none."""
        check(self._writer().remove_watermark(), "cannot remove the watermark")

    def image_watermark(self, image: Union[bytes, checks.PathLike], *, size: Optional[Sequence[float]] = None,
                        opacity: Optional[float] = None, rotate: float = 0,
                        position: Union[str, Sequence[float]] = "center") -> ImageWatermark:
        """A PNG watermark written once into the document, for ``Page.watermark`` on any number of pages."""
        options = watermark_json(opacity=opacity, rotate=rotate, position=position)
        options.update(image_size(size))
        code, number = self._writer().new_image_watermark(to_json(options), png_bytes(image))
        check(code, "cannot make the image watermark")
        return ImageWatermark(self, number)


def watermark_json(*, opacity: Optional[float], rotate: float, position: Union[str, Sequence[float]]) -> Dict[str, Any]:
    options: Dict[str, Any] = {"rotate": checks.number("rotate", rotate)}
    if opacity is not None:
        options["opacity"] = checks.opacity("opacity", opacity)
    if isinstance(position, str):
        checks.choice("position", position, {"center": 1, "centre": 1})
        options["positionType"] = 1
    else:
        options["positionType"] = 0
        options["xpos"], options["ypos"] = checks.point("position", position)
    return options


def image_size(size: Optional[Sequence[float]]) -> Dict[str, float]:
    if size is None:
        return {}
    width, height = checks.size("size", size)
    return {"imageWidth": width, "imageHeight": height}


def png_bytes(image: Any) -> bytes:
    if isinstance(image, (bytes, bytearray, memoryview)):
        data = bytes(image)
    else:
        with open(checks.path("image", image), "rb") as stream:
            data = stream.read()
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        raise InvalidArgumentError("a watermark image must be a PNG")
    return data
