#!/usr/bin/env bash
# The reading commands of a release build's kpdf against the plain tools, on real multi-page manuals:
#  1. `kpdf render --dpi 150 -o page-%d.png` against `mutool draw -r 150 -o page-%d.png` (all pages),
#  2. `kpdf info` against `pdfinfo`.
#   bench/peers/reading.sh BUILD_DIR [RUNS] [PAGES]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/paired.sh"
build="${1:?usage: reading.sh BUILD_DIR [RUNS] [PAGES]}"
runs="${2:-5}"
pages="${3:-20}"
kpdf="$build/bin/kpdf"
work="$rounds_dir/files"
mkdir -p "$work"

doc=/usr/share/doc/texlive-doc/latex/base
cp "$doc/usrguide.pdf" "$doc/clsguide.pdf" "$work/"
zcat /usr/share/doc/nettle-dev/nettle.pdf.gz > "$work/nettle.pdf"
zcat "/usr/share/doc/liblcms2-dev/LittleCMS2.14 API.pdf.gz" > "$work/lcms.pdf"

echo "1. the first $pages pages at 150 dpi to PNG (medians of $runs rounds: wall s, CPU s)"
for name in usrguide clsguide nettle lcms; do
    pdf="$work/$name.pdf"
    run_rounds "$runs" \
        "$name-kpdf" "'$kpdf' render '$pdf' --dpi 150 --pages 1-$pages -q -o '$work/k-%d.png'" \
        "$name-mutool" "mutool draw -q -r 150 -o '$work/m-%d.png' '$pdf' 1-$pages"
    printf '   %-9s kpdf %s / %s  mutool draw %s / %s  ratio wall %s CPU %s\n' "$name" \
        "$(wall "$name-kpdf")" "$(cpu "$name-kpdf")" "$(wall "$name-mutool")" "$(cpu "$name-mutool")" \
        "$(ratio "$(wall "$name-kpdf")" "$(wall "$name-mutool")")" \
        "$(ratio "$(cpu "$name-kpdf")" "$(cpu "$name-mutool")")"
done

echo "2. info (medians of $runs rounds: wall s)"
for name in usrguide clsguide nettle lcms; do
    pdf="$work/$name.pdf"
    run_rounds "$runs" "$name-info" "'$kpdf' info '$pdf'" "$name-pdfinfo" "pdfinfo '$pdf'"
    printf '   %-9s %4s pages  kpdf info %s  pdfinfo %s  ratio %s\n' "$name" \
        "$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')" "$(wall "$name-info")" "$(wall "$name-pdfinfo")" \
        "$(ratio "$(wall "$name-info")" "$(wall "$name-pdfinfo")")"
done
