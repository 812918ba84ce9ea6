#!/usr/bin/env bash
# End-to-end comparison of layered (colour-clustered) pages with plain JPEG pages and DjVu, all made
# from the same scan-like renderings of PDFs that Debian packages ship:
#   bench/mrcpages/run.sh BUILD_DIR [PDF PAGE...]
# Each page is rendered at 300 dpi (pdftoppm), made scan-like by clustering_bench (tinted paper,
# grain, blur) and, for the grey rows, turned into an 8-bit grey scan. Every variant is then rendered
# back at 300 dpi and compared with the scan: bytes of the page, seconds for the whole page (best of
# three; DjVu: its encoders once), OCR character accuracy (tesseract against pdftotext of the source
# page) and SSIM of the whole page. Medians per variant close the table.
# The default pages: drawings and glyph tables (TeX Gyre Termes), prose (nettle), blue headings,
# tinted code boxes and a cover (LittleCMS tutorial), tables of hairline rules and charts (zlib's CRC
# paper), and two of them as grey scans.
# Needs poppler-utils, tesseract-ocr, djvulibre-bin (installed first from scripts/packages/bench.txt).
# WORK=DIR keeps the scans and renderings in DIR (one folder per page) instead of a temporary folder.
# VARIANTS="mrc jpeg-q80" runs only the named variants (djvu-2layer names the DjVu page); the
# "masks" and "backgr" columns split a page's image bytes into its stencil masks and its background.
# SEEDS="1 2 3" makes each page once per grain seed (labels end in :sN) and closes with the mean OCR
# accuracy of each page and variant over the seeds: tesseract moves by a few characters with any
# change of the pixels, so single pages differ by tenths of a point in either direction.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/../../scripts/setup.sh" bench
build="$(cd "${1:?usage: $0 BUILD_DIR [PDF PAGE...]}" && pwd)"
shift
bench="$build/bin/mrcpage_bench"
measure="$build/bin/mrcpage_measure"
scanner="$build/bin/clustering_bench"
module="$build/lib/x64/libColourClusteringWrapper.so"
if [ -n "${WORK:-}" ]; then
    work="$WORK" # kept: the scans and renderings stay for crops and further measures
    mkdir -p "$work"
else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
fi
export OMP_THREAD_LIMIT=1 # tesseract on one core, as the rest of the machine is shared

# Variants of the writer: name and configuration.
variants=(
    "mrc" '{"docCompressor": {"enabled": true}}'
    "mrc-lossy" '{"docCompressor": {"enabled": true}, "jbig2Lossy": true}'
    "mrc-s70" '{"docCompressor": {"enabled": true, "sensitivity": 70}}'
    "mrc-l100" '{"docCompressor": {"enabled": true, "compressLevel": 100}}'
    "mrc-l100-j25" '{"docCompressor": {"enabled": true, "compressLevel": 100, "jp2kQuality": 25}}'
    "mrc-l100-jpg40" '{"docCompressor": {"enabled": true, "compressLevel": 100, "backgroundCompression": 5, "jpegQuality": 40}}'
    "jpeg-q80" '{"compression": 5, "quality": 80}'
)
declare -A sizes=() ocrs=()
seeds=(${SEEDS:-12345})
format="%-24s %-12s %8s %8s %8s %7s %6s %7s %7s %7s %5s %5s\n"
printf "$format" page variant bytes masks backgr seconds ocr% ssim picssim piclean inkdE coldE
results="$work/results.tsv" # one line per page and variant, for the closing summary
: > "$results"
wanted() { [ -z "${VARIANTS:-}" ] || [[ " $VARIANTS " == *" $1 "* ]]; }

# page.pdf -> "mask-bytes background-bytes" (stencil masks against all other images)
image_bytes() {
    pdfimages -list "$1" | awk 'NR > 2 {
            size = $15; unit = substr(size, length(size)); value = substr(size, 1, length(size) - 1)
            if (unit == "K") value *= 1024; else if (unit == "M") value *= 1048576; else if (unit == "B") value += 0
            if ($3 == "stencil") masks += value; else background += value
        } END { printf "%d %d", masks, background }'
}

# rendering reference scan -> "ocr ssim picture-ssim picture-ssim-against-the-clean-page ink-dE colour-ink-dE"
# The picture boxes are those of boxes.txt beside the scan (page_boxes.py); the clean page is the
# source rendering before the scan simulation, so the second picture figure leaves the grain out.
quality() {
    local rendered="$1" reference="$2" scan="$3" folder boxes pictures="- -" ink="- -"
    folder="$(dirname "$scan")"
    boxes="$(awk '$1 == "picture" { printf " %s %s %s %s", $2, $3, $4, $5 }' "$folder/boxes.txt")"
    # Text inside pictures (a screenshot's) is not in pdftotext's text: OCR reads the page with
    # its pictures painted out, every variant alike, except those the page draws text over.
    "$measure" blank "$rendered" "${rendered%.*}-text.${rendered##*.}" \
        $(awk '$1 == "picture" && $6 != "text" { printf " %s %s %s %s", $2, $3, $4, $5 }' "$folder/boxes.txt")
    tesseract "${rendered%.*}-text.${rendered##*.}" "${rendered%.*}" > /dev/null 2>&1
    rm "${rendered%.*}-text.${rendered##*.}"
    if [ -n "$boxes" ]; then
        pictures="$("$measure" ssim "$rendered" "$scan" $boxes) $("$measure" ssim "$rendered" "$folder/page.ppm" $boxes)"
    fi
    [[ "$rendered" == *.ppm ]] && ink="$("$measure" ink "$folder/page.ppm" "$scan" "$rendered" $boxes | awk '{ print $1, $2 }')"
    echo "$("$measure" accuracy "$reference" "${rendered%.*}.txt") $("$measure" ssim "$rendered" "$scan") $pictures $ink"
}

