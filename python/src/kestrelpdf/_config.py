"""The writer's configuration JSON from Python keyword arguments (docs/json/configuration.md)."""

import datetime
import json
import math
import re
from dataclasses import dataclass
from typing import Any, Dict, Iterable, Optional, Sequence, Tuple, Union

from . import _checks as checks
from ._errors import ArgumentTypeError, InvalidArgumentError

# Compression names, as kpdf images takes them; the page-making calls take no Flate code, which archival
# output makes of LZW.
COMPRESSIONS: Dict[str, int] = {"auto": 0, "g4": 2, "lzw": 3, "jpeg": 5, "jpeg2000": 6, "jp2": 6, "jbig2": 7,
                                "flate": 3}
# The placement calls take their own code, Flate included.
IMAGE_COMPRESSIONS: Dict[str, int] = dict(COMPRESSIONS, flate=8)
ARCHIVAL: Dict[str, int] = {"1a": 1, "1b": 2, "2a": 3, "2b": 4}
_MM, _INCH = 72 / 25.4, 72.0
# Paper sizes, portrait, in points (as kpdf's --page names them); NAME-landscape turns one.
PAPERS: Dict[str, Tuple[float, float]] = {
    "a0": (841 * _MM, 1189 * _MM), "a1": (594 * _MM, 841 * _MM), "a2": (420 * _MM, 594 * _MM),
    "a3": (297 * _MM, 420 * _MM), "a4": (210 * _MM, 297 * _MM), "a5": (148 * _MM, 210 * _MM),
    "a6": (105 * _MM, 148 * _MM), "b4": (250 * _MM, 353 * _MM), "b5": (176 * _MM, 250 * _MM),
    "letter": (8.5 * _INCH, 11 * _INCH), "legal": (8.5 * _INCH, 14 * _INCH), "tabloid": (11 * _INCH, 17 * _INCH),
    "ledger": (17 * _INCH, 11 * _INCH), "executive": (7.25 * _INCH, 10.5 * _INCH)}
_UNITS = {"": 1.0, "pt": 1.0, "mm": _MM, "cm": 10 * _MM, "in": _INCH}
_SIZE = re.compile(r"\s*([0-9.]+)\s*(pt|mm|cm|in)?\s*[xX]\s*([0-9.]+)\s*(pt|mm|cm|in)?\s*\Z")
PERMISSIONS: Dict[str, int] = {"print": 0x4, "modify": 0x8, "copy": 0x10, "annotate": 0x20, "fill_forms": 0x100,
                               "accessibility": 0x200, "assemble": 0x400, "print_high": 0x800}
_LANGUAGE = re.compile(r"[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*\Z")
_VERSION = re.compile(r"1\.[0-7]\Z")


@dataclass
class Encryption:
    """The standard security handler's settings: ``permissions`` are names of ``PERMISSIONS`` or their sum."""

    user_password: str = ""
    owner_password: str = ""
    permissions: Union[int, Iterable[str]] = ()

    def json(self) -> Dict[str, Any]:
        flags = self.permissions
        if isinstance(flags, int) and not isinstance(flags, bool):
            flags = checks.integer("encrypt permissions", flags, 0, 0xFFFFFFFF)
        else:
            if isinstance(flags, str):
                flags = [flags]
            flags = sum(checks.choice("encrypt permission", name, PERMISSIONS) for name in flags)
        return {"enabled": True,
                "userPassword": checks.text("encrypt user_password", self.user_password),
                "ownerPassword": checks.text("encrypt owner_password", self.owner_password),
                "userPermissionFlags": flags or 1}


