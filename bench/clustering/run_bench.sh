#!/usr/bin/env bash
# Renders pages of a PDF that a Debian package ships at 300 dpi, makes them scan-like, runs the
# compressor and estimates the bytes of a layered page against a plain JPEG page.
#   bench/clustering/run_bench.sh BUILD_DIR [PDF] [PAGES...]
# Needs poppler-utils (pdftoppm), libjpeg-turbo-progs (cjpeg), libopenjp2-tools (opj_compress) and
# libtiff-tools (ppm2tiff). Masks are estimated as CCITT G4 (the writer's JBIG2 is usually a little
# smaller); the background, after the compressor's downsampling, as JPEG 2000 at 40 dB PSNR (the
# writer's default background codec) and, for comparison, as JPEG at quality 50.
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR [PDF] [PAGES...]}"
pdf="${2:-/usr/share/doc/fonts-texgyre/qtm-info.pdf}"
shift $(( $# >= 2 ? 2 : $# ))
pages=("$@")
[ ${#pages[@]} -eq 0 ] && pages=(1 3 5)
module="$build/lib/x64/libColourClusteringWrapper.so"
bench="$build/bin/clustering_bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
size() { stat -c %s "$1"; }
printf '%-6s %8s %7s %10s %10s %10s %10s %12s %7s\n' page seconds layers bg-jpeg50 bg-jp2 masks layered \
    jpeg-q80 ratio
for page in "${pages[@]}"; do
    out="$work/p$page"
    mkdir -p "$out"
    pdftoppm -r 300 -f "$page" -l "$page" -singlefile "$pdf" "$out/page"
    line="$(nice "$bench" "$module" "$out/page.ppm" "$out" 50 50 3)"
    seconds="$(echo "$line" | sed -E 's/.*: ([0-9.]+) s per page.*/\1/')"
    cjpeg -quality 80 "$out/scan.ppm" > "$out/scan.jpg"
    cjpeg -quality 50 "$out/background.ppm" > "$out/background.jpg"
    opj_compress -i "$out/background.ppm" -o "$out/background.jp2" -q 40 > /dev/null 2>&1
    masks=0
    count=0
    for mask in "$out"/mask_*.pbm; do
        [ -e "$mask" ] || continue
        ppm2tiff -c g4 "$mask" "$mask.tif"
        masks=$(( masks + $(size "$mask.tif") ))
        count=$(( count + 1 ))
    done
    backgroundJpeg=$(size "$out/background.jpg")
    background=$(size "$out/background.jp2")
    layered=$(( background + masks ))
    jpeg=$(size "$out/scan.jpg")
    ratio="$(awk -v a="$jpeg" -v b="$layered" 'BEGIN { printf "%.1f", a / b }')"
    printf '%-6s %8s %7s %10s %10s %10s %10s %12s %7s\n' "$page" "$seconds" "$count" "$backgroundJpeg" \
        "$background" "$masks" "$layered" "$jpeg" "$ratio"
done
