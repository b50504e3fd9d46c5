#!/usr/bin/env python3
"""Reads Google Benchmark JSON files and prints each figure as a ratio against
its baseline measured in the same run, with its target and PASS or MISS.

    python3 bench/ratios.py build/default/bench-results/run-*/
    python3 bench/ratios.py --markdown build/default/bench-results/run-*/
    python3 bench/ratios.py build/default/bench-ci/*.json

The files of one directory are one run of the suites (a directory given names
its *.json).  Each figure's ratio is taken within each run, figure against
baseline from that same run, and the table shows the lowest and highest ratio
over the runs and the range of the times; a figure is PASS only when every run
measured it and passed.  --markdown prints the rows in the table format of
docs/performance.md.  Where a figure misses and something bounds it, the
measurement of that bound (the same bytes through the limiting resource) is
printed beside it.

Times are per iteration: the lower quartile of the repetitions when they were
run (the rest of the machine can only make a repetition slower, and the suites
interleave their repetitions, so figure and baseline get the same chances at
its quiet moments; a quartile rather than the fastest, so that no single lucky
repetition decides a figure), or the median when only aggregates were kept.
A figure whose benchmark or baseline is missing or skipped in any repetition
prints n/a.  The exit status is 0 whatever the figures say: absolute times on a
shared machine are noise, and a figure is something to read, never a reason for
a build to fail.
"""
import json
import os
import sys

SIZES = ["16/h:16", "64/h:64", "256/h:256", "1024/h:768"]


def blit(name, size):
    return f"BM_{name}/w:{size}"


# What the hook adds to a move, and the floor under it: a hook of the suite's
# own, called for each move, that only sends the step report (for long steps,
# after the atan and sin of the step).
HOOK_ADDS = ("minus", "BM_MoveThroughLoopHooked", "BM_MoveThroughLoopPlain", 1)
HOOK_ADDS_LONG = ("minus", "BM_MoveThroughLoopHookedLongSteps", "BM_MoveThroughLoopPlain", 1)
HOOK_FLOOR = ("minus", "BM_MoveThroughLoopFloorHook", "BM_MoveThroughLoopPlain", 1)
HOOK_FLOOR_LONG = ("minus", "BM_MoveThroughLoopFloorHookLongSteps", "BM_MoveThroughLoopPlain", 1)

# Each figure: (number, label, kind, measured, baseline, target[, unit of its times]).
#   slower:  measured time / baseline time, at most target
#   faster:  baseline time / measured time (throughput ratio), at least target
#   flat:    measured per-unit cost / baseline per-unit cost, within target either way
# A measured or baseline entry is a benchmark name, ("minus", a, b, units):
# (time of a - time of b) / units, the cost that a adds over b per unit, or
# ("budget", ns): a fixed time, for a target given as one.
FIGURES = [
    ("1", "what the hook adds per move vs hook call+SendMessage", "slower",
     HOOK_ADDS, HOOK_FLOOR, 1.3),
    # The hook keeps the lengths of short steps: atan and sin on none of them.
    ("2", "what the hook adds per message vs its kept lengths", "slower",
     HOOK_ADDS, "BM_StepLengthsKept", 3.0),
    ("2", "bound: the floor alone vs the same", "slower",
     HOOK_FLOOR, "BM_StepLengthsKept", 3.0),
    # Long steps pay atan and sin each time.
    ("1", "the same, steps too long to be kept, floor +atan+sin", "slower",
     HOOK_ADDS_LONG, HOOK_FLOOR_LONG, 1.3),
    ("2", "the same, steps too long to be kept, vs atan+sin", "slower",
     HOOK_ADDS_LONG, "BM_AtanSinPair", 3.0),
    ("2", "bound: the floor +atan+sin alone vs the same", "slower",
     HOOK_FLOOR_LONG, "BM_AtanSinPair", 3.0),
]
# What bounds a figure that misses: (what it is, its entry), printed beside the
# row.  The blits on both sides work on the same pixels; large blocks are bound
# by the memory's bandwidth, measured as glibc's memcpy of the same rows, and
# the smallest by the call's own fixed cost, measured as the same call on a
# 1x1 block.
BOUNDS = {}
for size in SIZES:
    label = size.replace("/h:", "x")
    FIGURES.append(("3", f"SRCCOPY {label} vs pixman_blt", "faster",
                    blit("BitBltSrcCopy", size), blit("PixmanBlt", size), 1.0))
    BOUNDS[("3", f"SRCCOPY {label} vs pixman_blt")] = [
        ("memcpy of the same rows", blit("MemcpyRows", size)),
        ("SRCCOPY of 1x1", blit("BitBltSrcCopy", "1/h:1"))]
