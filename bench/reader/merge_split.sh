#!/usr/bin/env bash
# Merging and splitting the LaTeX manuals that Debian's texlive documentation ships, side by side:
# kpdf merge / kpdf split against qpdf --empty --pages ... -- and mutool merge, each a process of its
# own (times include starting it). For each task: the median wall time and median peak memory (maximum
# resident set, GNU time) of RUNS runs, the ratios of our figures to the peers' (below 1: we are faster
# or smaller), and what each output kept: links that still lead to a page and outline items; at the end
# the figures as a table.
# Usage: merge_split.sh BUILD_DIR [RUNS]. Build without sanitizers (CMAKE_BUILD_TYPE=Release).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/../../scripts/setup.sh" bench
build=${1:?build folder with bin/kpdf}
runs=${2:-5}
kpdf="$build/bin/kpdf"
texlive=/usr/share/doc/texlive-doc
manuals=$texlive/latex
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

calc() { awk "BEGIN { print $1 }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure NAME command... -> "seconds kilobytes", the medians of the runs
measure() {
    local name=$1 run
    shift
    for run in $(seq "$runs"); do
        /usr/bin/time -f '%e %M' -o "$work/$name.$run.time" "$@" > /dev/null 2>&1
    done
    echo "$(cat "$work/$name".*.time | awk '{print $1}' | median)" \
        "$(cat "$work/$name".*.time | awk '{print $2}' | median)"
}

# kept OUTPUT -> "links resolving/links, outline items"
kept() {
    /usr/bin/python3 - "$1" "$here/../../tests/reader" << 'EOF'
import sys
sys.path.insert(0, sys.argv[2])
import carried_structure as structure
import pikepdf
pdf = pikepdf.open(sys.argv[1])
targets = [target for page in structure.links(pdf) for target in page]
print(f"{sum(t is not None for t in targets)}/{len(targets)} links, {len(structure.outline(pdf))} outline items")
EOF
}

summary=()

# task NAME "ours" "qpdf" "mutool": three commands writing $work/NAME-{ours,qpdf,mutool}.pdf
task() {
    local name=$1 ours=$2 qpdf=$3 mutool=$4
    read -r ours_s ours_kb < <(measure "$name-ours" bash -c "$ours")
    read -r qpdf_s qpdf_kb < <(measure "$name-qpdf" bash -c "$qpdf")
    read -r mutool_s mutool_kb < <(measure "$name-mutool" bash -c "$mutool")
    printf '%s\n' "$name"
    printf '  %-8s %7.3f s %8d KB  %s\n' kpdf "$ours_s" "$ours_kb" "$(kept "$work/$name-ours.pdf")"
    printf '  %-8s %7.3f s %8d KB  %s\n' qpdf "$qpdf_s" "$qpdf_kb" "$(kept "$work/$name-qpdf.pdf")"
    printf '  %-8s %7.3f s %8d KB  %s\n' mutool "$mutool_s" "$mutool_kb" "$(kept "$work/$name-mutool.pdf")"
    local time_qpdf time_mutool memory_qpdf memory_mutool
    time_qpdf=$(calc "$ours_s / $qpdf_s")
    time_mutool=$(calc "$ours_s / $mutool_s")
    memory_qpdf=$(calc "$ours_kb / $qpdf_kb")
    memory_mutool=$(calc "$ours_kb / $mutool_kb")
    printf '  kpdf / qpdf: time %.2f, memory %.2f; kpdf / mutool: time %.2f, memory %.2f\n' \
        "$time_qpdf" "$memory_qpdf" "$time_mutool" "$memory_mutool"
    for tool in ours qpdf mutool; do
        qpdf --check "$work/$name-$tool.pdf" > /dev/null 2>&1 || echo "  qpdf --check complains about $tool's output"
    done
    summary+=("$(printf '| %s | %.2f s, %.1f MB | %.2f s, %.1f MB | %.2f s, %.1f MB | %.2f / %.2f | %.2f / %.2f |' \
        "$name" "$ours_s" "$(calc "$ours_kb / 1024")" "$qpdf_s" "$(calc "$qpdf_kb / 1024")" \
        "$mutool_s" "$(calc "$mutool_kb / 1024")" "$time_qpdf" "$memory_qpdf" "$time_mutool" "$memory_mutool")")
}

big="$manuals/base/source2e.pdf"            # 1221 pages
interface="$manuals/l3kernel/interface3.pdf" # 345 pages
memoir="$manuals/memoir/memman.pdf"          # 615 pages
merge_inputs=("$manuals/base/usrguide.pdf" "$manuals/base/clsguide.pdf" "$manuals/amsmath/amsldoc.pdf"
              "$manuals/babel/babel.pdf" "$interface")
inputs="${merge_inputs[*]}"
# Three producers: LuaTeX (324 pages), xdvipdfmx (119 pages) and Quartz (19 pages of slides)
producers="$texlive/luatex/base/luatex.pdf $manuals/unicode-math/unimath-symbols.pdf $texlive/dvipdfmx/tug2005.pdf"

echo "merge and split, $runs runs each, medians (kpdf: $("$kpdf" --version 2>/dev/null | head -1))"
task merge-manuals \
    "'$kpdf' merge $inputs -o $work/merge-manuals-ours.pdf" \
    "qpdf --empty --pages $inputs -- $work/merge-manuals-qpdf.pdf" \
    "mutool merge -o $work/merge-manuals-mutool.pdf $inputs"
task merge-producers \
    "'$kpdf' merge $producers -o $work/merge-producers-ours.pdf" \
    "qpdf --empty --pages $producers -- $work/merge-producers-qpdf.pdf" \
    "mutool merge -o $work/merge-producers-mutool.pdf $producers"
task split-interface3-100-200 \
    "'$kpdf' split $interface --pages 100-200 -o $work/split-interface3-100-200-ours.pdf" \
    "qpdf --empty --pages $interface 100-200 -- $work/split-interface3-100-200-qpdf.pdf" \
    "mutool merge -o $work/split-interface3-100-200-mutool.pdf $interface 100-200"
task split-memman-100-400 \
    "'$kpdf' split $memoir --pages 100-400 -o $work/split-memman-100-400-ours.pdf" \
    "qpdf --empty --pages $memoir 100-400 -- $work/split-memman-100-400-qpdf.pdf" \
    "mutool merge -o $work/split-memman-100-400-mutool.pdf $memoir 100-400"
task split-source2e-400-800 \
    "'$kpdf' split $big --pages 400-800 -o $work/split-source2e-400-800-ours.pdf" \
    "qpdf --empty --pages $big 400-800 -- $work/split-source2e-400-800-qpdf.pdf" \
    "mutool merge -o $work/split-source2e-400-800-mutool.pdf $big 400-800"
task merge-source2e-twice \
    "'$kpdf' merge $big $big -o $work/merge-source2e-twice-ours.pdf" \
    "qpdf --empty --pages $big $big -- $work/merge-source2e-twice-qpdf.pdf" \
    "mutool merge -o $work/merge-source2e-twice-mutool.pdf $big $big"

echo
echo "| Task | kpdf | qpdf | mutool merge | kpdf / qpdf time / memory | kpdf / mutool time / memory |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${summary[@]}"
