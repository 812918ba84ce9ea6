#!/usr/bin/env bash
# Bilevel scans: the library's JBIG2 against CCITT G4, JBIG1 and DjVu on scan-like pages.
#   bench/jbig2/run.sh BUILD_DIR
# Each page of PDFs that Debian packages ship is rendered at 300 dpi in grey (pdftoppm) and made a
# bilevel scan by jbig2_scan (grain, blur, sensor noise, a cut at half grey; the picture page printed
# through a halftone screen first). Per page: bytes of G4 (tiffcp -c g4, one strip: the coded data),
# JBIG1 (pbmtojbg), DjVu (cjb2, cjb2 -lossy) and the library's JBIG2 stream, lossless and perceptually
# lossless; whether the lossless stream decodes to the scan exactly with jbig2dec, poppler (pdfimages)
# and MuPDF (mutool draw), and the lossy one with jbig2dec at all; and the
# seconds from the uncompressed TIFF to a PDF page, best of three: tiffcp -c g4 + tiff2pdf against
# kpdf images --compression jbig2 (process start and TIFF decoding included in both).
# Needs a release build with kpdf, jbig2_scan and jbig2_pages; installs the bench package list.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/../../scripts/setup.sh" bench
build="$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)"
pages="$build/bin/jbig2_pages"
scanner="$build/bin/jbig2_scan"
kpdf="$build/bin/kpdf"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

texgyre=/usr/share/doc/fonts-texgyre
# document, pages, and "halftone" for pages whose pictures are printed through a screen
documents=(
    "$texgyre/qtm-info.pdf|1 3 12|"
    "$texgyre/qhv-info.pdf|2|"
    "$texgyre/qcr-info.pdf|2|"
    "$texgyre/qpl-info.pdf|2|"
    "$texgyre/qzc-info.pdf|2|"
    "$texgyre/qbk-info.pdf|8|"
    "$texgyre/qcs-info.pdf|2|"
    "$texgyre/qag-info.pdf|2|"
    "/usr/share/doc/nettle-dev/nettle.pdf.gz|5 20 40|"
    "/usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz|10 24 26|"
    "/usr/share/doc/liblcms2-dev/LittleCMS2.14 API.pdf.gz|40|"
    "/usr/share/doc/liblcms2-dev/LittleCMS2.14 tutorial.pdf.gz|4 9|"
    "/usr/share/doc/liblcms2-dev/LittleCMS2.14 tutorial.pdf.gz|29|halftone"
)

# Seconds a command takes, best of three.
best_of_three() {
    local best="" start elapsed
    for _ in 1 2 3; do
        start=$EPOCHREALTIME
        "$@" > /dev/null 2>&1
        elapsed=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
        if [ -z "$best" ] || awk -v e="$elapsed" -v b="$best" 'BEGIN { exit !(e < b) }'; then best=$elapsed; fi
    done
    echo "$best"
}

group4_pipeline() { # scan.tif height folder
    tiffcp -c g4 -r "$2" "$1" "$3/timed.tif" && tiff2pdf -o "$3/timed.pdf" "$3/timed.tif"
}

# Exact through jbig2dec, poppler and MuPDF: "yes" or the first decoder that differs.
exact() { # stream scan.pbm width height folder
    local stream="$1" scan="$2" folder="$5"
    jbig2dec -e -t pbm -o "$folder/jbig2dec.pbm" "$stream" > /dev/null 2>&1 || { echo jbig2dec; return; }
    "$pages" same "$scan" "$folder/jbig2dec.pbm" > /dev/null || { echo jbig2dec; return; }
    "$pages" pdf "$stream" "$3" "$4" "$folder/check.pdf"
    pdfimages "$folder/check.pdf" "$folder/poppler" && "$pages" same "$scan" "$folder/poppler-000.pbm" > /dev/null ||
        { echo poppler; return; }
    mutool draw -q -r 72 -o "$folder/mupdf.pbm" "$folder/check.pdf" 1 2> /dev/null &&
        "$pages" same "$scan" "$folder/mupdf.pbm" > /dev/null || { echo mupdf; return; }
    echo yes
}