for size in SIZES:
    label = size.replace("/h:", "x")
    FIGURES.append(("4", f"DSTINVERT {label} vs memcpy rows", "faster",
                    blit("BitBltDstInvert", size), blit("MemcpyRows", size), 0.8))
    BOUNDS[("4", f"DSTINVERT {label} vs memcpy rows")] = [
        ("DSTINVERT of 1x1", blit("BitBltDstInvert", "1/h:1"))]
for n in [10, 100, 1000, 10000]:
    FIGURES.append(("5", f"press hit test, {n} buttons, per record vs 100", "flat",
                    ("minus", f"BM_PressHitTest/buttons:{n}", "BM_PressHitTest/buttons:0", n),
                    ("minus", "BM_PressHitTest/buttons:100", "BM_PressHitTest/buttons:0", 100),
                    1.2))
FIGURES.append(("6", "GlobalLock+GlobalUnlock vs two calls of GlobalFlags on a live handle", "slower",
                "BM_GlobalLockUnlock", "BM_TwoGlobalFlagsCalls", 1.2))
for n in [1, 10, 100]:
    FIGURES.append(("7", f"group drag move, {n} window{'s' if n > 1 else ''}, per window vs 10", "flat",
                    ("minus", f"BM_GroupDragMove/windows:{n}", "BM_GroupDragMove/windows:0", n),
                    ("minus", "BM_GroupDragMove/windows:10", "BM_GroupDragMove/windows:0", 10),
                    1.2))
FIGURES.append(("8", "injected mouse event retrieved vs SDL2 push and peep, no pump", "faster",
                "BM_InjectedMoveRetrieved", "BM_SdlPushPeep", 2.0))