row() { # label variant bytes seconds rendered reference scan [pdf]
    local measures split="- -" figure=0
    measures="$(quality "$5" "$6" "$7")"
    [ -n "${8:-}" ] && split="$(image_bytes "$8")"
    printf "$format" "$1" "$2" "$3" ${split} "$4" ${measures}
    grep -qE '^(picture|drawing) ' "$(dirname "$7")/boxes.txt" && figure=1
    printf '%s\t%s\t%s\t%s\t%s\n' "${1%:s*}" "$2" "$3" "$figure" "$(echo $measures | tr ' ' '\t')" >> "$results"
    sizes[$2]="${sizes[$2]:-} $3"
    local page="${1%:s*}|$2" ocr="${measures%% *}"
    ocrs[$page]="${ocrs[$page]:-} $ocr"
}

# A naive two-layer DjVu: black text mask (cjb2, lossy) over the scan at a third of its resolution (c44).
djvu_page() { # scan out.djvu
    local scan="$1" out="$2" folder width height
    folder="$(dirname "$out")"
    read -r width height < <(head -c 64 "$scan" | tr -s '\n ' '  ' | awk '{ print $2, $3 }')
    "$measure" threshold "$scan" "$folder/mask.pbm" 128
    cjb2 -dpi 300 -lossy "$folder/mask.pbm" "$folder/mask.djvu"
    "$measure" shrink "$scan" "$folder/background.pnm" 3
    c44 -dpi 100 "$folder/background.pnm" "$folder/background.djvu"
    djvuextract "$folder/mask.djvu" Sjbz="$folder/mask.sjbz" > /dev/null 2>&1
    djvuextract "$folder/background.djvu" BG44="$folder/background.bg44" > /dev/null 2>&1
    djvumake "$out" INFO="$width,$height,300" Sjbz="$folder/mask.sjbz" BG44="$folder/background.bg44" > /dev/null 2>&1
}

run_page() { # pdf label page colour|grey
    local seed
    for seed in "${seeds[@]}"; do
        run_page_with_seed "$@" "$seed"
    done
}

