#!/usr/bin/env bash
# Makes the sample images of the demo by rendering a PDF that a Debian package ships (the TeX Gyre
# font documentation of fonts-texgyre): a colour JPEG, a colour PNG, a grey PGM and a three-page
# bilevel G4 TIFF.
#   scripts/make-sample-images.sh OUTPUT_DIR
set -euo pipefail
out="${1:?usage: make-sample-images.sh OUTPUT_DIR}"
source_pdf=/usr/share/doc/fonts-texgyre/qag-info.pdf
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
pdftoppm -r 150 -f 1 -l 1 -singlefile -jpeg -jpegopt quality=85 "$source_pdf" "$out/colour-page"
pdftoppm -r 100 -f 2 -l 2 -singlefile -png "$source_pdf" "$out/colour-page"
pdftoppm -r 150 -f 6 -l 6 -singlefile -gray "$source_pdf" "$out/grey-page"
pdftoppm -r 300 -f 3 -l 5 -mono -tiff "$source_pdf" "$work/mono"
tiffcp -c g4 "$work"/mono-*.tif "$out/bilevel-pages.tif"
ls "$out"
