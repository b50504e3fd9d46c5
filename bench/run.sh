#!/bin/sh
# Builds the benchmarks, runs every suite three times (or --runs N) and prints
# each figure as a ratio against its baseline from the same run, the lowest
# and highest over the runs, with its target and PASS or MISS (PASS only when
# every run passes).
#   bench/run.sh                       40 short repetitions of each, their lower
#                                      quartiles compared; repetitions of a suite's
#                                      benchmarks run in a random interleaving, so
#                                      that a change in the machine's load falls on
#                                      figure and baseline alike
#   bench/run.sh --runs 5              five whole runs
#   bench/run.sh --benchmark_filter=X  other flags go to every suite
set -eu
cd "$(dirname "$0")/.."
runs=3
if [ "${1:-}" = "--runs" ]; then
    runs=$2
    shift 2
fi
tools/ensure_packages.sh
cmake --preset default >/dev/null
cmake --build --preset default --target benchmarks >/dev/null
results=build/default/bench-results
rm -rf "$results"
run=1
while [ "$run" -le "$runs" ]; do
    mkdir -p "$results/run-$run"
    while IFS= read -r suite; do
        name=$(basename "$suite")
        echo "== run $run of $runs: $name" >&2
        "$suite" --benchmark_repetitions=40 --benchmark_min_time=0.02 \
            --benchmark_display_aggregates_only=true \
            --benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=0.05 \
            --benchmark_out="$results/run-$run/$name.json" --benchmark_out_format=json "$@" \
            </dev/null >&2
    done <build/default/bench/suites.txt
    run=$((run + 1))
done
echo
python3 bench/ratios.py "$results"/run-*/