run_page_with_seed() { # pdf label page colour|grey seed
    local pdf="$1" page="$3" kind="$4" seed="$5" out="$work/$2-$3-$4-$5" label="$2:$3:$4"
    [ "${#seeds[@]}" -gt 1 ] && label="$label:s$seed"
    mkdir -p "$out"
    pdftoppm -r 300 -f "$page" -l "$page" -singlefile "$pdf" "$out/page"
    pdftotext -f "$page" -l "$page" "$pdf" "$out/reference.txt"
    "$scanner" "$module" "$out/page.ppm" "$out" 50 50 1 "$seed" > /dev/null
    python3 "$here/page_boxes.py" "$pdf" "$page" 300 > "$out/boxes.txt"
    local scan="$out/scan.ppm" gray=() extension=ppm
    if [ "$kind" = grey ]; then
        "$measure" grey "$out/scan.ppm" "$out/scan.pgm"
        scan="$out/scan.pgm" gray=(-gray) extension=pgm
    fi
    local i name bytes seconds
    for ((i = 0; i < ${#variants[@]}; i += 2)); do
        name="${variants[i]}"
        wanted "$name" || continue
        read -r bytes seconds < <(nice "$bench" "$scan" "$out/$name.pdf" "${variants[i + 1]}" 3)
        pdftoppm -r 300 "${gray[@]}" -singlefile "$out/$name.pdf" "$out/$name"
        row "$label" "$name" "$bytes" "$seconds" "$out/$name.$extension" "$out/reference.txt" "$scan" \
            "$out/$name.pdf"
        [ -n "${KEEP:-}" ] && pdftoppm -r 75 -png -singlefile "$out/$name.pdf" "$KEEP/$2-$3-$4-$5-$name"
    done
    wanted djvu-2layer || return 0
    local start=$EPOCHREALTIME
    djvu_page "$scan" "$out/djvu.djvu"
    seconds="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')"
    ddjvu -format="$extension" "$out/djvu.djvu" "$out/djvu.$extension"
    row "$label" djvu-2layer "$(stat -c %s "$out/djvu.djvu")" "$seconds" "$out/djvu.$extension" \
        "$out/reference.txt" "$scan"
}

run_document() { # pdf page...
    local pdf="$1" label
    shift
    label="$(basename "$pdf" | sed -E 's/\.pdf(\.gz)?$//; s/ .*//')"
    if [[ "$pdf" == *.gz ]]; then
        zcat "$pdf" > "$work/$label.pdf"
        pdf="$work/$label.pdf"
    fi
    for page in "$@"; do
        run_page "$pdf" "$label" "$page" colour
    done
}

text_pages() {
    run_document /usr/share/doc/fonts-texgyre/qtm-info.pdf 1 3 5
    run_document /usr/share/doc/nettle-dev/nettle.pdf.gz 5 20 40
    run_document "/usr/share/doc/liblcms2-dev/LittleCMS2.14 tutorial.pdf.gz" 1 4 9
    run_document /usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz 26 29
    run_page /usr/share/doc/fonts-texgyre/qtm-info.pdf qtm-info 3 grey
    run_page "$work/nettle.pdf" nettle 20 grey
}

# Pages chosen for their figures: photos and a drawing of thin coloured curves (pdfTeX's sample),
# a papyrus, a stone, a garden and a micrograph beside text (beamer's lecture example), a slide
# title with a drawn logo, slides of gradient icons and of tinted boxes with coloured code
# (dvipdfmx's TUG 2005 talk), a screenshot (TeX Live's guide), a chart picture (hyph-utf8), and
# the stone page as a grey scan.
figure_pages() {
    local texdoc=/usr/share/doc/texlive-doc beamer
    beamer="$texdoc/latex/beamer/beamerexample-lecture-print-version.pdf"
    run_document "$texdoc/pdftex/samplepdftex/samplepdf.pdf" 3 4 5
    run_document "$beamer" 2 4 7 8
    run_document "$texdoc/dvipdfmx/tug2005.pdf" 1 4 5
    run_document "$texdoc/texlive/texlive-en/texlive-en.pdf" 7
    run_document "$texdoc/generic/hyph-utf8/hyphenation-distribution.pdf" 1
    run_page "$beamer" beamerexample-lecture-print-version 4 grey
}

if [ $# -ge 2 ]; then
    run_document "$@"
else
    case "${SET:-text}" in
    text) text_pages ;;
    figures) figure_pages ;;
    all) text_pages && figure_pages ;;
    *) echo "run.sh: SET is text, figures or all" >&2 && exit 2 ;;
    esac
fi

# Against the JPEG q80 page of the same scan: median bytes of all pages and of the figure pages
# (those with a placed picture or a drawing), mean OCR and the pages below the JPEG page by more than
# a point, mean picture SSIM (against the scan and the clean page) and median ink Delta E.
echo
printf "%-12s %9s %9s %7s %6s %7s %7s %6s %6s\n" variant median figures ocr below picssim piclean inkdE coldE
awk -F'\t' '
    function median(list,   n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
        return n == 0 ? "-" : (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
    }
    { page[$1] = 1; variant[$2] = 1; key = $1 SUBSEP $2; bytes[key] = $3; figure[$1] = $4; ocr[key] = $5
      pic[key] = $7; clean[key] = $8; ink[key] = $9; colour[key] = $10 }
    END {
        for (v in variant) {
            all = ""; fig = ""; sum = 0; n = 0; below = 0; ps = pc = pn = 0; inks = ""; colours = ""
            for (p in page) {
                key = p SUBSEP v
                if (!(key in bytes)) continue
                all = all " " bytes[key]; if (figure[p]) fig = fig " " bytes[key]
                sum += ocr[key]; ++n
                j = p SUBSEP "jpeg-q80"
                if ((j in ocr) && ocr[key] < ocr[j] - 1) below++
                if (pic[key] != "-") { ps += pic[key]; pc += clean[key]; ++pn }
                if (ink[key] != "-") inks = inks " " ink[key]
                if (colour[key] != "-" && colour[key] > 0) colours = colours " " colour[key]
            }
            printf "%-12s %9s %9s %7.2f %6d %7s %7s %6s %6s\n", v, median(all), median(fig), sum / n, below,
                pn ? sprintf("%.4f", ps / pn) : "-", pn ? sprintf("%.4f", pc / pn) : "-", median(inks), median(colours)
        }
    }' "$results" | sort

echo
printf '%-16s %s\n' variant "median bytes per page"
for name in "${!sizes[@]}"; do
    printf '%-16s %s\n' "$name" "$(echo ${sizes[$name]} | tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 }
        END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }')"
done | sort

if [ "${#seeds[@]}" -gt 1 ]; then
    echo
    printf '%-24s %-16s %s\n' page variant "mean OCR % over ${#seeds[@]} grain seeds"
    for key in "${!ocrs[@]}"; do
        printf '%-24s %-16s %s\n' "${key%|*}" "${key#*|}" "$(echo ${ocrs[$key]} | tr ' ' '\n' |
            awk '{ s += $1 } END { printf "%.2f", s / NR }')"
    done | sort
fi
