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

# A split re-protected with the writer's encryption settings; the output of a plain split is never
# encrypted, whatever its input was.
"$kpdf" split "$input" --pages 2-3 -o "$work/locked.pdf" --encrypt aes --user-password open \
    --owner-password admin --permissions print,copy
qpdf --show-encryption --password=admin "$work/locked.pdf" > "$work/encryption.txt"
grep -q "^R = 4$" "$work/encryption.txt" && grep -q "^P = -3884$" "$work/encryption.txt" &&
    grep -q "^User password = open$" "$work/encryption.txt" || fail "split --encrypt aes"
qpdf --check --password=open "$work/locked.pdf" > /dev/null || fail "encrypted split check"
[ "$(pdftotext -upw open -f 1 -l 1 "$work/locked.pdf" -)" = "$(pdftotext -f 2 -l 2 "$input" -)" ] ||
    fail "encrypted split text"
"$kpdf" split "$work/locked.pdf" --pages 1 --password open -o "$work/unlocked.pdf"
[ "$(pdfinfo "$work/unlocked.pdf" | awk '/^Encrypted:/ {print $2}')" = no ] || fail "split output encrypted"
"$kpdf" merge "$input" "$work/split.pdf" -o "$work/rc4.pdf" --encrypt rc4 --owner-password admin
qpdf --show-encryption --password=admin "$work/rc4.pdf" > "$work/encryption.txt"
grep -q "^R = 3$" "$work/encryption.txt" || fail "merge --encrypt rc4"
[ "$(pages "$work/rc4.pdf")" = $((total + 3)) ] || fail "encrypted merge page count"
set +e
"$kpdf" split "$input" --pages 1 -o "$work/x.pdf" --user-password open 2> /dev/null; status=$?
set -e
[ $status = 2 ] || fail "--user-password without --encrypt is a usage error"

# A wrong password is refused also when the file opens without one, as qpdf refuses it.
set +e
"$kpdf" info "$work/rc4.pdf" --password wrong 2> "$work/error.txt"; status=$?
set -e
[ $status = 1 ] && grep -q "opens without a password: leave out --password" "$work/error.txt" ||
    fail "wrong password where none is needed"
"$kpdf" info "$work/rc4.pdf" --password admin > /dev/null || fail "owner password"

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
