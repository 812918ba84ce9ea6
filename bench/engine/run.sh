#!/usr/bin/env bash
# Pages per second and peak memory of the writer, to a file and to memory.
#   bench/engine/run.sh BUILD_DIR
set -euo pipefail
bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh" bench
bench="${1:?build folder}/bin/bench_writer"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for target in file memory; do
    "$bench" "$target" 1000 0 "$out/blank-1k.pdf"
    "$bench" "$target" 10000 0 "$out/blank-10k.pdf"
    "$bench" "$target" 1000 102400 "$out/content-1k.pdf"
done
"$bench" file 10000 102400 "$out/content-10k.pdf"
