#!/bin/sh
# The suites that run on a real X server (an Xvfb of their own per test), ten
# times in a row on two cores kept busy by two other processes: a test that
# races under load fails here rather than once in a while for a user.
#   tools/display_stress.sh [PRESET] [ROUNDS]
set -eu
cd "$(dirname "$0")/.."
preset=${1:-default}
rounds=${2:-10}
suites='^((Desktop|Mirror|Keys|Managed|Unmanaged|Drag|Picks|Modes/Picks|WithAndWithoutManager/Drag|WithAndWithoutManager/Session|Gestures/OnSdl|OnSdlResized|Drivers/Refused|Viewer|CommandLineInteractive|SampleFigures|Win16Flip|Win16Magnify|Win16Sdl)\.|Win16[A-Za-z]+\.OnTheXServer)'
busy=""
cleanup() { [ -z "$busy" ] || kill $busy 2>/dev/null || true; }
trap cleanup EXIT INT TERM
for core in 0 1; do
    taskset -c "$core" sh -c 'while :; do :; done' &
    busy="$busy $!"
done
count=$(ctest --test-dir "build/$preset" -N -R "$suites" | sed -n 's/^Total Tests: //p')
[ "${count:-0}" -gt 0 ] || { echo "display_stress: no display tests found" >&2; exit 1; }
echo "display_stress: $count tests, $rounds rounds on cores 0 and 1 beside two busy loops"
taskset -c 0,1 ctest --test-dir "build/$preset" -R "$suites" -j2 --repeat until-fail:"$rounds" \
    --output-on-failure