# On a real display (Xvfb), the sdl driver against what the X server itself costs.
IDLE = "/iterations:1/repeats:1/manual_time"
FIGURES += [
    ("9", "present after one button's repaint vs shm put+sync", "slower",
     "BM_PresentButtonRepaint", "BM_ShmPutButton", 2.0),
    ("9", "present of the whole 1024x768 desktop vs shm put+sync", "slower",
     "BM_PresentWholeDesktop", "BM_ShmPutDesktop", 2.0),
    ("10", "one button's present vs the whole desktop's", "slower",
     "BM_PresentButtonRepaint", "BM_PresentWholeDesktop", 0.2),
    # Its "time" is wakeups a second over 5 s of idleness; 0 is the best there is.
    ("11", "idle host's wakeups a second vs one a second", "slower",
     "BM_IdleHostWakeupsPerSecond" + IDLE, "BM_OneWakeupASecond" + IDLE, 1.0),
    ("12", "XTest move to the host's WM_MOUSEMOVE vs to bare SDL2", "slower",
     "BM_XTestMoveToHost", "BM_XTestMoveToBareSdl", 1.5),
]
# The real X desktop (the x11 driver), against bare listeners asking the server the same.
FIGURES += [
    ("13", "XTest move to the step report vs a bare RECORD listener", "slower",
     "BM_DesktopMoveToStepReport/iterations:2000", "BM_BareRecordListener/iterations:2000", 1.5),
    ("14", "another client's window change mirrored vs a bare listener", "slower",
     "BM_MirrorChangeApplied/iterations:1000/manual_time",
     "BM_BareStructureListener/iterations:1000/manual_time", 2.0),
    ("15", "idle desktop mode's wakeups a second vs one a second", "slower",
     "BM_IdleDesktopWakeupsPerSecond" + IDLE, "BM_OneWakeupASecond" + IDLE, 1.0),
]
# The real X desktop at scale: another client's 10,000 windows against none, in
# the same run; the host's start among them against the times it must keep to.
CROWD = "/windows:"
START = "/iterations:1/repeats:5/manual_time"
FIGURES += [
    ("17", "XTest move to the step report, 10,000 other windows vs none", "slower",
     "BM_CrowdMoveToStepReport" + CROWD + "10000", "BM_CrowdMoveToStepReport" + CROWD + "0", 2.0),
    ("18", "an empty PeekMessage, 10,000 other windows vs none", "slower",
     "BM_CrowdEmptyPoll" + CROWD + "10000", "BM_CrowdEmptyPoll" + CROWD + "0", 1.5),
    ("19", "another client's window moved until mirrored, 10,000 vs none", "slower",
     "BM_CrowdMirroredMove" + CROWD + "10000/manual_time",
     "BM_CrowdMirroredMove" + CROWD + "0/manual_time", 2.0),
    # The server's own work for a pointer over 10,000 windows, or for moving one
    # among them, is in both sides of 17 and 19: the same against a bare client.
    ("17", "the same at 10,000 vs a bare RECORD listener at 10,000", "slower",
     "BM_CrowdMoveToStepReport" + CROWD + "10000",
     "BM_CrowdBareRecordListener" + CROWD + "10000", 1.5),
    ("19", "the same at 10,000 vs a bare structure listener at 10,000", "slower",
     "BM_CrowdMirroredMove" + CROWD + "10000/manual_time",
     "BM_CrowdBareMoveWatcher" + CROWD + "10000/manual_time", 2.0),
    # Its "time" is the longest round trip of another client while the host started.
    ("20", "another client's longest wait, host starting among 10,000, vs 20 ms", "slower",
     "BM_CrowdDemoStart/ready:0" + START, "BM_TwentyMilliseconds" + IDLE, 1.0, "ms"),
    ("21", "the host's start to ready among 10,000 windows vs 1.5 s", "slower",
     "BM_CrowdDemoStart/ready:1" + START, "BM_OneAndAHalfSeconds" + IDLE, 1.0, "ms"),
]
# A desktop of 10,000 other applications' windows, as the probe driver reports
# them, against none; the hit test's target is a time, a tenth of a step report.
HIT_TEST_BUDGET = ("budget", 6000.0)
FIGURES += [
    ("22", "empty PeekMessage, 10,000 other windows vs none", "slower",
     "BM_EmptyPoll/windows:10000", "BM_EmptyPoll/windows:0", 1.5),
    ("23", "hit-tested move over 10,000 other windows vs 6 us", "slower",
     "BM_HitTestedMove/windows:10000", HIT_TEST_BUDGET, 1.0),
    ("23", "the same, right after one of them moved", "slower",
     "BM_HitTestedMoveAfterChange/windows:10000", HIT_TEST_BUDGET, 1.0),
]
# Timers on x11: a 1 ms timer's WM_TIMER within 2 ms of its time, and an idle
# host with a one-second timer waking for it and for nothing else.
FIGURES += [
    ("24", "SetTimer of 1 ms to its WM_TIMER on x11 vs 1 ms + 2 ms", "slower",
     "BM_OneMsTimerToWmTimer/iterations:500/manual_time", ("budget", 3e6), 1.0),
    ("24", "the same vs a bare 1 ms poll on an X connection", "slower",
     "BM_OneMsTimerToWmTimer/iterations:500/manual_time",
     "BM_BarePollOneMs/iterations:500/manual_time", 3.0),
    ("25", "idle host with a 1 s timer, wakeups a second vs one a second", "slower",
     "BM_IdleTimerHostWakeupsPerSecond" + IDLE, "BM_OneWakeup" + IDLE, 1.0),
    ("25", "the same, wakeups per WM_TIMER vs one", "slower",
     "BM_IdleTimerHostWakeupsPerTimer" + IDLE, "BM_OneWakeup" + IDLE, 1.0),
]
# A key typed into the host's window on x11, against a bare Xlib window.
FIGURES.append(("26", "XTest key to the host's WM_CHAR (and release to WM_KEYUP) vs bare Xlib",
                "slower", "BM_XTestKeyToHostChar", "BM_XTestKeyToBareLookupString", 1.5))