@dataclass
class Mrc:
    """The colour-clustering compressor ("layered pages"): ``background`` is "jpeg" or "jpeg2000"."""

    sensitivity: int = 50
    compress_level: int = 50
    background: Optional[str] = None
    jpeg_quality: Optional[int] = None
    jp2k_quality: Optional[int] = None

    def json(self) -> Dict[str, Any]:
        result: Dict[str, Any] = {
            "enabled": True,
            "sensitivity": checks.integer("mrc sensitivity", self.sensitivity, 0, 100),
            "compressLevel": checks.integer("mrc compress_level", self.compress_level, 0, 100)}
        if self.background is not None:
            result["backgroundCompression"] = checks.choice("mrc background", self.background,
                                                            {"jpeg": 5, "jpeg2000": 6, "jp2": 6})
        if self.jpeg_quality is not None:
            result["jpegQuality"] = checks.integer("mrc jpeg_quality", self.jpeg_quality, 0, 100)
        if self.jp2k_quality is not None:
            result["jp2kQuality"] = checks.integer("mrc jp2k_quality", self.jp2k_quality, 0, 100)
        return result


def pdf_date(name: str, value: Any) -> str:
    """A PDF date from a datetime (naive ones are local time) or a "D:..." text."""
    if isinstance(value, datetime.datetime):
        moment = value if value.tzinfo else value.astimezone()
        offset = moment.utcoffset() or datetime.timedelta(0)
        minutes = int(offset.total_seconds()) // 60
        sign = "+" if minutes >= 0 else "-"
        minutes = abs(minutes)
        return moment.strftime("D:%Y%m%d%H%M%S") + f"{sign}{minutes // 60:02d}'{minutes % 60:02d}'"
    date = checks.text(name, value)
    if not date.startswith("D:"):
        raise InvalidArgumentError(f"{name} must be a datetime or a PDF date \"D:YYYYMMDDHHmmSS...\", "
                                   f"not {value!r}")
    return date


def version_text(value: Any) -> str:
    """A PDF version "1.0".."1.7" from that text, a float such as 1.7 or an integer such as 17."""
    if isinstance(value, bool):
        raise ArgumentTypeError(f"version must be \"1.0\" to \"1.7\", not {value!r}")
    if isinstance(value, int) and 10 <= value <= 17:
        return f"1.{value - 10}"
    if isinstance(value, float) and f"{value:.1f}" == str(value):
        value = str(value)
    if isinstance(value, str) and _VERSION.match(value.strip()):
        return value.strip()
    raise InvalidArgumentError(f"version must be \"1.0\" to \"1.7\" (or 10 to 17), not {value!r}")


def paper(value: str) -> Tuple[float, float]:
    """The size in points of a paper name ("a4", "letter-landscape"...) or of "WxH" with an optional unit
    (pt, mm, cm, in) after each number."""
    name = value.strip().lower()
    turned = name.endswith("-landscape")
    name = name[:-len("-landscape")] if turned else name
    if name in PAPERS:
        width, height = PAPERS[name]
        return (height, width) if turned else (width, height)
    match = _SIZE.match(value)
    if not match or turned:
        raise InvalidArgumentError(f"page_size must be \"fit\", a paper name ({', '.join(PAPERS)}, each also "
                                   f"NAME-landscape) or WxH in pt, mm, cm or in, not {value!r}")
    try:
        width, height = float(match.group(1)), float(match.group(3))
    except ValueError:
        raise InvalidArgumentError(f"page_size {value!r} does not hold two numbers") from None
    return width * _UNITS[match.group(2) or match.group(4) or ""], height * _UNITS[match.group(4) or match.group(2) or ""]


def page_size(value: Any) -> Dict[str, Any]:
    """The configuration keys of a fixed size for image pages (whole points, as kpdf gives them): "fit" (none),
    a paper name, "WxH[unit]" or (width, height) in points."""
    if isinstance(value, str):
        if value.strip().lower() == "fit":
            return {}
        size = paper(value)
    else:
        size = checks.size("page_size", value)
    width, height = (math.floor(side + 0.5) for side in size)
    if not (1 <= width <= checks.LIMIT and 1 <= height <= checks.LIMIT):
        raise InvalidArgumentError(f"page_size sides must be 1 to 16777216 points, not {value!r}")
    return {"pageType": 1, "pageWidth": width, "pageHeight": height}


