"""Argument checks that run before a call reaches the library, with messages that name the argument."""

import math
import numbers
import os
from json.encoder import encode_basestring
from typing import Any, Iterable, List, Mapping, Optional, Sequence, Tuple, TypeVar, Union

from ._errors import ArgumentTypeError, InvalidArgumentError

# The library refuses a drawing item, watermark or annotation holding a number beyond this.
LIMIT = float(1 << 24)

T = TypeVar("T")
# The exact types the JSON-text checks take without a conversion (bool is neither).
REAL = (float, int)
LISTS = (tuple, list)
PathLike = Union[str, "os.PathLike[str]"]


def number(name: str, value: Any, low: float = -LIMIT, high: float = LIMIT, *, above: bool = False) -> float:
    """A finite real within low..high (above low when ``above``)."""
    kind = type(value)  # the plain types first: the abstract classes' checks are slow
    if (kind is float or kind is int) and (low < value if above else low <= value) and value <= high:
        return float(value)
    if kind is not float and kind is not int and (isinstance(value, bool) or not isinstance(value, numbers.Real)):
        raise ArgumentTypeError(f"{name} must be a number, not {type(value).__name__}")
    result = float(value)
    if math.isnan(result) or result > high or (result <= low if above else result < low):
        bound = f"above {low:g}" if above else f"at least {low:g}"
        raise InvalidArgumentError(f"{name} must be {bound} and at most {high:g}, not {value!r}")
    return result


def integer(name: str, value: Any, low: int, high: int) -> int:
    """An integer within low..high."""
    if type(value) is not int and (isinstance(value, bool) or not isinstance(value, numbers.Integral)):
        raise ArgumentTypeError(f"{name} must be an integer, not {type(value).__name__}")
    if not low <= int(value) <= high:
        raise InvalidArgumentError(f"{name} must be {low} to {high}, not {value!r}")
    return int(value)


def flag(name: str, value: Any) -> bool:
    if not isinstance(value, bool):
        raise ArgumentTypeError(f"{name} must be True or False, not {value!r}")
    return value


def text(name: str, value: Any, *, empty: bool = True) -> str:
    if not isinstance(value, str):
        raise ArgumentTypeError(f"{name} must be a str, not {type(value).__name__}")
    if not empty and not value:
        raise InvalidArgumentError(f"{name} must not be empty")
    if "\0" in value:
        raise InvalidArgumentError(f"{name} must not hold a NUL character")
    return value


def path(name: str, value: Any) -> str:
    """A file name as a str (str or os.PathLike)."""
    if not isinstance(value, (str, os.PathLike)):
        raise ArgumentTypeError(f"{name} must be a path (str or os.PathLike), not {type(value).__name__}")
    result = os.fspath(value)
    if isinstance(result, bytes):
        result = os.fsdecode(result)
    return text(name, result, empty=False)


def choice(name: str, value: Any, choices: Mapping[str, T]) -> T:
    """The value of a named choice (names are case-insensitive)."""
    key = value.lower() if isinstance(value, str) else value
    if key not in choices:
        names = ", ".join(repr(c) for c in choices)
        raise InvalidArgumentError(f"{name} must be one of {names}, not {value!r}")
    return choices[key]


def point(name: str, value: Any) -> List[float]:
    """Two numbers, x and y."""
    values = sequence(name, value, 2, 2)
    return [number(f"{name}[{i}]", v) for i, v in enumerate(values)]


def sequence(name: str, value: Any, shortest: int, longest: int) -> Sequence[Any]:
    if isinstance(value, (str, bytes)) or not isinstance(value, (list, tuple)):
        raise ArgumentTypeError(f"{name} must be a list or tuple, not {type(value).__name__}")
    if not shortest <= len(value) <= longest:
        count = str(shortest) if shortest == longest else f"{shortest} to {longest}"
        raise InvalidArgumentError(f"{name} must hold {count} values, not {len(value)}")
    return value


def colour(name: str, value: Any, *, alpha: bool = True) -> List[int]:
    """(R, G, B) or, where drawing items take it, (R, G, B, alpha), each 0..255."""
    values = sequence(name, value, 3, 4 if alpha else 3)
    return [integer(f"{name}[{i}]", v, 0, 255) for i, v in enumerate(values)]


def opacity(name: str, value: Any) -> float:
    return number(name, value, 0.0, 1.0)


def numbers_list(name: str, value: Iterable[Any]) -> List[float]:
    values = sequence(name, list(value) if isinstance(value, (list, tuple)) else value, 0, 1 << 20)
    return [number(f"{name}[{i}]", v) for i, v in enumerate(values)]


def size(name: str, value: Any) -> Tuple[float, float]:
    """A width and height in points, each above 0."""
    values = sequence(name, value, 2, 2)
    return (number(f"{name}[0]", values[0], 0, LIMIT, above=True),
            number(f"{name}[1]", values[1], 0, LIMIT, above=True))


def optional(check, name: str, value: Optional[Any], *arguments: Any, **keywords: Any) -> Optional[Any]:
    return None if value is None else check(name, value, *arguments, **keywords)


# The same checks giving the value as JSON text, for the drawing calls: a plain int or float in range, the
# common case, is written as it is; anything else goes through the checks above, which raise or convert.
def real(name: str, value: Any, low: float = -LIMIT, high: float = LIMIT, *, above: bool = False) -> str:
    if type(value) in REAL and (low < value if above else low <= value) and value <= high:
        return repr(value)
    return repr(number(name, value, low, high, above=above))


def pair(name: str, value: Any) -> str:
    """point() as a JSON array."""
    if type(value) in LISTS and len(value) == 2:
        x, y = value
        if type(x) in REAL and type(y) in REAL and -LIMIT <= x <= LIMIT and -LIMIT <= y <= LIMIT:
            return f"[{x!r},{y!r}]"
    x, y = point(name, value)
    return f"[{x!r},{y!r}]"


def quoted(name: str, value: Any, *, empty: bool = True) -> str:
    """text() as a JSON string."""
    return encode_basestring(text(name, value, empty=empty))


def colour_json(name: str, value: Any, *, alpha: bool = True) -> str:
    return "[" + ",".join(map(str, colour(name, value, alpha=alpha))) + "]"
