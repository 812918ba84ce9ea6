#!/usr/bin/env bash
# The guide's example programs run as a reader of the guide runs them; every PDF they write is checked
# with qpdf, poppler and MuPDF.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
check() { qpdf --check "$1" > "$work/qpdf.txt" || { cat "$work/qpdf.txt" >&2; fail "qpdf --check $1"; }; }
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }

# Images of a PDF that a Debian package ships (fonts-texgyre): colour JPEG, colour PNG, bilevel PBM.
source_pdf=/usr/share/doc/fonts-texgyre/qag-info.pdf
pdftoppm -r 60 -f 1 -l 1 -singlefile -jpeg "$source_pdf" "$work/photo"
pdftoppm -r 60 -f 2 -l 2 -singlefile -png "$source_pdf" "$work/colour"
pdftoppm -r 150 -f 3 -l 3 -singlefile -mono "$source_pdf" "$work/bilevel"

"$bin/image-pages" "$work/images.pdf" "$work/photo.jpg" "$work/colour.png" "$work/bilevel.pbm" > /dev/null
check "$work/images.pdf"
[ "$(pages "$work/images.pdf")" = 3 ] || fail "image-pages page count"
pdfinfo -f 1 -l 3 "$work/images.pdf" | grep -c "size: *595 x 842 pts (A4)" | grep -qx 3 || fail "A4 pages"
pdfinfo "$work/images.pdf" | grep -q "^Title: *Scanned pages$" || fail "image-pages title"
# The automatic choice: JPEG for the colour pictures, JBIG2 for the bilevel scan.
[ "$(pdfimages -list "$work/images.pdf" | awk 'NR > 2 {print $9}' | tr '\n' ' ')" = "jpeg jpeg jbig2 " ] ||
    fail "image-pages encodings"

"$bin/text-and-paths" "$work/text.pdf" > /dev/null
check "$work/text.pdf"
pdftotext "$work/text.pdf" "$work/text.txt"
grep -q "kestrelpdf guide" "$work/text.txt" && grep -q "drawn with AddTextToPage" "$work/text.txt" ||
    fail "text-and-paths text"
pdffonts "$work/text.pdf" | grep -q "DejaVuSans .* yes" || fail "the font is not embedded"
[ "$(mutool show "$work/text.pdf" 'pages/1/Annots/1/Subtype' 2> /dev/null)" = /Text ] ||
    fail "text-and-paths note"

"$bin/watermark" "$work/watermark.pdf" 3 > /dev/null
check "$work/watermark.pdf"
[ "$(pages "$work/watermark.pdf")" = 3 ] || fail "watermark page count"
for page in 1 2 3; do
    mutool draw -q -F txt -o - "$work/watermark.pdf" $page 2> /dev/null | grep -q DRAFT ||
        fail "watermark on page $page"
done

"$bin/read-and-merge" "$work/merged.pdf" "$work/images.pdf" "$work/text.pdf" "$work/watermark.pdf" \
    > "$work/merged.txt"
check "$work/merged.pdf"
[ "$(pages "$work/merged.pdf")" = 7 ] || fail "merged page count"
grep -q "^$work/text.pdf: 1 pages$" "$work/merged.txt" || fail "read-and-merge page count line"
grep -q '"pageCount" *: *7' "$work/merged.txt" || fail "read-and-merge information"
mutool draw -q -r 36 -o "$work/first.png" "$work/merged.pdf" 1 2> /dev/null
size="$(file -b "$work/first.png" | sed -n 's/.*, \([0-9]*\) x \([0-9]*\),.*/\1 x \2/p')"
grep -q "^page 1 of 7: $size pixels, 8 bits per pixel" "$work/merged.txt" ||
    fail "rendered page: $(grep '^page' "$work/merged.txt"), mutool: $size"
echo "guide examples: ok"
