"""The exceptions of the package: one class per result code of the C library."""

import logging
from typing import Any, Dict, List, Optional, Sequence, Type

from . import _native

OK = 0
_logger = logging.getLogger("kestrelpdf")
# The last lines of a call tell why it failed; earlier ones are about pages that went well.
_SHOWN_LINES = 2


class Error(Exception):
    """A call of the library failed.

    ``code`` is the library's result code (``PDF_ERR_*`` of ``kestrelpdf.h``), ``reason`` the library's
    short text for it, and ``log`` the lines the library logged during the failing call (its last line,
    when there is one, is part of the message).
    """

    code: int = -1

    def __init__(self, message: str, code: Optional[int] = None, log: Sequence[str] = (),
                 *, library: bool = False) -> None:
        if code is not None:
            self.code = code
        self.reason = _native.result_text(self.code) if self.code >= 0 else ""
        self.log: List[str] = list(log)
        text = message
        if library and self.reason:
            text += ": " + self.reason
        if self.log:
            text += " (" + "; ".join(self.log[-_SHOWN_LINES:]) + ")"
        super().__init__(text)


class InvalidArgumentError(Error, ValueError):
    """An argument the library (or the package, before calling it) refuses (``PDF_ERR_INVALID_ARGUMENT``)."""

    code = 4


class ArgumentTypeError(InvalidArgumentError, TypeError):
    """An argument of a type the call does not take."""


class PageRangeError(Error, IndexError):
    """A page index outside the document (``PDF_ERR_READ_PAGE_RANGE``)."""

    code = 803


# The other codes: (class name, code, what it means). The library's own names are the PDF_ERR_* constants.
_CODES = (
    ("OutOfMemoryError", 1, "No memory, or an input too large to be read whole."),
    ("ImageLoadError", 101, "An image could not be decoded."),
    ("FileOpenError", 411, "An input file could not be opened for reading."),
    ("WriterError", 601, "The PDF could not be written."),
    ("EncodeError", 604, "An image could not be encoded."),
    ("AnnotationError", 607, "An annotation was refused; the log line says which and why."),
    ("FontError", 608, "No font could be had for a text."),
    ("ColourClusterError", 701, "The colour-clustering compressor could not be loaded or failed."),
    ("DamagedError", 801, "Not a PDF, or damaged beyond repair."),
    ("PasswordError", 802, "A password is needed, or the password is wrong."),
    ("RenderError", 804, "A page could not be rendered."),
    ("OutputError", 805, "The output of a reading, merging or splitting call could not be written."),
    ("UnsupportedError", 806, "A request this build does not support."),
)
_BY_CODE: Dict[int, Type[Error]] = {InvalidArgumentError.code: InvalidArgumentError,
                                    PageRangeError.code: PageRangeError}
for _name, _code, _meaning in _CODES:
    _BY_CODE[_code] = type(_name, (Error,), {"code": _code, "__doc__": f"{_meaning} (result code {_code})",
                                             "__module__": __name__, "__qualname__": _name})
OutOfMemoryError, ImageLoadError, FileOpenError, WriterError, EncodeError, AnnotationError, FontError, \
    ColourClusterError, DamagedError, PasswordError, RenderError, OutputError, UnsupportedError = \
    (_BY_CODE[code] for _, code, _ in _CODES)


def error_for(code: int, what: str, log: Sequence[str] = ()) -> Error:
    """The exception for a result code of the library."""
    kind = _BY_CODE.get(code)
    return kind(what, log=log, library=True) if kind else Error(what, code, log, library=True)


def check(code: int, what: str, *details: Any) -> None:
    """Raises the exception of a failed call, with the lines the library logged on this thread. With
    ``details``, ``what`` is a %-format of them, formatted only on failure (calls made per page)."""
    log = _native.take_log()
    for line in log:
        _logger.debug("%s", line)
    if code != OK:
        raise error_for(code, what % details if details else what, log)
