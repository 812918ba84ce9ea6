#!/usr/bin/env bash
# Threads and output on a busy server, with a release build's kpdf:
#  1. 24-bit scans (PPM pages) coded as JPEG and as JPEG 2000 by kpdf images,
#     free-running, under `taskset -c 0`, and with KPDF_THREADS=1: wall and CPU seconds.
#  2. Four such jobs at once on four cores against one job: the ratio of wall times.
#  3. lseek calls of kpdf images over many pages (strace -c), and streaming against --memory for 1 MB JPEGs.
#   bench/threads/run.sh BUILD_DIR [PAGES] [RUNS]
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR [PAGES] [RUNS]}"
pages="${2:-8}"
runs="${3:-5}"
kpdf="$build/bin/kpdf"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ppm" "$work/jpeg"

# 300 dpi A4 pages of the font documentation, as PPM (coded to JPEG by kpdf) and as 1 MB JPEGs.
sources=(/usr/share/doc/fonts-texgyre/*.pdf)
made=0
for pdf in "${sources[@]}"; do
    for page in 1 2 3 4; do
        [ "$made" -ge "$pages" ] && break 2
        made=$((made + 1))
        pdftoppm -r 300 -f "$page" -l "$page" -singlefile "$pdf" "$work/ppm/$(printf %03d $made)"
        pdftoppm -r 300 -f "$page" -l "$page" -singlefile -jpeg -jpegopt quality=95 "$pdf" "$work/jpeg/$(printf %03d $made)"
    done
done
for i in $(seq 1 100); do cp "$work/jpeg/001.jpg" "$work/jpeg/many$i.jpg"; done

# median of RUNS "wall cpu" pairs of a command
median() {
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" > /dev/null 2>&1
        awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/t"
    done | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2)'
}
job() { "$kpdf" images "$work"/ppm/*.ppm -o "$work/$1.pdf" -q "${@:2}"; }
export -f job
export kpdf work

echo "1. $made PPM pages of 2480 x 3508 coded by kpdf images (median of $runs, wall s / CPU s)"
for mode in jpeg jp2; do
    flags=(--compression "$mode")
    printf "   %-5s free %s | taskset -c 0 %s | KPDF_THREADS=1 %s\n" "$mode" \
        "$(median bash -c 'job free "$@"' _ "${flags[@]}")" \
        "$(median taskset -c 0 bash -c 'job one "$@"' _ "${flags[@]}")" \
        "$(median env KPDF_THREADS=1 bash -c 'job cap "$@"' _ "${flags[@]}")"
done

echo "2. four jobs on cores 0-3 against one job on core 0 (wall s)"
one=$(median taskset -c 0 bash -c 'job solo' | cut -d' ' -f1)
four=$(median bash -c 'for c in 0 1 2 3; do taskset -c $c bash -c "job par$c" & done; wait' | cut -d' ' -f1)
echo "   one $one  four $four  ratio $(awk -v a="$four" -v b="$one" 'BEGIN { printf "%.2f", a / b }')"

echo "3. output of 100 JPEG pages of $(wc -c < "$work/jpeg/001.jpg") bytes"
echo "   lseek calls: $(strace -f -c -e trace=lseek "$kpdf" images "$work"/jpeg/many*.jpg -o "$work/s.pdf" -q 2>&1 \
    | awk '$NF == "lseek" { print $4 }')"
echo "   streaming $(median "$kpdf" images "$work"/jpeg/many*.jpg -o "$work/s.pdf" -q) | --memory $(median "$kpdf" images "$work"/jpeg/many*.jpg -o "$work/m.pdf" -q --memory)"
