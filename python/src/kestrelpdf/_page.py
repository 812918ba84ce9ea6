"""A page being drawn: text, paths, images, annotations and watermarks, in drawing order."""

from typing import TYPE_CHECKING, Any, Dict, Iterable, List, Mapping, Optional, Sequence, Union

from . import _checks as checks
from . import _native
from ._config import IMAGE_COMPRESSIONS, to_json
from ._errors import AnnotationError, ArgumentTypeError, Error, ImageLoadError, InvalidArgumentError, check, error_for
from ._images import DIB, ImageSource, header_reader, prepare, read_bytes, release

if TYPE_CHECKING:
    from ._writer import ImageWatermark, Writer

BLEND_MODES = ("Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten", "ColorDodge", "ColorBurn",
               "HardLight", "SoftLight", "Difference", "Exclusion")
RENDER_MODES = {"fill": 0, "stroke": 1, "fill_stroke": 2, "invisible": 3, "fill_clip": 4, "stroke_clip": 5,
                "fill_stroke_clip": 6, "clip": 7}
SEGMENT_KINDS = {"line": 0, "curve": 1, "move": 2, 0: 0, 1: 1, 2: 2}
FILL_TYPES = {"evenodd": 1, "even-odd": 1, "nonzero": 2, "non-zero": 2}
LINE_CAPS = {"butt": 0, "round": 1, "square": 2}
LINE_JOINS = {"miter": 0, "round": 1, "bevel": 2}
_BLEND_NAMES = {m.lower(): m for m in BLEND_MODES}
_SEGMENT_CODES = {"line": 0, "curve": 1, "move": 2}
_REAL, _LISTS, _LIMIT = checks.REAL, checks.LISTS, checks.LIMIT
# The defaults of the drawing calls, known by identity: an argument that is one of them needs no check.
BLACK = (0, 0, 0)
DEFAULT_FONT = "DejaVu Sans"
ANNOTATION_TYPES = ("Text", "Link", "FreeText", "Line", "Square", "Circle", "Polygon", "PolyLine", "Highlight",
                    "Underline", "Squiggly", "StrikeOut", "Stamp", "Caret", "Ink", "Popup", "FileAttachment",
                    "Sound", "Movie", "Widget", "Screen", "PrinterMark", "TrapNet", "Watermark", "3D", "Redact")


def camel(name: str) -> str:
    """The JSON key of a Python keyword: quad_points -> quadPoints."""
    head, *rest = name.split("_")
    return head + "".join(part[:1].upper() + part[1:] for part in rest)


def font_bytes(font: Any) -> Optional[bytes]:
    """The bytes of a font given as bytes or a path (None: none given)."""
    if font is None:
        return None
    if isinstance(font, (bytes, bytearray, memoryview)):
        data = bytes(font)
    else:
        with open(checks.path("font_file", font), "rb") as stream:
            data = stream.read()
    if not data:
        raise InvalidArgumentError("font bytes must not be empty")
    return data


def _blend(options: Dict[str, Any], blend_mode: Optional[str]) -> None:
    if blend_mode is not None:
        options["blendMode"] = checks.choice("blend_mode", blend_mode, _BLEND_NAMES)


def blend_json(blend_mode: str) -> str:
    """The blendMode key of a drawing item's JSON text, with its comma."""
    return ',"blendMode":"' + checks.choice("blend_mode", blend_mode, _BLEND_NAMES) + '"'


def flag_json(name: str, value: Any) -> str:
    return "true" if checks.flag(name, value) else "false"


def render_mode(mode: Any) -> int:
    """A text render mode by name or 0..7."""
    if type(mode) is int and 0 <= mode <= 7:
        return mode
    return checks.choice("mode", mode, RENDER_MODES)


def segments_json(segments: Iterable[Any]) -> str:
    """Path segments, each (x, y, kind) or (x, y, kind, close), as the library's [x, y, kind, close]s."""
    parts = []
    for i, segment in enumerate(segments):
        if type(segment) in _LISTS and len(segment) == 3:  # the common case, checked here at once
            x, y, kind = segment
            code = _SEGMENT_CODES.get(kind) if type(kind) is str else None
            if code is not None and type(x) in _REAL and type(y) in _REAL and -_LIMIT <= x <= _LIMIT and \
                    -_LIMIT <= y <= _LIMIT:
                parts.append(f"[{x!r},{y!r},{code},false]")
                continue
        parts.append(segment_json(i, segment))
    return ",".join(parts)


