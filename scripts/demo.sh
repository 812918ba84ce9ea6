#!/usr/bin/env bash
# The main job: builds and installs everything, makes the sample images, then turns them into one PDF
# with the installed kpdf (one page per image; the TIFF holds three pages).
#   scripts/demo.sh [OUTPUT.pdf]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
output="${1:-$root/build/example.pdf}"
bash "$root/scripts/build.sh" "$root/build/release" "$root/build/install"
bash "$root/scripts/setup.sh" demo
samples="$root/build/samples"
bash "$root/scripts/make-sample-images.sh" "$samples" > /dev/null
"$root/build/install/bin/kpdf" images "$samples/colour-page.jpg" "$samples/colour-page.png" \
    "$samples/grey-page.pgm" "$samples/bilevel-pages.tif" -o "$output" --title "kestrelpdf sample" --pdfa 2b
pdfinfo "$output"
pdfimages -list "$output"
