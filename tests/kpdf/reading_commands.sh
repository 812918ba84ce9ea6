#!/usr/bin/env bash
# kpdf's reading subcommands on a real PDF, checked with poppler and qpdf.
set -euo pipefail
kpdf="$1"
input=/usr/share/doc/fonts-texgyre/qhv-info.pdf
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }

total=$(pages "$input")
"$kpdf" info "$input" > "$work/info.txt"
grep -q "^Pages: *$total$" "$work/info.txt" || fail "info page count"
grep -q "^Contains: *text" "$work/info.txt" || fail "info kinds"

"$kpdf" render "$input" -o "$work/page-%02d" --format png --pages 2-3 --dpi 36 -q
[ -f "$work/page-02.png" ] && [ -f "$work/page-03.png" ] && [ ! -f "$work/page-01.png" ] || fail "render range"
"$kpdf" render "$input" -o "$work/grey-%d.tif" --pages 1 --dpi 36 --grey -q
[ -f "$work/grey-1.tif" ] || fail "grey tiff"
mutool draw -q -r 36 -o "$work/reference.png" "$input" 2 2>/dev/null
[ "$(file -b "$work/page-02.png" | cut -d, -f2)" = "$(file -b "$work/reference.png" | cut -d, -f2)" ] ||
    fail "rendered size differs from mutool's"

"$kpdf" split "$input" --pages 2-4 -o "$work/split.pdf"
[ "$(pages "$work/split.pdf")" = 3 ] || fail "split page count"
qpdf --check "$work/split.pdf" > /dev/null || fail "split check"
[ "$(pdftotext -f 1 -l 1 "$work/split.pdf" -)" = "$(pdftotext -f 2 -l 2 "$input" -)" ] || fail "split text"

"$kpdf" merge "$input" "$work/split.pdf" -o "$work/merged.pdf"
[ "$(pages "$work/merged.pdf")" = $((total + 3)) ] || fail "merge page count"
qpdf --check "$work/merged.pdf" > /dev/null || fail "merge check"

"$kpdf" annots "$input" | grep -q '"annot"' || fail "annots"

set +e
"$kpdf" info "$work/missing.pdf" 2> "$work/error.txt"; status=$?
set -e
[ $status = 1 ] && grep -q "cannot be opened (411)" "$work/error.txt" || fail "missing file message"
set +e
"$kpdf" render "$input" --dpi x -o "$work/x-%d.png" 2> /dev/null; status=$?
set -e
[ $status = 2 ] || fail "bad dpi is a usage error"
"$kpdf" --help | grep -q "kpdf render" || fail "help"
echo "kpdf reading commands: ok"
