"""The page the library makes for an image, for the pages this package makes itself (JPEGs embedded as
they are): the image's size at its resolution, or a fixed size with the image fitted and centred."""

import math
from dataclasses import dataclass
from typing import Optional, Tuple

import numpy

from ._images import whole_dpi


@dataclass
class PageBox:
    page_width: float
    page_height: float
    x: float
    y: float
    width: float
    height: float


def _round_float(value: float) -> int:
    # The library rounds in single precision.
    return int(numpy.float32(value + 0.5))


def page_for(width: int, height: int, dpi: Optional[Tuple[float, float]], assumed_dpi: int,
             fixed: Optional[Tuple[float, float]]) -> PageBox:
    if fixed:
        fixed_width, fixed_height = fixed
        box = PageBox(fixed_width, fixed_height, 0, 0, fixed_width, fixed_height)
        sx, sy = fixed_width / width, fixed_height / height
        if sy > sx:
            box.height = math.floor(height * sx + 0.5)
            box.y = math.trunc((fixed_height - box.height) / 2)
        else:
            box.width = math.floor(width * sy + 0.5)
            box.x = math.trunc((fixed_width - box.width) / 2)
        return box
    x_dpi, y_dpi = (whole_dpi(dpi[0]), whole_dpi(dpi[1])) if dpi else (0, 0)
    if x_dpi == 0 or y_dpi == 0:
        x_dpi = y_dpi = assumed_dpi
    else:
        x_dpi = 96 if x_dpi < 72 else x_dpi
        y_dpi = 96 if y_dpi < 72 else y_dpi
    w = float(max(1, _round_float(width * 72.0 / x_dpi)))
    h = float(max(1, _round_float(height * 72.0 / y_dpi)))
    return PageBox(w, h, 0, 0, w, h)
