#!/bin/sh
# Builds the fuzz targets (preset fuzz) and runs each for a bounded time from
# its committed seed corpus.  Fails on any crash, sanitizer report, leak, hang
# (-timeout) or broken invariant; what the fuzzer found is kept in
# build/fuzz/findings/<target>/ and its log printed.
#   FUZZ_SECONDS=60  seconds per target
set -eu
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for seeds in fuzz/corpus/*/; do
    target=$(basename "$seeds")
    exe=build/fuzz/bin/fuzz_$target
    work=build/fuzz/findings/$target
    rm -rf "$work"
    mkdir -p "$work/corpus"
    # New inputs go to a scratch corpus; the committed seeds stay as they are.
    if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$work/log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
        echo "fuzz_$target: ${runs:-?} inputs in ${seconds} s, nothing found"
    else
        status=1
        echo "fuzz_$target FAILED; the end of its log:"
        tail -n 60 "$work/log"
        ls "$work" | grep -v -e '^corpus$' -e '^log$' | sed 's/^/  artifact: /' || true
    fi
done
exit $status
