#!/usr/bin/env bash
# Image page benchmarks on 300 dpi A4 pages rendered from PDFs of the fonts-texgyre package:
#  1. JPEG pass-through of colour scans: kpdf images against img2pdf and podofoimg2pdf (time, peak RSS, size).
#  2. 24-bit scans to JPEG through CreatePageFromImageDIB against TurboJPEG alone (bench_imaging_pages).
#  3. Bilevel scans: JBIG2 and G4 through the library against tiff2pdf on the same G4 TIFFs, with JBIG1
#     (pbmtojbg) and DjVu (cjb2) sizes for reference.
#  4. Peak RSS of kpdf images for 20 and 200 pages.
#   bench/imaging/run_bench.sh BUILD_DIR [PAGES]     (a release build with kpdf and bench_imaging_pages)
set -euo pipefail
bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh" bench
build="${1:?usage: run_bench.sh BUILD_DIR [PAGES]}"
pages="${2:-20}"
kpdf="$build/bin/kpdf"
pagebench="$build/bin/bench_imaging_pages"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/jpeg" "$work/mono" "$work/g4"

# Pages of the font documentation PDFs, cycled until there are enough.
sources=(/usr/share/doc/fonts-texgyre/*.pdf)
made=0
for pdf in "${sources[@]}"; do
    for page in 1 2 3 4 5; do
        [ "$made" -ge "$pages" ] && break 2
        made=$((made + 1))
        name=$(printf "%03d" "$made")
        pdftoppm -r 300 -f "$page" -l "$page" -singlefile -jpeg -jpegopt quality=85 "$pdf" "$work/jpeg/$name"
        pdftoppm -r 300 -f "$page" -l "$page" -singlefile -mono "$pdf" "$work/mono/$name"
        pdftoppm -r 300 -f "$page" -l "$page" -singlefile -mono -tiff "$pdf" "$work/mono/$name"
        tiffcp -c g4 "$work/mono/$name.tif" "$work/g4/$name.tif"
    done
done
echo "inputs: $made pages of 2480 x 3508 pixels"

# wall seconds and peak RSS (KiB) of a command
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>&1
    cat "$work/time"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

input_bytes=$(cat "$work"/jpeg/*.jpg | wc -c)
read -r kt km < <(measure "$kpdf" images "$work"/jpeg/*.jpg -o "$work/kpdf.pdf" -q)
read -r it im < <(measure img2pdf "$work"/jpeg/*.jpg -o "$work/img2pdf.pdf")
read -r pt pm < <(measure podofoimg2pdf "$work/podofo.pdf" "$work"/jpeg/*.jpg)
kb=$(wc -c < "$work/kpdf.pdf")
echo "1. JPEG pass-through, $made scans ($input_bytes bytes of JPEG):"
echo "   kpdf images     $kt s  $km KiB  output $kb bytes (+$(awk -v o="$kb" -v i="$input_bytes" 'BEGIN{printf "%.3f", (o-i)*100/i}') %)"
echo "   img2pdf         $it s  $im KiB  output $(wc -c < "$work/img2pdf.pdf") bytes"
echo "   podofoimg2pdf   $pt s  $pm KiB  output $(wc -c < "$work/podofo.pdf") bytes"
echo "   time ratio kpdf/podofoimg2pdf $(ratio "$kt" "$pt"), kpdf/img2pdf $(ratio "$kt" "$it")"

echo "2. and 3. through the library:"
"$pagebench" "$work"/jpeg/*.jpg --bilevel "$work"/mono/*.pbm | sed 's/^/   /'

read -r tt tm < <(measure tiff2pdf -o "$work/tiff2pdf.pdf" "$work/g4/001.tif")
t2p_total=0
start=$(date +%s.%N)
for tif in "$work"/g4/*.tif; do tiff2pdf -o "$work/t2p.pdf" "$tif"; t2p_total=$((t2p_total + $(wc -c < "$work/t2p.pdf"))); done
end=$(date +%s.%N)
echo "   tiff2pdf (G4 copied): $(awk -v s="$start" -v e="$end" -v n="$made" 'BEGIN{printf "%.3f", (e-s)/n}') s/page, $((t2p_total / made)) bytes/page"
jbg=0; djvu=0
for pbm in "$work"/mono/*.pbm; do
    pbmtojbg "$pbm" "$work/page.jbg"; jbg=$((jbg + $(wc -c < "$work/page.jbg")))
    cjb2 -lossless "$pbm" "$work/page.djvu"; djvu=$((djvu + $(wc -c < "$work/page.djvu")))
done
g4=$(cat "$work"/g4/*.tif | wc -c)
echo "   reference sizes per page: G4 TIFF $((g4 / made)), JBIG1 $((jbg / made)) ($(ratio "$jbg" "$g4") of G4), DjVu cjb2 lossless $((djvu / made)) ($(ratio "$djvu" "$g4") of G4)"

echo "4. peak RSS of kpdf images:"
mkdir -p "$work/many"
for copy in $(seq 1 10); do for f in "$work"/jpeg/*.jpg; do ln -s "$f" "$work/many/${copy}-$(basename "$f")"; done; done
read -r t20 m20 < <(measure "$kpdf" images "$work"/jpeg/*.jpg -o "$work/a.pdf" -q --compression jpeg --jpeg-mode 2)
read -r t200 m200 < <(measure "$kpdf" images "$work"/many/*.jpg -o "$work/b.pdf" -q --compression jpeg --jpeg-mode 2)
echo "   re-encoded: $made pages $m20 KiB ($t20 s), $((made * 10)) pages $m200 KiB ($t200 s), ratio $(ratio "$m200" "$m20")"
