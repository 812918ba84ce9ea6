# Paired whole-process runs, sourced by the scripts of this folder. Each command of a comparison runs
# once per round, in turn, so that the load of the shared machine falls on all of them alike; the
# figures are medians over the rounds. Wall time is the shell's clock around GNU time (which tells
# CPU time and the peak resident set, but wall time in hundredths only).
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
            local start=$EPOCHREALTIME
            /usr/bin/time -f "%U %S %M" -o "$rounds_dir/t" bash -c "${!next}" > /dev/null 2>&1
            local end=$EPOCHREALTIME
            awk -v wall="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
                '{ printf "%.3f %.3f %.1f\n", wall, $1 + $2, $3 / 1024 }' "$rounds_dir/t" >> "$rounds_dir/$label"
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
