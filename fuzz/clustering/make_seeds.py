#!/usr/bin/env python3
"""Writes the seed inputs of the clustering_dib fuzz harness: two parameter bytes, then a small DIB."""
import os
import struct
import sys


def dib(width, height, bits, pixel, palette=None, top_down=False, extra=b""):
    stride = (bits * width + 31) // 32 * 4
    entries = palette if palette is not None else ([] if bits > 8 else [(i * 255 // ((1 << bits) - 1),) * 3 for i in range(1 << bits)])
    header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0,
                         stride * height, 11811, 11811, len(entries) if bits > 8 else 0, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in entries)
    rows = bytearray()
    for y in range(height):
        row = bytearray(stride)
        source = y if top_down else height - 1 - y
        for x in range(width):
            value = pixel(x, source)
            if bits >= 24:
                row[x * bits // 8:x * bits // 8 + 3] = bytes(value)
            else:
                row[x * bits // 8] |= value << (8 - bits - (x * bits) % 8)
        rows += row
    return header + table + bytes(rows) + extra


def stroke(x, y):
    return x % 7 in (2, 3) or y % 9 == 4


def main(folder):
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "text24": b"\x32\x32" + dib(24, 20, 24, lambda x, y: (20, 20, 20) if stroke(x, y) else (240, 235, 225)),
        "text32_topdown": b"\x64\x00" + dib(16, 12, 32, lambda x, y: (200, 30, 40) if stroke(x, y) else (250, 250, 250),
                                            top_down=True),
        "grey8": b"\x00\x64" + dib(20, 16, 8, lambda x, y: 10 if stroke(x, y) else 230),
        "grey4": b"\x32\x22" + dib(18, 10, 4, lambda x, y: 1 if stroke(x, y) else 14),
        "mono1": b"\x32\x32" + dib(40, 12, 1, lambda x, y: 0 if stroke(x, y) else 1),
        "short_palette8": b"\x32\x32" + dib(8, 8, 8, lambda x, y: 200 if stroke(x, y) else 1,
                                            palette=[(0, 0, 0), (255, 255, 255)]),
        "photo24": b"\x32\x43" + dib(32, 32, 24, lambda x, y: ((x * 37) % 256, (y * 53) % 256, (x * y) % 256)),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "seeds", "clustering_dib"))
