#!/usr/bin/env bash
# Raw scans to JPEG pages, with a release build's kpdf:
#  1. the same pixels as PPM and as BMP through `kpdf images --compression jpeg --quality 80`,
#  2. PPM through kpdf against `cjpeg -quality 80` followed by `img2pdf` (the file each makes, too),
#  3. the peak memory of kpdf against the size of the decoded bitmap.
#   bench/peers/raw_jpeg.sh BUILD_DIR [DPI] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/paired.sh"
build="${1:?usage: raw_jpeg.sh BUILD_DIR [DPI] [RUNS]}"
dpi="${2:-600}"
runs="${3:-7}"
kpdf="$build/bin/kpdf"
work="$rounds_dir/files"
mkdir -p "$work"

# An A4 page of the font documentation; the BMP holds the PPM's pixels (bottom-up BGR rows).
pdftoppm -r "$dpi" -f 1 -l 1 -singlefile /usr/share/doc/fonts-texgyre/qag-info.pdf "$work/page"
python3 - "$work/page.ppm" "$work/page.bmp" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic, size, maximum, pixels = data.split(b'\n', 3)
width, height = map(int, size.split())
stride = (width * 3 + 3) & ~3
with open(sys.argv[2], 'wb') as out:
    out.write(b'BM' + struct.pack('<IHHI', 54 + stride * height, 0, 0, 54))
    out.write(struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, stride * height, 0, 0, 0, 0))
    for y in range(height - 1, -1, -1):
        row = bytearray(pixels[y * width * 3:(y + 1) * width * 3])
        row[0::3], row[2::3] = row[2::3], row[0::3]
        out.write(bytes(row) + bytes(stride - width * 3))
PY
read -r width height < <(sed -n 2p "$work/page.ppm")
bitmap_mb=$(awk -v w="$width" -v h="$height" 'BEGIN { printf "%.1f", int((w * 3 + 3) / 4) * 4 * h / 1048576 }')
opts="--compression jpeg --quality 80 --dpi $dpi -q"

run_rounds "$runs" \
    ppm "'$kpdf' images '$work/page.ppm' -o '$work/ppm.pdf' $opts" \
    bmp "'$kpdf' images '$work/page.bmp' -o '$work/bmp.pdf' $opts" \
    peers "cjpeg -quality 80 '$work/page.ppm' > '$work/peer.jpg' && img2pdf '$work/peer.jpg' -o '$work/peer.pdf'"

echo "A4 page at $dpi dpi: $width x $height, decoded bitmap $bitmap_mb MB; medians of $runs rounds"
printf '%-22s %8s %8s %9s\n' "" "wall s" "CPU s" "peak MB"
for label in ppm bmp peers; do
    printf '%-22s %8s %8s %9s\n' "$label" "$(wall $label)" "$(cpu $label)" "$(peak $label)"
done
echo "PPM / BMP input: wall $(ratio "$(wall ppm)" "$(wall bmp)"), CPU $(ratio "$(cpu ppm)" "$(cpu bmp)")"
echo "kpdf PPM / cjpeg + img2pdf: wall $(ratio "$(wall ppm)" "$(wall peers)"), CPU $(ratio "$(cpu ppm)" "$(cpu peers)")"
echo "kpdf peak / decoded bitmap: PPM $(ratio "$(peak ppm)" "$bitmap_mb"), BMP $(ratio "$(peak bmp)" "$bitmap_mb")"
echo "file bytes: kpdf $(wc -c < "$work/ppm.pdf"), cjpeg + img2pdf $(wc -c < "$work/peer.pdf")," \
    "ratio $(ratio "$(wc -c < "$work/ppm.pdf")" "$(wc -c < "$work/peer.pdf")")"
