#!/usr/bin/env bash
# Renders pages of a PDF that a Debian package ships at 300 dpi, makes them scan-like, runs the
# compressor, and compares the layered page with a plain JPEG page of the same scan:
#   bench/clustering/run_bench.sh BUILD_DIR [PDF] [PAGES...]
# PDF may be gzip-compressed, as Debian ships its manuals. Without PDF: pages 1, 3 and 5 of TeX Gyre
# Termes' documentation (drawing, glyph tables) and three prose pages of the nettle manual.
# Sizes: masks as CCITT G4 (the writer's JBIG2 is usually a little smaller); the background, after
# the compressor's downsampling, as JPEG 2000 at 40 dB PSNR (the writer's default background codec)
# and, for comparison, as JPEG at quality 50. Quality: PSNR of the layered page against the scan,
# and the share of the page's words (pdftotext) that tesseract reads on the layered page and on
# the JPEG q80 page.
# Needs poppler-utils, libjpeg-turbo-progs, libopenjp2-tools, libtiff-tools, tesseract-ocr (installed
# first from scripts/packages/bench.txt).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/../../scripts/setup.sh" bench
build="${1:?usage: $0 BUILD_DIR [PDF] [PAGES...]}"
module="$build/lib/x64/libColourClusteringWrapper.so"
bench="$build/bin/clustering_bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
size() { stat -c %s "$1"; }
ocr() { # image reference -> word recall in percent
    tesseract "$1" "${1%.*}" > /dev/null 2>&1 && python3 "$here/word_recall.py" "$2" "${1%.*}.txt"
}
format='%-14s %7s %6s %9s %8s %7s %8s %9s %6s %6s %8s %8s\n'
printf "$format" page seconds layers bg-jpeg50 bg-jp2 masks layered jpeg-q80 ratio psnr ocr-mrc ocr-jpeg

run_page() { # pdf label page
    local pdf="$1" page="$3" out="$work/$2-$3"
    mkdir -p "$out"
    pdftoppm -r 300 -f "$page" -l "$page" -singlefile "$pdf" "$out/page"
    pdftotext -f "$page" -l "$page" "$pdf" "$out/reference.txt"
    local line seconds psnr
    line="$(nice "$bench" "$module" "$out/page.ppm" "$out" 50 50 3)"
    seconds="$(echo "$line" | sed -E 's/.*: ([0-9.]+) s per page.*/\1/')"
    psnr="$(echo "$line" | sed -E 's/.*PSNR ([0-9.]+) dB.*/\1/')"
    cjpeg -quality 80 "$out/scan.ppm" > "$out/scan.jpg"
    djpeg "$out/scan.jpg" > "$out/jpeg80.ppm"
    cjpeg -quality 50 "$out/background.ppm" > "$out/background.jpg"
    opj_compress -i "$out/background.ppm" -o "$out/background.jp2" -q 40 > /dev/null 2>&1
    local masks=0 count=0 mask
    for mask in "$out"/mask_*.pbm; do
        [ -e "$mask" ] || continue
        ppm2tiff -c g4 "$mask" "$mask.tif"
        masks=$(( masks + $(size "$mask.tif") ))
        count=$(( count + 1 ))
    done
    local background layered jpeg ratio
    background=$(size "$out/background.jp2")
    layered=$(( background + masks ))
    jpeg=$(size "$out/scan.jpg")
    ratio="$(awk -v a="$jpeg" -v b="$layered" 'BEGIN { printf "%.1f", a / b }')"
    printf "$format" "$2:$page" "$seconds" "$count" "$(size "$out/background.jpg")" "$background" "$masks" \
        "$layered" "$jpeg" "$ratio" "$psnr" "$(ocr "$out/layered.ppm" "$out/reference.txt")" \
        "$(ocr "$out/jpeg80.ppm" "$out/reference.txt")"
}

run_document() { # pdf pages...
    local pdf="$1" label
    shift
    label="$(basename "$pdf" | sed -E 's/\.pdf(\.gz)?$//')"
    if [[ "$pdf" == *.gz ]]; then
        zcat "$pdf" > "$work/$label.pdf"
        pdf="$work/$label.pdf"
    fi
    for page in "$@"; do
        run_page "$pdf" "$label" "$page"
    done
}

if [ $# -ge 2 ]; then
    pdf="$2"
    shift 2
    [ $# -eq 0 ] && set -- 1
    run_document "$pdf" "$@"
else
    run_document /usr/share/doc/fonts-texgyre/qtm-info.pdf 1 3 5
    run_document /usr/share/doc/nettle-dev/nettle.pdf.gz 5 20 40
fi
