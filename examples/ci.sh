#!/bin/sh
# CI for the demo host, after the test suites: the scripted session under
# Valgrind's memcheck (any error or leak fails), then the live viewer under
# Xvfb, driven by xdotool: the pointer path must reach the hook, and a
# screenshot of the X display must show the virtual desktop.
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target demo_host >/dev/null
bin=build/default/bin/demo_host
work=$(mktemp -d)
xvfb_pid=""
viewer_pid=""
cleanup() {
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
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

echo "== demo_host --interactive under Xvfb"
display=99
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.txt" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
tries=0
until xdotool getmouselocation >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && fail "Xvfb did not start"
    sleep 0.1
done

SDL_VIDEODRIVER=x11 "$bin" --interactive --record "$work/recorded.csv" --out "$work/viewer" \
    >"$work/viewer.txt" 2>&1 &
viewer_pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Odometer' | head -n 1) ||
    fail "the viewer window did not appear"
sleep 0.5

# A zigzag across the free part of the virtual desktop, in window coordinates.
x=450
y=360
xdotool mousemove --window "$wid" "$x" "$y"
i=0
while [ "$i" -lt 12 ]; do
    x=$((x + 25))
    if [ $((i % 2)) -eq 0 ]; then y=$((y + 40)); else y=$((y - 40)); fi
    xdotool mousemove --window "$wid" "$x" "$y"
    sleep 0.05
    i=$((i + 1))
done
sleep 1

eval "$(xdotool getwindowgeometry --shell "$wid")"
import -display ":$display" -window root "$work/display.png"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key Escape
tries=0
while kill -0 "$viewer_pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && fail "the viewer did not quit on Escape"
    sleep 0.1
done
wait "$viewer_pid" || fail "the viewer failed"
viewer_pid=""

moves=$(grep -c ',Move,' "$work/recorded.csv" || true)
[ "$moves" -ge 12 ] || fail "only $moves moves recorded"
reports=$(sed -n 's/^viewer: \([0-9]*\) step reports.*/\1/p' "$work/viewer.txt")
[ "${reports:-0}" -ge 10 ] || fail "the pointer path did not reach the hook (${reports:-no} step reports)"
echo "viewer: $moves moves recorded, $reports step reports"

# The recorded session replays to the same step reports.
"$bin" --replay "$work/recorded.csv" --json >"$work/replay.txt" 2>&1 || fail "the replay failed"
replayed=$(tail -n 1 "$work/replay.txt" | sed -n 's/.*"step_reports":\([0-9]*\).*/\1/p')
[ "$replayed" = "$reports" ] || fail "the recording replays to ${replayed:-no} step reports, not $reports"
echo "replay of the recording: $replayed step reports"

# The window's part of the X display must be the desktop the viewer showed last.
differ=$(compare -metric AE "$work/display.png[${WIDTH}x${HEIGHT}+${X}+${Y}]" \
    "$work/viewer/viewer.png" null: 2>&1 || true)
case "$differ" in
0 | 0\ *) echo "X display shows the virtual desktop (${WIDTH}x${HEIGHT} at $X,$Y)" ;;
*) fail "the X display differs from the virtual desktop in $differ pixels" ;;
esac
