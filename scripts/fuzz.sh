#!/usr/bin/env bash
# Usage: scripts/fuzz.sh SECONDS [TARGET...]
# Builds the libFuzzer harnesses with clang and the sanitizers in build/fuzz, then runs every fuzz_*
# target (or the ones named) for SECONDS each, several at once, and prints a summary per target.
# Each target works on its own corpus, build/fuzz/corpus/<name>, which starts as a copy of
# fuzz/seeds/<name> and keeps what earlier runs found; fuzz/seeds is never written. Crash, leak,
# timeout and out-of-memory inputs land in build/fuzz/crashes/<name>; replay one with
# build/fuzz/bin/fuzz_<name> FILE. Environment: KPDF_FUZZ_JOBS, the number of targets run at once
# and of build jobs (default: half the cores).
set -euo pipefail

usage() {
    echo "usage: $0 SECONDS [TARGET...]" >&2
    exit 2
}
[[ $# -ge 1 && $1 =~ ^[1-9][0-9]*$ ]] || usage
seconds=$1
shift

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" build fuzz
build="$root/build/fuzz"
cores="$(nproc)"
jobs="${KPDF_FUZZ_JOBS:-$((cores / 2))}"
((jobs >= 1)) || jobs=1

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKPDF_LIBFUZZER=ON \
    -DKPDF_SANITIZE=ON -DKPDF_BUILD_TESTS=OFF -DKPDF_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 || {
    tail -40 "$build/configure.log" >&2
    exit 1
}
if [[ $# -gt 0 ]]; then
    targets=("$@")
else
    mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p' | sort)
fi
[[ ${#targets[@]} -gt 0 ]] || {
    echo "no fuzz_* targets found" >&2
    exit 1
}
echo "building ${#targets[@]} targets with $jobs jobs"
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >"$build/build.log" 2>&1 || {
    tail -40 "$build/build.log" >&2
    exit 1
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# One run: a corpus seeded from fuzz/seeds, a working folder of its own (anything a harness writes by a
# relative name stays there) and a crash folder. The exit status is libFuzzer's.
run_target() {
    local target=$1 name=${1#fuzz_}
    local corpus="$build/corpus/$name" crashes="$build/crashes/$name" scratch="$build/scratch/$name"
    mkdir -p "$corpus" "$crashes" "$scratch" "$build/logs"
    if [[ -d $root/fuzz/seeds/$name ]]; then
        cp -rn "$root/fuzz/seeds/$name/." "$corpus/"
    fi
    (cd "$scratch" && exec "$build/bin/$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus") >"$build/logs/$name.log" 2>&1
}

# What libFuzzer leaves for an input that failed (slow-unit files are only reports, not failures).
count_failures() {
    [[ -d $build/crashes/$1 ]] || {
        echo 0
        return
    }
    find "$build/crashes/$1" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) |
        wc -l
}

started=$(date +%s)
declare -A before
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    before[$name]=$(count_failures "$name")
done
echo "running each target for $seconds s, $jobs at a time"
running=0
for target in "${targets[@]}"; do
    if ((running >= jobs)); then
        wait -n || true
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
wait || true

printf '\n%-24s %12s %8s  %s\n' target runs crashes "crash files"
failed=0
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    log="$build/logs/$name.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    after=$(count_failures "$name")
    found=$((after - ${before[$name]}))
    where="-"
    if ((found > 0)); then
        where="$build/crashes/$name/"
        failed=1
    elif [[ -z $runs ]]; then
        where="did not finish, see $log"
        failed=1
    fi
    printf '%-24s %12s %8s  %s\n' "$name" "${runs:--}" "$found" "$where"
done
echo "logs in $build/logs/, corpora in $build/corpus/; $(($(date +%s) - started)) s"
exit $failed
