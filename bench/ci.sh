#!/bin/sh
# CI: builds the benchmarks and runs each suite once with a minimal time, so
# that none of them rots.  Fails only when a suite fails to build or crashes;
# the figures are printed for reading and never judged here.
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target benchmarks
results=build/default/bench-ci
rm -rf "$results"
mkdir -p "$results"
while IFS= read -r suite; do
    name=$(basename "$suite")
    echo "== $name"
    "$suite" --benchmark_min_time=0.01 \
        --benchmark_out="$results/$name.json" --benchmark_out_format=json </dev/null
done <build/default/bench/suites.txt
python3 bench/ratios.py "$results"
