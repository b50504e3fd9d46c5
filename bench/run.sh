#!/bin/sh
# Builds the benchmarks, runs every suite and prints each figure as a ratio
# against its baseline from the same run, with its target and PASS or MISS.
#   bench/run.sh                       40 short repetitions of each, their lower
#                                      quartiles compared; repetitions of a suite's
#                                      benchmarks run in a random interleaving, so
#                                      that a change in the machine's load falls on
#                                      figure and baseline alike
#   bench/run.sh --benchmark_filter=X  extra flags go to every suite
set -eu
cd "$(dirname "$0")/.."
tools/ensure_packages.sh
cmake --preset default >/dev/null
cmake --build --preset default --target benchmarks >/dev/null
results=build/default/bench-results
rm -rf "$results"
mkdir -p "$results"
while IFS= read -r suite; do
    name=$(basename "$suite")
    echo "== $name" >&2
    "$suite" --benchmark_repetitions=40 --benchmark_min_time=0.02 \
        --benchmark_display_aggregates_only=true \
        --benchmark_enable_random_interleaving=true --benchmark_min_warmup_time=0.05 \
        --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" </dev/null >&2
done <build/default/bench/suites.txt
echo
python3 bench/ratios.py "$results"/*.json
