#!/usr/bin/env bash
# kpdf images --mrc: colour and grey scans become layered pages, bilevel ones stay ordinary.
set -euo pipefail
kpdf="$1"
samples="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
bash "$samples" "$work/in" > /dev/null
"$kpdf" images "$work"/in/colour-page.png "$work"/in/grey-page.pgm "$work"/in/bilevel-pages.tif -o "$work/mrc.pdf" \
    --mrc --mrc-sensitivity 60 --mrc-level 40 -q
qpdf --check "$work/mrc.pdf" > /dev/null || fail "qpdf --check"
[ "$(pdfinfo "$work/mrc.pdf" | awk '/^Pages:/ {print $2}')" = 5 ] || fail "page count"
list="$(pdfimages -list "$work/mrc.pdf")"
echo "$list" | awk '$1 == 1' | grep -q stencil || fail "colour page has no text layer"
echo "$list" | awk '$1 == 2' | grep -q stencil || fail "grey page has no text layer"
echo "$list" | awk '$1 == 3' | grep -q stencil && fail "bilevel page was clustered"
"$kpdf" images "$work"/in/colour-page.png -o "$work/plain.pdf" -q
[ "$(stat -c %s "$work/mrc.pdf")" -lt "$(stat -c %s "$work/plain.pdf")" ] || fail "layered pages are not smaller"
set +e
"$kpdf" images "$work"/in/colour-page.png -o "$work/x.pdf" --mrc-level 5 2> /dev/null; status=$?
set -e
[ $status = 2 ] || fail "--mrc-level without --mrc is a usage error"
echo "kpdf images --mrc: ok"
