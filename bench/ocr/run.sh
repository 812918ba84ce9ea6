#!/usr/bin/env bash
# kpdf images --ocr against ocrmypdf on the same scans, side by side in one run:
#   bench/ocr/run.sh BUILD_DIR [PAGES]
# PAGES (default 20) scan-like colour pages (TeX Gyre Termes' and Pagella's documentation rendered at
# 300 dpi, made scan-like by clustering_bench: tinted paper, grain, blur) and as many bilevel pages
# (the nettle manual, rendered and made scan-like the same way, thresholded to 1 bit), all 300 dpi
# PNG files. ocrmypdf takes them as one lossless PDF made by img2pdf (its input must be a PDF for
# several pages); both run tesseract with the same language (eng) and page segmentation mode (3).
# For 1, 2 and 4 cores (each run bound to them with taskset, OMP_THREAD_LIMIT=1 for both, as ocrmypdf
# sets it for its tesseract processes): wall seconds per page, bytes per page of the output, and the
# share of the source text's words (pdftotext of the source page) found in the output's text layer.
# kpdf: plain pages, layered pages (--mrc) and archival output (--pdfa 2b); ocrmypdf: --output-type pdf
# and pdfa. Needs ocrmypdf, img2pdf, tesseract-ocr-eng, poppler-utils (scripts/packages/bench.txt).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/../../scripts/setup.sh" bench
build="$(cd "${1:?usage: $0 BUILD_DIR [PAGES]}" && pwd)"
pages="${2:-20}"
kpdf="$build/bin/kpdf"
scanner="$build/bin/clustering_bench"
module="$build/lib/x64/libColourClusteringWrapper.so"
work="${WORK:-$(mktemp -d)}"
mkdir -p "$work"
[ -n "${WORK:-}" ] || trap 'rm -rf "$work"' EXIT
export OMP_THREAD_LIMIT=1
recall="$here/../clustering/word_recall.py"

# scans SET PDF FIRST COUNT [--bilevel]: COUNT pages from FIRST on, as SET/NNN.png, their text in SET.txt.
scans() {
    local set="$1" pdf="$2" first="$3" count="$4" mode="${5:-}" page
    mkdir -p "$work/$set"
    for ((page = first; page < first + count; page++)); do
        local name
        name="$(printf '%s/%s/%03d' "$work" "$set" "$page")"
        pdftoppm -r 300 -f "$page" -l "$page" -singlefile "$pdf" "$name-clean"
        "$scanner" "$module" "$name-clean.ppm" "$work/$set" 50 50 1 "$page" > /dev/null
        python3 "$here/scan_png.py" "$work/$set/scan.ppm" "$name.png" $mode
        pdftotext -f "$page" -l "$page" "$pdf" - >> "$work/$set.txt"
        rm -f "$name-clean.ppm" "$work/$set"/*.ppm "$work/$set"/*.pbm "$work/$set"/layers.txt
    done
}
half=$((pages / 2))
nettle="$work/nettle.pdf"
zcat /usr/share/doc/nettle-dev/nettle.pdf.gz > "$nettle"
scans colour /usr/share/doc/fonts-texgyre/qtm-info.pdf 2 "$half"
scans colour /usr/share/doc/fonts-texgyre/qpl-info.pdf 2 "$((pages - half))"
scans bilevel "$nettle" 10 "$pages" --bilevel
for set in colour bilevel; do
    img2pdf "$work/$set"/*.png -o "$work/$set-input.pdf"
done

seconds() { # command... -> wall seconds
    local start end
    start="$(date +%s.%N)"
    "$@" > /dev/null 2>&1
    end="$(date +%s.%N)"
    echo "$start $end" | awk '{printf "%.2f", $2 - $1}'
}
format='%-8s %-5s %-22s %9s %9s %8s\n'
printf "$format" pages cores tool s/page bytes/page words%
for set in colour bilevel; do
    for cores in 1 2 4; do
        bind=(taskset -c "0-$((cores - 1))")
        run() { # label output command...
            local label="$1" out="$2"
            shift 2
            local s
            s="$(seconds "${bind[@]}" "$@")"
            pdftotext "$out" "$work/out.txt"
            printf "$format" "$set" "$cores" "$label" "$(echo "$s $pages" | awk '{printf "%.2f", $1 / $2}')" \
                "$(($(stat -c %s "$out") / pages))" "$(python3 "$recall" "$work/$set.txt" "$work/out.txt")"
        }
        run "kpdf --ocr" "$work/k.pdf" "$kpdf" images "$work/$set"/*.png -o "$work/k.pdf" --ocr -j "$cores" -q
        run "kpdf --ocr --mrc" "$work/k.pdf" "$kpdf" images "$work/$set"/*.png -o "$work/k.pdf" --ocr --mrc \
            -j "$cores" -q
        run "kpdf --ocr --pdfa 2b" "$work/k.pdf" "$kpdf" images "$work/$set"/*.png -o "$work/k.pdf" --ocr \
            --pdfa 2b -j "$cores" -q
        for type in pdf pdfa; do
            run "ocrmypdf $type" "$work/o.pdf" ocrmypdf -l eng --tesseract-pagesegmode 3 --output-type "$type" \
                -j "$cores" "$work/$set-input.pdf" "$work/o.pdf"
        done
    done
done
