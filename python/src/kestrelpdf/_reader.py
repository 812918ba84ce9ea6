"""Reading existing PDF files: open, render, annotations, merge and split."""

import enum
import json
import os
import tempfile
from typing import Any, Dict, List, Optional, Sequence, Union

import numpy

from . import _checks as checks
from . import _native
from ._errors import ArgumentTypeError, PageRangeError, check

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview]


class Kind(enum.IntFlag):
    """What a document holds (``Document.kind``)."""

    NONE = 0
    TEXT = 0x01  #: some page shows or hides text
    IMAGES = 0x02  #: some page paints an image
    SCAN = 0x04  #: every page is one page-sized image with no visible text
    INVISIBLE_TEXT = 0x08  #: text in render mode 3 (an OCR layer)
    ENCRYPTED = 0x10
    PDFA = 0x20  #: the XMP metadata declares a PDF/A part
    ANNOTATIONS = 0x40
    FORM_FIELDS = 0x80


class RenderedPage(numpy.ndarray):
    """A rendered page: a numpy array of height x width x 3 (RGB) or height x width (grey) uint8, top row
    first, with the ``dpi`` it was rendered at."""

    dpi: float = 0.0

    def to_pil(self) -> Any:
        """The page as a PIL image (mode "RGB" or "L") carrying its resolution."""
        from PIL import Image
        picture = Image.fromarray(numpy.ascontiguousarray(self.view(numpy.ndarray)),
                                  "L" if self.ndim == 2 else "RGB")
        picture.info["dpi"] = (self.dpi, self.dpi)
        return picture


_INFORMATION_KEYS = {"version": "version", "title": "title", "author": "author", "subject": "subject",
                     "keyWords": "keywords", "creator": "creator", "producer": "producer",
                     "creationDate": "creation_date", "modifiedDate": "modified_date", "pageCount": "page_count",
                     "encrypted": "encrypted", "unreadablePages": "unreadable_pages"}


def _source(name: str, value: Any) -> Union[str, bytes]:
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    return checks.path(name, value)


def _password(password: Optional[str]) -> Optional[str]:
    return None if password is None else checks.text("password", password)


class Document:
    """An existing PDF, named by a path or given as bytes (``kestrelpdf.open``). Every call reads the file
    afresh (the library keeps nothing open between calls), so the object holds no resources."""

    def __init__(self, source: Source, password: Optional[str] = None) -> None:
        self._source = _source("source", source)
        self.password = _password(password)
        code, count = _native.page_count(self._source, self.password)
        check(code, f"cannot open {self.name}")
        self._page_count: int = count
        self._info: Optional[Dict[str, Any]] = None

    @property
    def name(self) -> str:
        """The path, or "(bytes)" for a document in memory."""
        return self._source if isinstance(self._source, str) else "(bytes)"

    @property
    def path(self) -> Optional[str]:
        return self._source if isinstance(self._source, str) else None

    def __len__(self) -> int:
        return self._page_count

    def __repr__(self) -> str:
        return f"<kestrelpdf.Document {self.name!r}, {self._page_count} pages>"

    def __enter__(self) -> "Document":
        return self

    def __exit__(self, *exception: Any) -> None:
        return None

    def _page(self, page: int) -> int:
        if isinstance(page, bool) or not isinstance(page, int):
            raise ArgumentTypeError(f"page must be an int, not {type(page).__name__}")
        index = page + self._page_count if page < 0 else page
        if not 0 <= index < self._page_count:
            raise PageRangeError(f"page {page} is not in {self.name} ({self._page_count} pages)")
        return index

    @property
    def info(self) -> Dict[str, Any]:
        """The document information: version, title, author, subject, keywords, creator, producer,
        creation_date, modified_date (PDF dates as stored), page_count, encrypted, unreadable_pages."""
        if self._info is None:
            code, text = _native.information(self._source, self.password)
            check(code, f"cannot read the information of {self.name}")
            raw = json.loads(text)
            self._info = {_INFORMATION_KEYS.get(key, key): value for key, value in raw.items()}
        return dict(self._info)

    @property
    def kind(self) -> Kind:
        """What the document holds, as Kind flags."""
        code, flags = _native.kind(self._source, self.password)
        check(code, f"cannot tell what {self.name} holds")
        return Kind(flags)

    def render(self, page: int, dpi: float = 150, grey: bool = False) -> RenderedPage:
        """Renders page ``page`` (0-based; negative counts from the end) at ``dpi`` in RGB, or grey."""
        index = self._page(page)
        dpi = checks.number("dpi", dpi, 0, 10000, above=True)
        checks.flag("grey", grey)
        code, pixels = _native.render(self._source, self.password, index, dpi, grey)
        check(code, f"cannot render page {page} of {self.name}")
        result = pixels.view(RenderedPage)
        result.dpi = dpi
        return result

    def annotations(self, page: Optional[int] = None) -> List[Dict[str, Any]]:
        """The annotations of a page (every page with None) as dicts of the JSON keys that
        ``Page.annotations`` takes, each with its "page"."""
        index = -1 if page is None else self._page(page)
        code, text = _native.annotations(self._source, self.password, index)
        check(code, f"cannot read the annotations of {self.name}")
        return list(json.loads(text).get("annot", [])) if text else []

    def split(self, first: int, last: Optional[int], output: checks.PathLike) -> str:
        """Writes pages ``first`` to ``last`` (0-based, inclusive; None: to the end; negative counts from
        the end) to a new PDF at ``output``, with their links, outline items, labels and form fields;
        returns the output's path."""
        start = self._page(first)
        end = self._page_count - 1 if last is None else self._page(last)
        if end < start:
            raise PageRangeError(f"pages {first} to {last} of {self.name} are an empty range")
        target = checks.path("output", output)
        with _as_file(self._source) as path:
            check(_native.split(path, self.password, start, end, target), f"cannot split {self.name}")
        return target


