#!/usr/bin/env bash
# kpdf images end to end: the sample images into PDFs with several options, checked by qpdf and poppler.
#   kpdf_images.sh KPDF SAMPLE_SCRIPT TEST_DATA
set -euo pipefail
kpdf="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bash "$2" "$work/in" > /dev/null
data="$3"
bash "$data/package-images.sh" "$work/real" 
fail() { echo "FAIL: $*" >&2; exit 1; }
check() { qpdf --check "$1" > /dev/null || fail "qpdf --check $1"; }
pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }

"$kpdf" images "$work/in/colour-page.jpg" "$work/in/colour-page.png" "$work/in/grey-page.pgm" \
    "$work/in/bilevel-pages.tif" -o "$work/all.pdf" -q --title "Samples" --author "kpdf test"
check "$work/all.pdf"
[ "$(pages "$work/all.pdf")" = 6 ] || fail "six pages expected"
pdfinfo "$work/all.pdf" | grep -q "Title: *Samples" || fail "title"
pdfimages -list "$work/all.pdf" | awk 'NR > 2 {print $9}' | tr '\n' ' ' | grep -q "jpeg jpeg jpeg jbig2 jbig2 jbig2" \
    || fail "encodings: $(pdfimages -list "$work/all.pdf")"
# The JPEG is embedded unchanged.
pdfimages -j -f 1 -l 1 "$work/all.pdf" "$work/out"
cmp -s "$work/out-000.jpg" "$work/in/colour-page.jpg" || fail "JPEG not passed through"

for options in "--compression g4 --pdf-version 1.4" "--compression lzw --page a4" "--compression jp2 --quality 30" \
               "--compression flate --pdfa 2b" "--compression jbig2 --page 300x400 --memory" "--jpeg-mode 2 --pdfa 1b"; do
    # shellcheck disable=SC2086
    "$kpdf" images "$work/in/bilevel-pages.tif" "$work/in/colour-page.jpg" -o "$work/opt.pdf" -q $options \
        || fail "kpdf images $options"
    check "$work/opt.pdf"
    [ "$(pages "$work/opt.pdf")" = 4 ] || fail "four pages with $options"
done
# --jbig2-lossy gives JBIG2 pages no larger than the lossless ones.
"$kpdf" images "$work/in/bilevel-pages.tif" -o "$work/lossless.pdf" -q --compression jbig2
"$kpdf" images "$work/in/bilevel-pages.tif" -o "$work/lossy.pdf" -q --compression jbig2 --jbig2-lossy
check "$work/lossy.pdf"
[ "$(pdfimages -list "$work/lossy.pdf" | grep -c jbig2)" = 3 ] || fail "lossy: $(pdfimages -list "$work/lossy.pdf")"
[ "$(stat -c %s "$work/lossy.pdf")" -le "$(stat -c %s "$work/lossless.pdf")" ] || fail "lossy JBIG2 larger"
# kpdf's JPEG 2000 is visually lossless unless --quality says otherwise: at least 38 dB PSNR on photos.
psnr() {
    /usr/bin/python3 - "$1" "$2" <<'PSNR'
import math, sys
from PIL import Image, ImageChops, ImageOps
a = ImageOps.exif_transpose(Image.open(sys.argv[1])).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
histogram = ImageChops.difference(a, b).histogram()
mse = sum(n * (i % 256) ** 2 for i, n in enumerate(histogram)) / (a.size[0] * a.size[1] * 3)
print(99 if mse == 0 else int(10 * math.log10(255 * 255 / mse)))
PSNR
}
for photo in "$work/real/video-001.png" "$work/real/exif-sample1.jpg" "$data/images/orientation_1.jpg"; do
    "$kpdf" images "$photo" -o "$work/jp2.pdf" -q --compression jp2
    pdfimages -list "$work/jp2.pdf" | grep -q jpx || fail "$photo: no JPEG 2000"
    rm -f "$work"/jp2-*; pdfimages -png "$work/jp2.pdf" "$work/jp2"
    [ "$(psnr "$photo" "$work/jp2-000.png")" -ge 38 ] || fail "$photo: $(psnr "$photo" "$work/jp2-000.png") dB"
done

# No part of PDF/A allows LZW: the lossless encoding of archival output is Flate.
for pdfa in 1b 2b; do
    "$kpdf" images "$work/in/colour-page.png" -o "$work/pdfa.pdf" -q --compression flate --pdfa "$pdfa"
    check "$work/pdfa.pdf"
    ! grep -a -q LZWDecode "$work/pdfa.pdf" || fail "LZW in PDF/A-$pdfa"
    grep -a -q FlateDecode "$work/pdfa.pdf" || fail "no Flate in PDF/A-$pdfa"
