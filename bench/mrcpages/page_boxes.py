#!/usr/bin/env python3
"""Boxes of one PDF page worth looking at, in pixels of a rendering at DPI (top-left origin):

    page_boxes.py PDF PAGE DPI > boxes.txt

One line per box, "kind x y width height":
  picture  a placed raster image (not one that fills most of the page, such as a slide's backdrop);
           "text" follows when the page draws text over it (OCR keeps such pictures, see run.sh)
  drawing  the extent of the stroked paths of a page with at least four of them (charts, plots)
  heading  a line of text set at 13 pt or more
  tint     a filled shape of a colour that is neither white nor black, at least 1/4 inch each way
  line     a stroked path at most one point wide that is not black (coloured rules, curves, frames)
Read from `mutool trace` (whose transforms map to points, top-left origin), so what the boxes show is what the page draws, not what a compressor found.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET


def matrix(text):
    return [float(v) for v in text.split()] if text else [1, 0, 0, 1, 0, 0]


def apply(m, x, y):
    return m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]


def is_plain(element):
    """White or black paint: not a tint or a coloured line."""
    values = [float(v) for v in element.get("color", "0").split()]
    space = element.get("colorspace", "")
    if "CMYK" in space and len(values) == 4:
        values = [(1 - values[i]) * (1 - values[3]) for i in range(3)]
    return all(v > 0.97 for v in values) or all(v < 0.15 for v in values)


class Page:
    def __init__(self, element, dpi):
        x0, y0, x1, y1 = (float(v) for v in element.get("mediabox").split())
        self.scale = dpi / 72.0
        self.width, self.height = (x1 - x0) * self.scale, (y1 - y0) * self.scale
        self.boxes = []

    def pixels(self, points):
        xs = [x * self.scale for x, _ in points]
        ys = [y * self.scale for _, y in points]
        left, top = max(0, min(xs)), max(0, min(ys))
        right, bottom = min(self.width, max(xs)), min(self.height, max(ys))
        return int(left), int(top), int(right - left + 0.5), int(bottom - top + 0.5)

    def add(self, kind, points, minimum=8):
        x, y, w, h = self.pixels(points)
        if w >= minimum and h >= minimum:
            self.boxes.append((kind, x, y, w, h))


def path_points(element):
    m = matrix(element.get("transform"))
    points = []
    for p in element:
        for suffix in ("", "1", "2", "3"):
            if p.get("x" + suffix) is not None:
                points.append(apply(m, float(p.get("x" + suffix)), float(p.get("y" + suffix))))
    return points


def glyph_lines(span, m):
    """One box per baseline of a span's glyphs."""
    t = [float(v) for v in span.get("trm").split()]
    size = abs(t[3] if t[3] else t[0])
    lines = {}
    for g in span.iter("g"):
        x, y, advance = float(g.get("x")), float(g.get("y")), float(g.get("adv", "0.5"))
        lines.setdefault(round(y, 1), []).extend([(x, y - 0.25 * size), (x + advance * size, y + 0.8 * size)])
    return size, [[apply(m, x, y) for x, y in points] for points in lines.values()]


def main():
    pdf, number, dpi = sys.argv[1], sys.argv[2], float(sys.argv[3])
    trace = subprocess.run(["mutool", "trace", pdf, number], capture_output=True, check=True).stdout
    root = ET.fromstring(trace)
    page = Page(root.find("page"), dpi)
    strokes, glyphs = [], []
    for element in root.iter():
        tag = element.tag
        if tag == "fill_image":
            m = matrix(element.get("transform"))
            corners = [apply(m, x, y) for x in (0, 1) for y in (0, 1)]
            x, y, w, h = page.pixels(corners)
            if w * h < 0.5 * page.width * page.height:
                page.add("picture", corners, minimum=48)
        elif tag == "fill_text":
            m = matrix(element.get("transform"))
            scale = abs(m[3]) if m[3] else abs(m[2])
            for span in element.iter("span"):
                glyphs.extend((x * page.scale, y * page.scale)
                              for x, y in (apply(m, float(g.get("x")), float(g.get("y"))) for g in span.iter("g")))
                size, lines = glyph_lines(span, m)
                if size * scale >= 13:
                    for points in lines:
                        page.add("heading", points)
        elif tag == "fill_path" and not is_plain(element):
            points = path_points(element)
            if points:
                page.add("tint", points, minimum=int(dpi / 4))
        elif tag == "stroke_path":
            points = path_points(element)
            if not points:
                continue
            strokes.append(points)
            m = matrix(element.get("transform"))
            width = float(element.get("linewidth", "1")) * max(abs(m[0]), abs(m[3]), abs(m[1]), abs(m[2]))
            if width <= 1.0 and not is_plain(element):
                page.add("line", points, minimum=2)
    if len(strokes) >= 4:
        page.add("drawing", [p for points in strokes for p in points], minimum=48)
    for box in page.boxes:
        kind, x, y, w, h = box
        covered = kind == "picture" and any(x <= gx < x + w and y <= gy < y + h for gx, gy in glyphs)
        print(*box, "text") if covered else print(*box)


if __name__ == "__main__":
    main()