# What a host draws with, on a 1024x768 window, against the plain loop or pixman.
FIGURES.append(("27", "LineTo at every slope vs a bare Bresenham loop", "slower",
                "BM_LineToEverySlope", "BM_BareBresenham", 1.5))
for size in SIZES:
    label = size.replace("/h:", "x")
    FIGURES.append(("28", f"Rectangle {label} vs pixman_fill", "slower",
                    blit("Rectangle", size), blit("PixmanFill", size), 1.2))
for size in SIZES:
    label = size.replace("/h:", "x")
    FIGURES.append(("28", f"FillRect {label} vs pixman_fill", "slower",
                    blit("FillRect", size), blit("PixmanFill", size), 1.2))
FIGURES.append(("29", "Ellipse 256x256 vs pixman_fill of its spans", "slower",
                "BM_Ellipse256", "BM_PixmanFillEllipseSpans", 2.0))
# The owner check at every entry and the trace branch, off, against a build without them.
FIGURES.append(("16", "SendMessage vs a build without entry checks or trace", "slower",
                "BM_EntrySendMessage", "BM_BareSendMessage", 1.35))
FIGURES.append(("16", "PostMessage+PeekMessage+DispatchMessage, the same", "slower",
                "BM_EntryPostPeekDispatch", "BM_BarePostPeekDispatch", 1.15))
FIGURES.append(("16", "GlobalLock+GlobalUnlock, the same", "slower",
                "BM_EntryLockUnlock", "BM_BareLockUnlock", 1.15))
# Stretching and monochrome blits against pixman; the screen's read on x11 against XGetImage.
FIGURES += [
    ("30", "StretchBlt 256x256 to 512x512 vs pixman nearest scale", "slower",
     "BM_StretchBltDouble", "BM_PixmanScaleDouble", 1.5),
    ("30", "StretchBlt 512x512 to 256x256 vs pixman nearest scale", "slower",
     "BM_StretchBltHalve", "BM_PixmanScaleHalve", 1.5),
    ("31", "monochrome-to-colour BitBlt 256x256 vs pixman fill+a1 composite", "slower",
     "BM_BitBltMonoToColour", "BM_PixmanMonoToColour", 1.5),
    ("32", "256x256 read of the screen on x11 vs a bare XGetImage", "slower",
     "BM_ScreenRead256", "BM_BareXGetImage256", 1.5),
]
# The replay's plots drawn as the rows stream, against Cairo stroking the path from memory.
FIGURES += [
    ("33", "--plot's path, short steps, vs Cairo from memory", "faster",
     "plot/path_short_steps/iterations:5", "cairo_path/short_steps", 1.0),
    ("33", "--plot's path, jumps across the desktop, vs Cairo from memory", "faster",
     "plot/path_jumps/iterations:5", "cairo_path/jumps", 1.0),
    ("34", "--plot and --heatmap, short steps, vs Cairo's path alone", "faster",
     "plot/both_short_steps/iterations:5", "cairo_path/short_steps", 1.0),
    ("34", "--plot and --heatmap, jumps, vs Cairo's path alone", "faster",
     "plot/both_jumps/iterations:5", "cairo_path/jumps", 1.0),
]

BOUNDS[("9", "present of the whole 1024x768 desktop vs shm put+sync")] = [
    ("the same pixels filled into the image, put and synced", "BM_ShmFillPutDesktop")]
