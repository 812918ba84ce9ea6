# Paired whole-process runs, sourced by the scripts of this folder. Each command of a comparison runs
# once per round, in turn, so that the load of the shared machine falls on all of them alike; the
# figures are medians over the rounds.
#   run_rounds RUNS LABEL "COMMAND" LABEL "COMMAND" ...   (commands are run by bash -c)
#   wall LABEL | cpu LABEL | peak LABEL                    medians: seconds, CPU seconds, peak MB
#   ratio A B                                              A / B to two places
rounds_dir="$(mktemp -d)"
trap 'rm -rf "$rounds_dir"' EXIT

run_rounds() {
    local runs=$1 round i
    shift
    for ((i = 1; i < $#; i += 2)); do : > "$rounds_dir/${!i}"; done
    for ((round = 0; round < runs; ++round)); do
        for ((i = 1; i < $#; i += 2)); do
            local label=${!i} next=$((i + 1))
            /usr/bin/time -f "%e %U %S %M" -o "$rounds_dir/t" bash -c "${!next}" > /dev/null 2>&1
            awk '{ printf "%.3f %.3f %.1f\n", $1, $2 + $3, $4 / 1024 }' "$rounds_dir/t" >> "$rounds_dir/$label"
        done
    done
}

median_column() {
    sort -g -k"$2" "$rounds_dir/$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}
wall() { median_column "$1" 1; }
cpu() { median_column "$1" 2; }
peak() { median_column "$1" 3; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