def segment_json(i: int, segment: Any) -> str:
    """One segment, every part checked."""
    segment = checks.sequence(f"segments[{i}]", segment, 3, 4)
    x, y = checks.point(f"segments[{i}] x, y", list(segment[:2]))
    kind = checks.choice(f"segments[{i}] kind", segment[2], SEGMENT_KINDS)
    close = checks.flag(f"segments[{i}] close", segment[3]) if len(segment) == 4 else False
    return f"[{x!r},{y!r},{kind},{'true' if close else 'false'}]"


class Page:
    """A page of ``Writer.new_page``: each call draws one item over the earlier ones; ``close()`` writes it.

    Coordinates are points from the lower-left corner, y upwards; angles are degrees clockwise; colours
    are (R, G, B) or (R, G, B, alpha) of 0..255."""

    __slots__ = ("_writer", "_number", "width", "height")

    def __init__(self, writer: "Writer", number: int, width: float, height: float) -> None:
        self._writer = writer
        self._number: Optional[int] = number
        self.width = width
        self.height = height

    def __enter__(self) -> "Page":
        return self

    def __exit__(self, kind: Any, value: Any, trace: Any) -> None:
        if self._number is not None and self._writer._native is not None and not self._writer._finished:
            self.close()

    def _native(self) -> Any:
        if self._number is None:
            raise Error("the page is written: nothing can be drawn on it")
        writer = self._writer
        native = writer._native
        # The writer's own call raises when it is closed or finished.
        return writer._writer() if native is None or writer._finished else native

    @property
    def closed(self) -> bool:
        return self._number is None

    def close(self) -> None:
        """Writes the page into the document; nothing can be drawn on it afterwards."""
        native = self._native()
        number, self._number = self._number, None
        self._writer._open_pages.remove(self)
        check(native.end_page(number), "cannot write the page")
        self._writer.page_count += 1

    def rotate(self, degrees: int) -> None:
        """Shows the page turned clockwise by a multiple of 90 degrees."""
        degrees = checks.integer("degrees", degrees, -36000, 36000)
        if degrees % 90:
            raise InvalidArgumentError(f"a page turns by a multiple of 90 degrees, not {degrees}")
        check(self._native().rotate_page(self._number, degrees % 360), "cannot rotate the page")

    def text(self, text: str, position: Sequence[float] = (0, 0), *, font: str = DEFAULT_FONT,
             font_file: Optional[Union[bytes, checks.PathLike]] = None, size: float = 12,
             color: Sequence[int] = BLACK, stroke_color: Optional[Sequence[int]] = None,
             mode: Union[str, int] = "fill", rotate: float = 0, char_space: float = 0, word_space: float = 0,
             kerning: bool = False, blend_mode: Optional[str] = None) -> None:
        """Draws one line of text starting at ``position`` (the start of its baseline) in ``font`` (a name
        registered, found among the system's fonts, or loaded from ``font_file``). ``mode`` is "fill",
        "stroke", "fill_stroke", "invisible" (a searchable layer over a scan), the same with "_clip", or
        0..7. ``kerning`` sets the text with the font's kerning and default features (ligatures); scripts
        that need shaping are shaped whatever it says."""
        # The JSON is written as text and holds only what differs from the library's defaults, which are
        # this call's (the font size aside): less to build here and less for the library to read.
        item = f'{{"text":{checks.quoted("text", text)},"position":{checks.pair("position", position)},' \
               f'"fontSize":{checks.real("size", size)}'
        if color is not BLACK:
            item += ',"fillColor":' + checks.colour_json("color", color)
        if stroke_color is not None:
            item += ',"strokeColor":' + checks.colour_json("stroke_color", stroke_color)
        if type(mode) is not str or mode != "fill":
            item += f',"renderMode":{render_mode(mode)}'
        # A plain 0 is the default; anything else (False included) is checked.
        if type(rotate) is not int or rotate:
            item += ',"rotate":' + checks.real("rotate", rotate)
        if type(char_space) is not int or char_space:
            item += ',"charSpace":' + checks.real("char_space", char_space)
        if type(word_space) is not int or word_space:
            item += ',"wordSpace":' + checks.real("word_space", word_space)
        if kerning is not False:
            item += ',"kerning":' + flag_json("kerning", kerning)
        if blend_mode is not None:
            item += blend_json(blend_mode)
        if font is not DEFAULT_FONT:
            font = checks.text("font", font, empty=False)
        font_data = None if font_file is None else font_bytes(font_file)
        code = self._native().add_text(self._number, item + "}", font_data, font)
        check(code, "cannot draw the text %r", text[:40])

    def path(self, segments: Iterable[Sequence[Any]], *, stroke: bool = True, fill: Optional[str] = None,
             line_width: float = 1, line_cap: str = "butt", line_join: str = "miter", miter_limit: float = 10,
             dash: Sequence[float] = (), dash_phase: int = 0, stroke_color: Sequence[int] = BLACK,
             fill_color: Sequence[int] = BLACK, blend_mode: Optional[str] = None) -> None:
        """Draws a path of ``segments``, each (x, y, kind) or (x, y, kind, close): kind "move", "line" or
        "curve" (three curve points in a row make a cubic Bezier curve), close ends the subpath. ``fill``
        is None, "evenodd" or "nonzero"."""
        item = '{"segments":[' + segments_json(segments) + "]"
        # As for text, only what differs from the library's defaults (this call's) is written.
        if stroke is not True:
            item += ',"isStroke":' + flag_json("stroke", stroke)
        if fill is not None:
            item += f',"fillType":{checks.choice("fill", fill, FILL_TYPES)}'
        if type(line_width) is not int or line_width != 1:
            item += ',"lineWidth":' + checks.real("line_width", line_width, 0)
        if type(line_cap) is not str or line_cap != "butt":
            item += f',"lineCap":{checks.choice("line_cap", line_cap, LINE_CAPS)}'
        if type(line_join) is not str or line_join != "miter":
            item += f',"lineJoin":{checks.choice("line_join", line_join, LINE_JOINS)}'
        if type(miter_limit) is not int or miter_limit != 10:
            item += ',"miterLimit":' + checks.real("miter_limit", miter_limit, 0)
        if type(dash) is not tuple or dash:
            item += ',"dashArray":[' + ",".join(map(repr, checks.numbers_list("dash", dash))) + "]"
        if type(dash_phase) is not int or dash_phase:
            item += f',"dashPhase":{checks.integer("dash_phase", dash_phase, 0, 1 << 24)}'
        if stroke_color is not BLACK:
            item += ',"strokeColor":' + checks.colour_json("stroke_color", stroke_color)
        if fill_color is not BLACK:
            item += ',"fillColor":' + checks.colour_json("fill_color", fill_color)
        if blend_mode is not None:
            item += blend_json(blend_mode)
        check(self._native().add_path(self._number, item + "}"), "cannot draw the path")

    def image(self, image: ImageSource, position: Sequence[float] = (0, 0), *,
              size: Optional[Sequence[float]] = None, rotate: float = 0, compression: str = "auto",
              opacity: Optional[float] = None, blend_mode: Optional[str] = None, alt: Optional[str] = None,
              dpi: Optional[float] = None) -> None:
        """Draws an image (a path, image file bytes, a numpy array or a PIL image) in the box of ``size``
        (width, height) points whose lower-left corner is at ``position``, turned by ``rotate`` about that
        corner. Without ``size`` the box is the image's own size at its resolution (``dpi``, else the
        file's, else 72). ``compression`` is that of the writer's names, "flate" included."""
        prepared = prepare(image, dpi)
        data = prepared.data if prepared.kind == DIB else read_bytes(prepared)
        try:
            self._image(data, prepared.kind == DIB, position, size, rotate, compression, opacity, blend_mode, alt,
                        dpi)
        finally:
            if data is not image:
                release(data)

    def _image(self, data: Any, is_dib: bool, position: Sequence[float], size: Optional[Sequence[float]],
               rotate: float, compression: str, opacity: Optional[float], blend_mode: Optional[str],
               alt: Optional[str], dpi: Optional[float]) -> None:
        if size is None:
            size = natural_size(data, is_dib, dpi)
        width, height = checks.size("size", size)
        options: Dict[str, Any] = {"position": checks.point("position", position), "imageWidth": width,
                                   "imageHeight": height, "rotate": checks.number("rotate", rotate)}
        if opacity is not None:
            options["fillColor"] = [0, 0, 0, round(255 * checks.opacity("opacity", opacity))]
        _blend(options, blend_mode)
        if alt is not None:
            options["alt"] = checks.text("alt", alt)
        code = checks.choice("compression", compression, IMAGE_COMPRESSIONS)
        check(self._native().add_image(self._number, to_json(options), data, code, is_dib), "cannot draw the image")

    def annotation(self, type: Union[str, Mapping[str, Any]], rectangle: Optional[Sequence[float]] = None,
                   **keys: Any) -> None:
        """Adds an annotation: ``type`` (the subtype: "Text", "Link", "Square", "Highlight"...), its
        ``rectangle`` (x1, y1, x2, y2) and the other keys of docs/json/annotations.md in Python spelling
        (``interior_color`` for interiorColor); or one dict of those JSON keys, as
        ``Document.annotations`` gives them."""
        if isinstance(type, Mapping):
            if rectangle is not None or keys:
                raise InvalidArgumentError("annotation takes one dict, or a type with keyword arguments")
            self.annotations([type])
            return
        item: Dict[str, Any] = {camel(key): value for key, value in keys.items()}
        item["type"] = type
        if rectangle is not None:
            item["rectangle"] = rectangle
        self.annotations([item])

    def annotations(self, items: Sequence[Mapping[str, Any]]) -> None:
        """Adds annotations given as dicts of the JSON keys; "inReplyTo" and "popup" are indices into
        ``items``. Raises AnnotationError, after adding the others, when the library skips one."""
        checked = []
        for i, item in enumerate(items):
            if not isinstance(item, Mapping):
                raise ArgumentTypeError(f"annotation {i} must be a dict, not {type(item).__name__}")
            kind = item.get("type")
            if kind not in ANNOTATION_TYPES:
                raise InvalidArgumentError(f"annotation {i}: type must be one of {', '.join(ANNOTATION_TYPES)}, "
                                           f"not {kind!r}")
            if "rectangle" in item:
                values = checks.sequence(f"annotation {i} rectangle", item["rectangle"], 4, 4)
                [checks.number(f"annotation {i} rectangle[{n}]", v) for n, v in enumerate(values)]
            checked.append(dict(item))
        try:
            text = to_json({"annot": checked})
        except (TypeError, ValueError) as error:
            raise InvalidArgumentError(f"annotations must hold JSON values only: {error}") from None
        code = self._native().add_annotations(self._number, text)
        log = _native.take_log()
        if code:
            raise error_for(code, "cannot add the annotations", log)
        skipped = [line for line in log if line.startswith("AddAnnotationToPage")]
        if skipped:
            raise AnnotationError("an annotation was left out", log=skipped)

    def watermark(self, watermark: "ImageWatermark") -> None:
        """Paints an image watermark of ``Writer.image_watermark``, centred on this page."""
        from ._writer import ImageWatermark
        if not isinstance(watermark, ImageWatermark) or watermark._writer is not self._writer:
            raise ArgumentTypeError("watermark must be an ImageWatermark of this page's writer")
        check(self._native().paint_watermark(self._number, watermark._number), "cannot paint the watermark")


def natural_size(data: bytes, is_dib: bool, dpi: Optional[float]) -> Sequence[float]:
    """The size in points of an image at its resolution: ``dpi``, the file's, or 72."""
    if is_dib:
        import struct
        width, height, x_per_metre = struct.unpack_from("<ii12xi", data, 4)
        resolution = dpi or (x_per_metre * 0.0254 if x_per_metre > 0 else 72.0)
        return (width * 72.0 / resolution, abs(height) * 72.0 / resolution)
    try:
        from PIL import Image
        with Image.open(header_reader(data)) as picture:
            width, height = picture.size
            file_dpi = picture.info.get("dpi")
    except ImportError:
        raise InvalidArgumentError("give the image's size: PIL, which finds it, is not installed") from None
    except Exception:
        raise ImageLoadError("the image's headers cannot be read, so it has no size") from None
    resolution = dpi or (float(file_dpi[0]) if file_dpi and file_dpi[0] else 72.0)
    return (width * 72.0 / resolution, height * 72.0 / resolution)
