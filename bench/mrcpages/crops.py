#!/usr/bin/env python3
"""Side-by-side 1:1 crops of the pages a run.sh WORK= folder keeps (standard library only):

    crops.py WORK_DIR OUT_DIR [VARIANT...]     (default variants: jpeg-q80 mrc)

For every page folder and every box of its boxes.txt (page_boxes.py: pictures, drawings, headings,
tints, coloured thin lines; at most four of a kind per page), writes OUT_DIR/PAGE-KIND-N.png with
the scan, then each variant's rendering of the same box, left to right, 8 grey pixels apart. Boxes
larger than 900 x 700 are cut to their top-left 900 x 700 so that the crop stays 1:1; a box is
widened to at least 96 x 48 so that thin lines show with what is around them.
"""
import os
import struct
import sys
import zlib

LARGEST = (900, 700)
SMALLEST = (96, 48)
PER_KIND = 4
GAP = 8


def read_pnm(path):
    data = open(path, "rb").read()
    fields, i = [], 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] != b"\n":
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    i += 1
    width, height = int(fields[1]), int(fields[2])
    channels = 3 if fields[0] == b"P6" else 1
    return width, height, channels, data[i:i + width * height * channels]


def crop(picture, x, y, w, h):
    """RGB rows of the box, padded with white where the picture is smaller."""
    width, height, channels, samples = picture
    rows = []
    for row in range(y, y + h):
        line = bytearray(b"\xff" * (w * 3))
        if row < height:
            part = samples[(row * width + x) * channels:(row * width + min(x + w, width)) * channels]
            if channels == 1:
                part = bytes(v for s in part for v in (s, s, s))
            line[:len(part)] = part
        rows.append(bytes(line))
    return rows


def write_png(path, width, rows):
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) +
                  chunk(b"IEND", b""))


def boxes_of(folder):
    seen, count = set(), {}
    for line in open(os.path.join(folder, "boxes.txt")):
        kind, x, y, w, h = line.split()[:5]
        x, y, w, h = int(x), int(y), max(int(w), SMALLEST[0]), max(int(h), SMALLEST[1])
        w, h = min(w, LARGEST[0]), min(h, LARGEST[1])
        if (x, y, w, h) in seen or count.get(kind, 0) >= PER_KIND:
            continue
        seen.add((x, y, w, h))
        count[kind] = count.get(kind, 0) + 1
        yield kind, count[kind], x, y, w, h


def main():
    work, out = sys.argv[1], sys.argv[2]
    variants = sys.argv[3:] or ["jpeg-q80", "mrc"]
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(work)):
        folder = os.path.join(work, name)
        if not os.path.exists(os.path.join(folder, "boxes.txt")):
            continue
        extension = "pgm" if os.path.exists(os.path.join(folder, "scan.pgm")) else "ppm"
        paths = [os.path.join(folder, "scan." + extension)]
        paths += [os.path.join(folder, v + "." + extension) for v in variants]
        if not all(os.path.exists(p) for p in paths):
            continue
        pictures = [read_pnm(p) for p in paths]
        for kind, number, x, y, w, h in boxes_of(folder):
            pieces = [crop(p, x, y, w, h) for p in pictures]
            gap = b"\x80" * (GAP * 3)
            rows = [gap.join(piece[r] for piece in pieces) for r in range(h)]
            write_png(os.path.join(out, "%s-%s-%d.png" % (name, kind, number)),
                      len(pieces) * w + (len(pieces) - 1) * GAP, rows)


if __name__ == "__main__":
    main()