format="%-20s %8s %8s %8s %8s %8s %6s %8s %6s %6s %7s %7s %7s\n"
printf "$format" page G4 JBIG1 cjb2 cjb2-l JBIG2 xG4 JBIG2-l xG4 exact g4+t2p kpdf encode
printf "$format" "" bytes bytes bytes bytes bytes "" bytes "" "" s s ms
totals=(0 0 0 0 0 0) g4time=0 ourtime=0 count=0 inexact=0
seed=0
for entry in "${documents[@]}"; do
    IFS='|' read -r pdf numbers screen <<< "$entry"
    label="$(basename "$pdf" | sed -E 's/\.pdf(\.gz)?$//; s/LittleCMS2\.14 API/lcmsapi/; s/LittleCMS2\.14 tutorial/lcms/')"
    if [[ "$pdf" == *.gz ]]; then
        zcat "$pdf" > "$work/source.pdf"
        pdf="$work/source.pdf"
    fi
    for number in $numbers; do
        seed=$((seed + 1))
        folder="$work/$label-$number"
        mkdir -p "$folder"
        pdftoppm -r 300 -gray -f "$number" -l "$number" -singlefile "$pdf" "$folder/page"
        "$scanner" "$folder/page.pgm" "$folder/scan.pbm" "$folder/scan.tif" "$seed" $screen
        read -r width height < <(head -c 32 "$folder/scan.pbm" | tr -s '\n' ' ' | awk '{ print $2, $3 }')
        tiffcp -c g4 -r "$height" "$folder/scan.tif" "$folder/g4.tif"
        g4=$("$pages" g4 "$folder/g4.tif")
        pbmtojbg "$folder/scan.pbm" "$folder/scan.jbg"
        cjb2 "$folder/scan.pbm" "$folder/lossless.djvu"
        cjb2 -lossy "$folder/scan.pbm" "$folder/lossy.djvu"
        read -r ours encode < <("$pages" encode "$folder/scan.pbm" "$folder/scan.jb2" 3)
        read -r lossy _ < <("$pages" encode "$folder/scan.pbm" "$folder/lossy.jb2" 1 lossy)
        jbig2dec -e -t pbm -o "$folder/lossy.pbm" "$folder/lossy.jb2" > /dev/null 2>&1 || lossy="failed"
        same=$(exact "$folder/scan.jb2" "$folder/scan.pbm" "$width" "$height" "$folder")
        [ "$same" = yes ] || inexact=$((inexact + 1))
        g4seconds=$(best_of_three group4_pipeline "$folder/scan.tif" "$height" "$folder")
        kpdfseconds=$(best_of_three "$kpdf" images "$folder/scan.tif" --compression jbig2 -q -o "$folder/kpdf.pdf")
        sizes=("$g4" "$(stat -c %s "$folder/scan.jbg")" "$(stat -c %s "$folder/lossless.djvu")"
            "$(stat -c %s "$folder/lossy.djvu")" "$ours" "$lossy")
        for i in 0 1 2 3 4 5; do totals[i]=$((totals[i] + sizes[i])); done
        g4time=$(awk -v a="$g4time" -v b="$g4seconds" 'BEGIN { print a + b }')
        ourtime=$(awk -v a="$ourtime" -v b="$kpdfseconds" 'BEGIN { print a + b }')
        count=$((count + 1))
        printf "$format" "$label:$number" "${sizes[@]:0:5}" "$(awk -v a="$ours" -v b="$g4" 'BEGIN { printf "%.3f", a / b }')" \
            "$lossy" "$(awk -v a="$lossy" -v b="$g4" 'BEGIN { printf "%.3f", a / b }')" "$same" "$g4seconds" \
            "$kpdfseconds" "$encode"
        rm -rf "$folder"
    done
done

ratio() { awk -v a="$1" -v b="${totals[0]}" 'BEGIN { printf "%.3f", a / b }'; }
echo
echo "$count pages, mean bytes per page (and against G4):"
printf "  G4 %d, JBIG1 %d (%s), cjb2 %d (%s), cjb2 -lossy %d (%s), JBIG2 %d (%s), JBIG2 lossy %d (%s)\n" \
    $((totals[0] / count)) $((totals[1] / count)) "$(ratio "${totals[1]}")" $((totals[2] / count)) \
    "$(ratio "${totals[2]}")" $((totals[3] / count)) "$(ratio "${totals[3]}")" $((totals[4] / count)) \
    "$(ratio "${totals[4]}")" $((totals[5] / count)) "$(ratio "${totals[5]}")"
echo "  pages not decoded exactly by every decoder: $inexact"
awk -v g="$g4time" -v k="$ourtime" -v n="$count" 'BEGIN {
    printf "  seconds per page: tiffcp -c g4 + tiff2pdf %.4f, kpdf images %.4f (%.2f times)\n", g / n, k / n, k / g }'