INFORMATION = {"title": "title", "author": "author", "subject": "subject", "keywords": "keyWords",
               "creator": "creator", "producer": "producer"}


def configuration(*, pdfa: Optional[str], compression: str, quality: Optional[int], version: Any,
                  page_size_value: Any, default_resolution: Optional[int], jpeg_mode: int,
                  mrc: Union[None, bool, Mrc, Dict[str, Any]], encrypt: Union[None, Encryption, Dict[str, Any]],
                  compress_streams: Optional[bool], embed_fonts: Optional[bool], language: Optional[str],
                  font_folders: Optional[Sequence[Any]], information: Dict[str, Any],
                  creation_date: Any, modified_date: Any) -> Dict[str, Any]:
    """The configuration object, every value checked."""
    config: Dict[str, Any] = {"compression": checks.choice("compression", compression, COMPRESSIONS)}
    if pdfa is not None:
        config["pdfOutputType"] = checks.choice("pdfa", pdfa, ARCHIVAL)
    elif isinstance(compression, str) and compression.lower() == "flate":
        raise InvalidArgumentError("compression \"flate\" is the lossless encoding of archival output: give pdfa "
                                   "too, or use \"lzw\"")
    if quality is not None:
        config["quality"] = checks.integer("quality", quality, 0, 100)
    if version is not None:
        config["version"] = version_text(version)
    if page_size_value is not None:
        config.update(page_size(page_size_value))
    if default_resolution is not None:
        config["defaultResolution"] = checks.integer("default_resolution", default_resolution, 1, 65535)
    config["jpegMode"] = checks.integer("jpeg_mode", jpeg_mode, 0, 2)
    if mrc is not None and mrc is not False:
        if mrc is True:
            mrc = Mrc()
        elif isinstance(mrc, dict):
            mrc = Mrc(**mrc)
        if not isinstance(mrc, Mrc):
            raise ArgumentTypeError(f"mrc must be True, a dict or a kestrelpdf.Mrc, not {type(mrc).__name__}")
        config["docCompressor"] = mrc.json()
    if encrypt is not None:
        if pdfa is not None:
            raise InvalidArgumentError("archival output (pdfa) cannot be encrypted: leave out encrypt or pdfa")
        if isinstance(encrypt, dict):
            encrypt = Encryption(**encrypt)
        if not isinstance(encrypt, Encryption):
            raise ArgumentTypeError(f"encrypt must be a dict or a kestrelpdf.Encryption, not "
                                    f"{type(encrypt).__name__}")
        config["encryptOptions"] = encrypt.json()
    options = {}
    if compress_streams is not None:
        options["compressStreams"] = checks.flag("compress_streams", compress_streams)
    if embed_fonts is not None:
        options["embedFonts"] = checks.flag("embed_fonts", embed_fonts)
    if options:
        config["createOptions"] = options
    if language is not None:
        if not _LANGUAGE.match(checks.text("language", language)):
            raise InvalidArgumentError(f"language must be a language tag such as \"en-US\", not {language!r}")
        config["language"] = language
    if font_folders is not None:
        if isinstance(font_folders, (str, bytes)):
            font_folders = [font_folders]
        config["systemFontPath"] = [checks.path("font_folders", folder) for folder in font_folders]
    for name, value in information.items():
        if value is not None:
            config[INFORMATION[name]] = checks.text(name, value)
    if creation_date is not None:
        config["creationDate"] = pdf_date("creation_date", creation_date)
    if modified_date is not None:
        config["modifiedDate"] = pdf_date("modified_date", modified_date)
    return config


# One encoder for every call: json.dumps with options would make one each time.
_ENCODER = json.JSONEncoder(ensure_ascii=False, allow_nan=False, separators=(",", ":"))


def to_json(value: Dict[str, Any]) -> str:
    return _ENCODER.encode(value)