done
"$kpdf" images "$work/in/bilevel-pages.tif" -o "$work/a4.pdf" --page a4 -q
pdfinfo "$work/a4.pdf" | grep -q "595 x 842" || fail "A4 page size"

# Real camera files: the page has the upright size at the file's resolution in every JPEG mode, and the
# picture fills it turned, not squeezed. The orientation files have EXIF 72 dpi and no JFIF density; the
# camera file has JFIF, EXIF with a thumbnail, and an XMP segment after the EXIF one.
media() { mutool show "$1" pages/1/MediaBox | tr -s ' ' | sed 's/^ //; s/ $//'; }
matrix() { mutool show -b "$1" pages/1/Contents | tr -d '\r' | grep ' cm$'; }
for mode in 0 1 2; do
    for file in "$data/images/orientation_1.jpg:[ 0 0 50 70 ]:50 0 0 70 0 0 cm" \
                "$data/images/orientation_6.jpg:[ 0 0 50 70 ]:" \
                "$work/real/has-lens-info.jpg:[ 0 0 102 205 ]:"; do
        IFS=: read -r path box cm <<< "$file"
        "$kpdf" images "$path" -o "$work/turned.pdf" -q --jpeg-mode "$mode" || fail "kpdf images $path"
        check "$work/turned.pdf"
        [ "$(media "$work/turned.pdf")" = "$box" ] || fail "$path mode $mode: $(media "$work/turned.pdf")"
        case "$(matrix "$work/turned.pdf")" in
            "50 0 0 70 0 0 cm" | "102 0 0 205 0 0 cm" | "0 -70 50 0 0 70 cm" | "0 -205 102 0 0 205 cm") ;;
            *) fail "$path mode $mode drawn with $(matrix "$work/turned.pdf")" ;;
        esac
        [ -z "$cm" ] || [ "$(matrix "$work/turned.pdf")" = "$cm" ] || fail "$path mode $mode: $(matrix "$work/turned.pdf")"
    done
done

# Failures name the input and the result in words, and leave no output behind.
echo "not an image" > "$work/bad.png"
if "$kpdf" images "$work/in/colour-page.jpg" "$work/bad.png" -o "$work/bad.pdf" 2> "$work/err"; then fail "bad input accepted"; fi
grep -q "bad.png: the image cannot be decoded (101): unknown image format" "$work/err" || fail "message: $(cat "$work/err")"
# A file cut short: the page is made, and kpdf says what was wrong with the file. A compression that does
# not apply to an input is named once, with the one the input got.
head -c 20000 "$work/real/video-001.jpeg" > "$work/cut.jpg"
"$kpdf" images "$work/cut.jpg" -o "$work/cut.pdf" -q 2> "$work/err" || fail "cut JPEG refused"
check "$work/cut.pdf"
grep -q "cut.jpg: not embedded as it is: JPEG: the data ends before its end-of-image marker" "$work/err" \
    || fail "message: $(cat "$work/err")"
head -c 300 "$work/real/video-001.jpeg" > "$work/headers.jpg"
if "$kpdf" images "$work/headers.jpg" -o "$work/x.pdf" 2> "$work/err"; then fail "JPEG headers accepted"; fi
grep -q "headers.jpg: the image cannot be decoded (101): JPEG: the data ends inside the headers" "$work/err" \
    || fail "message: $(cat "$work/err")"
"$kpdf" images "$work/in/colour-page.png" "$work/in/bilevel-pages.tif" -o "$work/g4.pdf" -q --compression g4 2> "$work/err"
[ "$(grep -c "does not apply" "$work/err")" = 1 ] || fail "notes: $(cat "$work/err")"
grep -q "colour-page.png: --compression g4 does not apply (the image has 24 bits per pixel): it got jpeg" "$work/err" \
    || fail "note: $(cat "$work/err")"
[ ! -e "$work/bad.pdf" ] || fail "partial output left"
if "$kpdf" images "$work/missing.jpg" -o "$work/x.pdf" 2> "$work/err"; then fail "missing input accepted"; fi
grep -q "missing.jpg: the file cannot be opened (411)" "$work/err" || fail "message: $(cat "$work/err")"
status=0
"$kpdf" images "$work/in/colour-page.jpg" -o "$work/x.pdf" --compression flate 2> /dev/null || status=$?
[ "$status" = 2 ] || fail "flate without --pdfa is a usage error"
"$kpdf" images --help | grep -q -- "--jpeg-mode" || fail "help"
"$kpdf" --help | grep -q "kpdf images" || fail "main help"
echo "kpdf images: all checks passed"
