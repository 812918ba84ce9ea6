#!/bin/sh
# Runs text_bench on a TrueType face and a CJK collection: pages per second, file size, the size of
# each embedded font program against the face, and the drawing cost per glyph early and late.
# usage: run_bench.sh BUILD_DIR
set -e
bash "$(dirname "$0")/../../scripts/setup.sh" bench
bench="$1/bin/text_bench"
for face in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:latin /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc:cjk; do
    nice "$bench" "${face%%:*}" 1000 "${face##*:}"
done