class _as_file:
    """The path of a source, written to a temporary file for bytes."""

    def __init__(self, source: Union[str, bytes]) -> None:
        self._source = source
        self._temporary: Optional[str] = None

    def __enter__(self) -> str:
        if isinstance(self._source, str):
            return self._source
        descriptor, self._temporary = tempfile.mkstemp(suffix=".pdf")
        with os.fdopen(descriptor, "wb") as stream:
            stream.write(self._source)
        return self._temporary

    def __exit__(self, *exception: Any) -> None:
        if self._temporary:
            os.unlink(self._temporary)


def open(source: Source, password: Optional[str] = None) -> Document:  # noqa: A001 - the package's verb
    """Opens an existing PDF (a path or its bytes) with its user or owner password, if it has one."""
    return Document(source, password)


def merge(inputs: Sequence[Union[Source, Document]], output: checks.PathLike,
          passwords: Optional[Sequence[Optional[str]]] = None) -> str:
    """Writes every page of the inputs (paths, or Documents), in order, to a new PDF at ``output``, with
    their annotations, form fields, named destinations, page labels and outlines; returns its path."""
    if isinstance(inputs, (str, bytes, os.PathLike)) or not isinstance(inputs, (list, tuple)):
        raise ArgumentTypeError("inputs must be a list of paths or Documents")
    if not inputs:
        raise checks.InvalidArgumentError("merge needs at least one input")
    if passwords is not None and len(passwords) != len(inputs):
        raise checks.InvalidArgumentError(f"passwords must hold one entry per input ({len(inputs)}), "
                                          f"not {len(passwords)}")
    paths, secrets = [], []
    for i, item in enumerate(inputs):
        secret = passwords[i] if passwords is not None else None
        if isinstance(item, Document):
            if item.path is None:
                raise checks.InvalidArgumentError(f"input {i} is a document in memory: merge takes files")
            paths.append(item.path)
            secrets.append(_password(secret) if secret is not None else item.password)
        else:
            paths.append(checks.path(f"inputs[{i}]", item))
            secrets.append(_password(secret))
    target = checks.path("output", output)
    check(_native.merge(target, paths, secrets), f"cannot merge into {target}")
    return target
