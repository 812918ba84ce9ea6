#!/usr/bin/env bash
# Compares the reader library with mutool draw and pdftoppm (rendering) and with mutool merge and
# qpdf (merging) on real manuals shipped by Debian. mutool draw runs without an output file
# (rendering only, as the library hands pages over in memory); pdftoppm has to write its pages.
# The peers' times include starting their process; the library's do not.
# Usage: compare.sh BUILD_DIR [DPI] [PAGES]. Build without sanitizers for meaningful figures.
# Ratios above 1 mean the reader library is faster. The machine is shared: each figure is the
# best of three runs.
set -euo pipefail
bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh" bench
build=${1:?build folder}
dpi=${2:-150}
pages=${3:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zcat "/usr/share/doc/liblcms2-dev/LittleCMS2.14 API.pdf.gz" > "$work/big.pdf"
zcat /usr/share/doc/nettle-dev/nettle.pdf.gz > "$work/other.pdf"
cp /usr/share/doc/fonts-texgyre/qtm-info.pdf "$work/glyphs.pdf"

calc() { awk "BEGIN { print $1 }"; }

best_seconds() { # command... -> the shortest of three runs
    local run start end
    for run in 1 2 3; do
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1
        end=$(date +%s.%N)
        calc "$end - $start"
    done | sort -g | head -1
}

# ours FILE -> the best rendering rate and merge time of three runs (merging FILE with another)
ours() {
    for run in 1 2 3; do
        "$build/bin/reader_bench" "$1" "$dpi" "$pages" "$work/other.pdf"
    done > "$work/ours.txt"
    echo "$(awk '/render_pages_per_second/ {print $2}' "$work/ours.txt" | sort -g | tail -1)" \
        "$(awk '/merge_seconds/ {print $2}' "$work/ours.txt" | sort -g | head -1)"
}

for file in big other glyphs; do
    pdf="$work/$file.pdf"
    read -r ours_rate ours_merge < <(ours "$pdf")
    count=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
    rendered=$((count < pages ? count : pages))
    mutool_rate=$(calc "$rendered / $(best_seconds mutool draw -q -r "$dpi" "$pdf" "1-$rendered")")
    pdftoppm_rate=$(calc "$rendered / $(best_seconds pdftoppm -r "$dpi" -f 1 -l "$rendered" "$pdf" "$work/page")")
    printf '%s: render %d pages at %d dpi (pages/s): kestrelpdfr %.1f, mutool draw %.1f, pdftoppm %.1f\n' \
        "$file" "$rendered" "$dpi" "$ours_rate" "$mutool_rate" "$pdftoppm_rate"
    printf '  ratio kestrelpdfr / mutool draw: %.2f, kestrelpdfr / pdftoppm: %.2f\n' \
        "$(calc "$ours_rate / $mutool_rate")" "$(calc "$ours_rate / $pdftoppm_rate")"
    if [ "$file" = big ]; then
        big_merge=$ours_merge
    fi
done

qpdf_merge=$(best_seconds qpdf --empty --pages "$work/big.pdf" "$work/other.pdf" -- "$work/merged.pdf")
mutool_merge=$(best_seconds mutool merge -o "$work/merged.pdf" "$work/big.pdf" "$work/other.pdf")
printf 'merge 169 + 111 pages (s): kestrelpdfr %.3f, mutool merge %.3f, qpdf %.3f\n' \
    "$big_merge" "$mutool_merge" "$qpdf_merge"
printf '  ratio mutool merge / kestrelpdfr: %.2f, qpdf / kestrelpdfr: %.2f\n' \
    "$(calc "$mutool_merge / $big_merge")" "$(calc "$qpdf_merge / $big_merge")"
