#!/usr/bin/env bash
# Lossless image data, with a release build's kpdf: `kpdf images --compression flate --pdfa 2b` (the
# Flate of archival output, with differencing) against `tiffcp -c zip:2` (libtiff's Deflate with the
# same differencing) on the same uncompressed TIFF, a 300 dpi text page and a 400 dpi photo; and the
# bytes of image data each writes (the PDF's image stream; the TIFF's strips).
#   bench/peers/flate.sh BUILD_DIR [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/paired.sh"
build="${1:?usage: flate.sh BUILD_DIR [RUNS]}"
runs="${2:-7}"
kpdf="$build/bin/kpdf"
work="$rounds_dir/files"
mkdir -p "$work"

pdftoppm -r 300 -f 1 -l 1 -singlefile -tiff -tiffcompression none /usr/share/doc/fonts-texgyre/qag-info.pdf \
    "$work/text"
pdftoppm -r 400 -singlefile -tiff -tiffcompression none /usr/share/doc/texlive-doc/pdftex/samplepdftex/pic.pdf \
    "$work/photo"

pdf_image_bytes() {
    /usr/bin/python3 -c 'import sys, pikepdf
pdf = pikepdf.open(sys.argv[1])
print(len(next(iter(pdf.pages[0].images.values())).read_raw_bytes()))' "$1"
}
tiff_strip_bytes() {
    tiffinfo -s "$1" 2> /dev/null | awk '/^ +[0-9]+: \[/ { gsub(/[][,]/, " "); sum += $3 } END { print sum }'
}

printf '%-6s %-10s %8s %8s %9s %12s\n' "" "" "wall s" "CPU s" "peak MB" "image bytes"
for name in text photo; do
    run_rounds "$runs" \
        "$name-kpdf" "'$kpdf' images '$work/$name.tif' -o '$work/$name.pdf' --compression flate --pdfa 2b -q" \
        "$name-tiffcp" "tiffcp -c zip:2 '$work/$name.tif' '$work/$name-zip.tif'"
    kpdf_bytes=$(pdf_image_bytes "$work/$name.pdf")
    tiff_bytes=$(tiff_strip_bytes "$work/$name-zip.tif")
    for tool in kpdf tiffcp; do
        label="$name-$tool"
        bytes=$([ $tool = kpdf ] && echo "$kpdf_bytes" || echo "$tiff_bytes")
        printf '%-6s %-10s %8s %8s %9s %12s\n' "$name" "$tool" "$(wall "$label")" "$(cpu "$label")" \
            "$(peak "$label")" "$bytes"
    done
    echo "       kpdf / tiffcp: wall $(ratio "$(wall "$name-kpdf")" "$(wall "$name-tiffcp")"), CPU" \
        "$(ratio "$(cpu "$name-kpdf")" "$(cpu "$name-tiffcp")"), bytes $(ratio "$kpdf_bytes" "$tiff_bytes")"
done