BOUNDS[("8", "injected mouse event retrieved vs SDL2 push and peep, no pump")] = [
    ("SDL2 push and poll, with its pump", "BM_SdlPushPoll")]
# An idle host's wakeups beyond one a WM_TIMER are the machine's preemptions:
# its own sleeps in the same span, preemptions left out, and a bare program
# asleep in poll for the same period, counted the same way.
BOUNDS[("25", "the same, wakeups per WM_TIMER vs one")] = [
    ("its sleeps in the same span, its preemptions left out",
     "BM_IdleTimerHostSleepsPerTimer" + IDLE),
    ("a bare poll of the same period on an X connection, counted the same way",
     "BM_BareTimerWakeupsPerTimer" + IDLE)]

# The floors, and the parts of figure 1's floor measured alone, printed under
# the table so that a figure can be traced.
FLOORS = [
    ("1  floor: hook call + SendMessage, per move", HOOK_FLOOR),
    ("1  floor: hook call + SendMessage + atan+sin, per move", HOOK_FLOOR_LONG),
    ("1  alone: an empty hook, per move",
     ("minus", "BM_MoveThroughLoopEmptyHook", "BM_MoveThroughLoopPlain", 1)),
    ("1  alone: SendMessage of a step report", "BM_SendStepReport"),
    ("1  alone: atan+sin pair on the long steps", "BM_AtanSinPair"),
    ("6  floor: two calls of GlobalFlags on a live handle", "BM_TwoGlobalFlagsCalls"),
]

