#!/usr/bin/env bash
# The batch runner's pages per second on scan-like pages (A4 pages rendered at 200 dpi to JPEG), with the
# JPEGs embedded as they are (pass-through) and decoded and encoded again (--jpeg-mode 2): on 1, 2, 4 and
# all the CPUs of this machine, on a Dask cluster of two one-thread workers on loopback, and for `kpdf
# images` run once per document, one process after the other (and, for reference, as many at once as
# there are CPUs). Then the Python layer's cost per page against the same calls made from C
# (overhead.c, overhead.py). Prints Markdown tables.
# Usage: bench/python/run.sh [PREFIX] [VENV] [DOCUMENTS] [PAGES] [RUNS]
#   PREFIX, VENV: the installed library and the Python environment of scripts/build.sh (made when absent)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
prefix="${1:-$root/build/install}"
venv="${2:-$root/build/venv}"
documents="${3:-40}"
pages="${4:-6}"
runs="${5:-5}"
bash "$root/scripts/setup.sh" bench python
[ -x "$venv/bin/python" ] && [ -x "$prefix/bin/kpdf" ] || bash "$root/scripts/build.sh" "$root/build/release" "$prefix" "$venv"
python="$venv/bin/python"
work=$(mktemp -d)
cluster_pids=()
cleanup() {
    for pid in "${cluster_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
cpus=$("$python" -c "import kestrelpdf._batch as b; print(b.usable_cpus())")

# Scan-like pages: eight pages of a fonts-texgyre manual at 200 dpi, JPEG quality 85.
pdftoppm -r 200 -f 1 -l 8 -jpeg -jpegopt quality=85 /usr/share/doc/fonts-texgyre/qag-info.pdf "$work/page"
mapfile -t sources < <(ls "$work"/page-*.jpg)
for ((d = 0; d < documents; ++d)); do
    folder=$(printf '%s/src/document-%03d' "$work" "$d")
    mkdir -p "$folder"
    for ((p = 0; p < pages; ++p)); do
        ln "${sources[$(((d + p) % ${#sources[@]}))]}" "$(printf '%s/page-%02d.jpg' "$folder" "$p")"
    done
done
total=$((documents * pages))
megabytes=$(find "$work/src" -name '*.jpg' -printf '%s\n' | awk '{ s += $1 } END { printf "%.1f", s / 1e6 }')
echo "$documents documents of $pages pages ($total pages, $megabytes MB of JPEG)," \
     "$cpus CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

rate() { awk -v pages="$1" -v seconds="$2" 'BEGIN { printf "%.1f", pages / seconds }'; }
# batch_rate OPTIONS... -> the pages per second of the batch's own report
batch_rate() {
    rm -rf "$work/out"
    "$python" -m kestrelpdf batch "$work/src" -o "$work/out" -q --force "$@" > /dev/null
    "$python" -c "import json, sys; r = json.load(open(sys.argv[1])); assert r['failed'] == 0 and r['pages'] == $total; print('%.1f' % r['pages_per_second'])" "$work/out/kestrelpdf-batch.json"
}
# kpdf_rate PARALLEL OPTIONS... -> pages per second of kpdf images once per document
kpdf_rate() {
    local parallel=$1
    shift
    rm -rf "$work/kpdf" && mkdir -p "$work/kpdf"
    local started=$(date +%s.%N)
    ls -d "$work"/src/document-* | xargs -P "$parallel" -I{} sh -c \
        'kpdf=$0 out=$1; shift; exec "$kpdf" images {}/*.jpg -o "$out/$(basename {}).pdf" -q "$@"' \
        "$prefix/bin/kpdf" "$work/kpdf" "$@"
    rate "$total" "$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')"
}

port=$("$python" -c "import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])")
"$python" -m distributed.cli.dask_scheduler --host 127.0.0.1 --port "$port" --no-dashboard > "$work/scheduler.log" 2>&1 &
cluster_pids+=($!)
for w in 1 2; do
    "$python" -m distributed.cli.dask_worker "tcp://127.0.0.1:$port" --nthreads 1 --nworkers 1 --no-dashboard \
        > "$work/worker-$w.log" 2>&1 &
    cluster_pids+=($!)
done
"$python" -c "import distributed, sys; distributed.Client(sys.argv[1], timeout=120).wait_for_workers(2, timeout=120)" \
    "tcp://127.0.0.1:$port"

echo "| pages per second | pass-through | re-encode (--jpeg-mode 2) |"
echo "|---|---|---|"
for jobs in 1 2 4 "$cpus"; do
    echo "| batch --jobs $jobs | $(batch_rate --jobs "$jobs") | $(batch_rate --jobs "$jobs" --jpeg-mode 2) |"
done
echo "| batch --scheduler (2 workers, loopback) | $(batch_rate --scheduler "tcp://127.0.0.1:$port") |" \
     "$(batch_rate --scheduler "tcp://127.0.0.1:$port" --jpeg-mode 2) |"
echo "| kpdf images per document, one after the other | $(kpdf_rate 1) | $(kpdf_rate 1 --jpeg-mode 2) |"
echo "| kpdf images per document, $cpus at once | $(kpdf_rate "$cpus") | $(kpdf_rate "$cpus" --jpeg-mode 2) |"
echo

# The Python layer against the same calls from C, on one thread, writing a file: the median CPU time of the
# calling thread per page over RUNS runs.
cc -std=c99 -O2 -Wall -Wextra -Werror -o "$work/overhead" "$here/overhead.c" \
    $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs kestrelpdf) -Wl,-rpath,"$prefix/lib"
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "| CPU time per page (median of $runs runs, KPDF_THREADS=1) | C | Python | Python / C | the Python layer alone | layer / C |"
echo "|---|---|---|---|---|---|"
for mode in jpeg files drawn; do
    images=("${sources[@]}")
    [ "$mode" = drawn ] && images=($(seq 200))
    # One run of each in turn, so that a change of the machine's load falls on both alike.
    for ((r = 0; r < runs; ++r)); do
        KPDF_THREADS=1 "$work/overhead" "$mode" 1 "$work/c.pdf" "${images[@]}" >> "$work/$mode.c"
        KPDF_THREADS=1 "$python" "$here/overhead.py" "$mode" 1 "$work/python.pdf" "${images[@]}" >> "$work/$mode.py"
    done
    c=$(median < "$work/$mode.c")
    py=$(median < "$work/$mode.py")
    layer=$("$python" "$here/overhead.py" --layer "$mode" "$runs" "$work/layer.pdf" "${images[@]}" | median)
    awk -v mode="$mode" -v c="$c" -v p="$py" -v l="$layer" -v n="${#images[@]}" 'BEGIN {
        printf "| %s | %.3f ms | %.3f ms | %.3f | %.3f ms | %.1f %% |\n", mode, 1000 * c / n, 1000 * p / n, p / c,
               1000 * l / n, 100 * l / c }'
done
