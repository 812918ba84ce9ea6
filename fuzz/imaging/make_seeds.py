#!/usr/bin/env python3
"""Writes the seeds of the imaging fuzzers into fuzz/seeds/imaging_*/ (small bitmaps, placements, TIFFs)."""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, '..', 'seeds')


def dib(width, height, bits, table=(), header=40, compression=0, masks=b''):
    stride = (bits * width + 31) // 32 * 4
    rows_count = abs(height)
    head = struct.pack('<IiiHHIIiiII', header, width, height, 1, bits, compression, stride * rows_count, 11811,
                       11811, len(table), 0)
    extra = masks if header == 40 else (masks + bytes(header - 40 - len(masks)))
    rows = bytes((x * 37 + y * 11) & 0xFF for y in range(rows_count) for x in range(stride))
    return head + extra + b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in table) + rows


def write(folder, name, data):
    path = os.path.join(SEEDS, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), 'wb') as out:
        out.write(data)


grey = [(i, i, i) for i in range(256)]
colours = [(i * 16, 255 - i * 16, i * 7) for i in range(16)]
plain = struct.pack('<III', 0x00FF0000, 0x0000FF00, 0x000000FF)
for code, name, data in [
        (0, 'bilevel', dib(33, 9, 1, [(0, 0, 0), (255, 255, 255)])),
        (7, 'bilevel-jbig2', dib(40, 12, 1, [(255, 255, 255), (0, 0, 0)])),
        (2, 'bilevel-g4', dib(40, 12, 1, [(255, 255, 255), (0, 0, 0)])),
        (3, 'palette4', dib(9, 5, 4, colours)),
        (5, 'grey8-jpeg', dib(16, 8, 8, grey)),
        (8, 'palette8-flate', dib(10, 6, 8, colours)),
        (6, 'rgb24-jp2', dib(8, 8, 24)),
        (0, 'rgb32-bitfields', dib(6, 4, 32, compression=3, masks=plain)),
        (3, 'rgb32-v5', dib(6, 4, 32, header=124, compression=3, masks=plain)),
        (0, 'topdown24', dib(7, -3, 24)),
]:
    write('imaging_dib', name, bytes([code]) + data)

for name, text in [('box', '{"imageWidth": 100, "imageHeight": 50, "position": [10, 20]}'),
                   ('rotated', '{"imageWidth": 30, "imageHeight": 40, "rotate": 450, "position": [1.5, -2]}'),
                   ('opacity', '{"imageWidth": 10, "imageHeight": 10, "fillColor": [0, 0, 0, 128], '
                               '"strokeColor": [1, 2, 3, 40], "blendMode": "Multiply"}'),
                   ('odd-types', '{"imageWidth": "wide", "position": [1], "rotate": null, "fillColor": [1e40]}')]:
    write('imaging_placement', name, text.encode())

for folder, source, names in [('imaging_tiff', 'image_tiff', ['cmyk.tif', 'g4-lzw.tif', 'palette.tif']),
                               ('imaging_jpeg', 'image_jpeg',
                                ['baseline.jpg', 'cmyk.jpg', 'exif-grey.jpg', 'progressive.jpg'])]:
    os.makedirs(os.path.join(SEEDS, folder), exist_ok=True)
    for name in names:
        shutil.copy(os.path.join(SEEDS, source, name), os.path.join(SEEDS, folder, name))
