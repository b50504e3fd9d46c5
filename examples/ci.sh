#!/bin/sh
# CI for the demo host, after the test suites: the scripted session under
# Valgrind's memcheck (any error or leak fails).  The interactive mode on a
# real display is tested in the suites (display_tests, Viewer in demo_tests),
# each under an Xvfb of its own and waiting on events.
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target demo_host >/dev/null
bin=build/default/bin/demo_host
work=$(mktemp -d)
cleanup() {
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "examples/ci.sh: $*" >&2
    for f in "$work"/*.txt; do [ -f "$f" ] && { echo "--- $f"; tail -40 "$f"; }; done >&2
    exit 1
}

echo "== demo_host under valgrind memcheck"
valgrind --leak-check=full --errors-for-leak-kinds=definite,indirect --error-exitcode=1 -q \
    "$bin" --out "$work/shots" >"$work/memcheck.txt" 2>&1 || fail "memcheck reported errors"
grep -q "WM_USER+299 end of group drag" "$work/memcheck.txt" || fail "the scenario did not run"
ls "$work/shots"/*.png >/dev/null 2>&1 || fail "no screenshots"
echo "memcheck: no errors, no leaks"
