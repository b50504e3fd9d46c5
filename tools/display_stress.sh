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
# Two cores of the set this script may run on (the caller's taskset, a
# container's cpuset), the first two of it.
allowed=$(taskset -cp $$ | sed 's/.*: *//')
cores=$(echo "$allowed" | tr ',' '\n' | while IFS=- read -r first last; do
    seq "$first" "${last:-$first}"
done | head -n 2 | tr '\n' ' ')
set -- $cores
if [ $# -lt 2 ]; then
    echo "display_stress: needs two cores and may run on $allowed only; give it two (taskset -c A,B)" >&2
    exit 2
fi
pair="$1,$2"
busy=""
cleanup() { [ -z "$busy" ] || kill $busy 2>/dev/null || true; }
trap cleanup EXIT INT TERM
for core in $1 $2; do
    taskset -c "$core" sh -c 'while :; do :; done' &
    busy="$busy $!"
done
count=$(ctest --test-dir "build/$preset" -N -R "$suites" | sed -n 's/^Total Tests: //p')
[ "${count:-0}" -gt 0 ] || { echo "display_stress: no display tests found" >&2; exit 1; }
echo "display_stress: $count tests, $rounds rounds on cores $1 and $2 beside two busy loops"
taskset -c "$pair" ctest --test-dir "build/$preset" -R "$suites" -j2 --repeat until-fail:"$rounds" \
    --output-on-failure
