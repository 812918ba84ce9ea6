#!/bin/sh
# Runs text_bench on a TrueType face, a CJK collection, an Arabic face (shaped) and a Latin face with CJK
# characters it lacks (fallback fonts): pages per second, file size, the size of
# each embedded font program against the face, and the drawing cost per glyph early and late.
# usage: run_bench.sh BUILD_DIR
set -e
bash "$(dirname "$0")/../../scripts/setup.sh" bench
bench="$1/bin/text_bench"
for face in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:latin /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc:cjk \
    /usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf:arabic \
    /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf:fallback; do
    nice "$bench" "${face%%:*}" 1000 "${face##*:}"
done