INFO = ["BM_HookCallDirect"]

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(paths):
    """Benchmark name -> nanoseconds per item (an iteration, or one item of a burst)."""
    medians = {}
    runs = {}
    failed = set()
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            print(f"cannot read {path}: {e}", file=sys.stderr)
            continue
        for b in data.get("benchmarks", []):
            name = b.get("run_name", b["name"])
            # One repetition whose work went missing voids the benchmark.
            if b.get("error_occurred"):
                failed.add(name)
                continue
            ns = b["real_time"] * UNIT_NS.get(b.get("time_unit", "ns"), 1.0)
            # A suite that handles a burst of items per iteration says how many.
            ns /= b.get("burst", 1) or 1
            if b.get("aggregate_name") == "median":
                medians[name] = ns
            elif b.get("run_type", "iteration") == "iteration":
                runs.setdefault(name, []).append(ns)
    times = {name: sorted(values)[(len(values) - 1) // 4] for name, values in runs.items()}
    times.update((name, ns) for name, ns in medians.items() if name not in times)
    return {name: ns for name, ns in times.items() if name not in failed}


def group_runs(args):
    """The files of each run: a directory's *.json, or files grouped by their directory."""
    runs = {}
    for arg in args:
        if os.path.isdir(arg):
            files = sorted(os.path.join(arg, n) for n in os.listdir(arg) if n.endswith(".json"))
            runs.setdefault(os.path.normpath(arg), []).extend(files)
        else:
            runs.setdefault(os.path.dirname(os.path.normpath(arg)), []).append(arg)
    return [files for _, files in sorted(runs.items())]


def names(entry):
    """The benchmark names that an entry reads."""
    if isinstance(entry, str):
        return {entry}
    return set() if entry[0] == "budget" else {entry[1], entry[2]}


def value(times, entry):
    if isinstance(entry, str):
        return times.get(entry)
    if entry[0] == "budget":
        return entry[1]
    _, a, b, units = entry
    if a not in times or b not in times:
        return None
    return (times[a] - times[b]) / units


def judge(kind, m, b, target):
    """(ratio, passed, the target as written) of one run."""
    if kind == "slower":
        return m / b, m / b <= target, f"<= {target:g}x"
    if kind == "faster":
        return b / m, b / m >= target, f">= {target:g}x"
    return m / b, 1 / target <= m / b <= target, f"within {target:g}x"


def span(values, fmt):
    lo, hi = min(values), max(values)
    return fmt(lo) if fmt(lo) == fmt(hi) else f"{fmt(lo)}–{fmt(hi)}"


def number(v):
    return f"{v:.3g}" if v < 100 else f"{v:.0f}"


def main(args):
    markdown = "--markdown" in args
    runs = [load(files) for files in group_runs([a for a in args if a != "--markdown"])]
    if not runs:
        print("no results given", file=sys.stderr)
        return 0
    rows = []
    passed = missed = absent = 0
    for number_, label, kind, measured, baseline, target, *unit in FIGURES:
        unit = unit[0] if unit else "ns"
        scale = UNIT_NS[unit]
        seen = []  # (ratio, passed, measured, baseline) of each run that measured it
        goal = judge(kind, 1.0, 1.0, target)[2]
        for times in runs:
            m, b = value(times, measured), value(times, baseline)
            if m is None or b is None or m < 0 or b <= 0:
                continue
            ratio, ok, goal = judge(kind, m, b, target)
            seen.append((ratio, ok, m / scale, b / scale))
        if not seen:
            rows.append((number_, label, "n/a", goal, "n/a", "not measured"))
            absent += 1
            continue
        ok = len(seen) == len(runs) and all(s[1] for s in seen)
        passed += ok
        missed += not ok
        note = (f"{span([s[2] for s in seen], number)} {unit} vs "
                f"{span([s[3] for s in seen], number)} {unit}")
        if len(seen) < len(runs):
            note += f" (measured in {len(seen)} of {len(runs)} runs)"
        if not ok:
            for what, entry in BOUNDS.get((number_, label), []):
                values = [value(t, entry) for t in runs]
                values = [v / scale for v in values if v is not None]
                if values:
                    note += f"; bound: {what}, {span(values, number)} {unit}"
        rows.append((number_, label, span([s[0] for s in seen], lambda r: f"{r:.2f}x"), goal,
                     "PASS" if ok else "MISS", note))
    if markdown:
        print("| # | Figure | Ratio | Target | Result | Figure vs baseline, per item |")
        print("|---|---|---|---|---|---|")
        for number_, label, ratio, goal, result, note in rows:
            print(f"| {number_} | {label} | {ratio} | {goal} | {result} | {note} |")
        print(f"\n{len(runs)} run{'s' if len(runs) != 1 else ''}: {passed} PASS, {missed} MISS, "
              f"{absent} not measured")
        return 0
    width = max(len(r[1]) for r in rows)
    print(f"{len(runs)} run{'s' if len(runs) != 1 else ''}; ratios and times: lowest–highest over them")
    print(f"{'#':<2} {'figure':<{width}} {'ratio':>12} {'target':>12}  result  times")
    for number_, label, ratio, goal, result, note in rows:
        print(f"{number_:<2} {label:<{width}} {ratio:>12} {goal:>12}  {result:<6}  {note}")
    print("\nfloors (ns per item):")
    for label, entry in FLOORS:
        values = [v for v in (value(t, entry) for t in runs) if v is not None]
        print(f"   {label:<{width}} {span(values, lambda v: f'{v:.2f}') if values else 'n/a':>16}")
    bounds = {n for bs in BOUNDS.values() for _, e in bs for n in names(e)}
    known = set().union(*(names(e) for f in FIGURES for e in (f[3], f[4])),
                        *(names(e) for _, e in FLOORS), bounds)
    everything = set().union(*(set(t) for t in runs))
    extra = [n for n in INFO if n in everything]
    extra += sorted(n for n in everything if n not in known and n not in INFO)
    if extra:
        print("\nother figures (ns per item):")
        for n in extra:
            values = [t[n] for t in runs if n in t]
            print(f"   {n:<{width}} {span(values, lambda v: f'{v:.2f}'):>16}")
    print(f"\nfigures: {passed} PASS, {missed} MISS, {absent} not measured")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
