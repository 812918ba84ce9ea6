#!/usr/bin/env python3
"""A binary PPM (P6) as a 300 dpi PNG: RGB as it is, or (--bilevel) thresholded at half grey to a 1-bit
PNG, as a scanner in black-and-white mode writes it: scan_png.py IN.ppm OUT.png [--bilevel]"""
import struct
import sys
import zlib


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    bilevel = "--bilevel" in sys.argv[3:]
    rows = []
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        if not bilevel:
            rows.append(b"\0" + row)
            continue
        bits = bytearray((width + 7) // 8)
        for x in range(width):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            if 299 * r + 587 * g + 114 * b >= 128000:  # white is 1 in a 1-bit grey PNG
                bits[x >> 3] |= 0x80 >> (x & 7)
        rows.append(b"\0" + bytes(bits))
    header = struct.pack(">IIBBBBB", width, height, 1 if bilevel else 8, 0 if bilevel else 2, 0, 0, 0)
    dots_per_metre = round(300 / 0.0254)
    with open(sys.argv[2], "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"pHYs", struct.pack(">IIB", dots_per_metre, dots_per_metre, 1)) +
                  chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


main()
