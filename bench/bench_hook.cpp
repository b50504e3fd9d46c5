// The pointer hook on the message loop: injected moves retrieved with and
// without the hook measuring (each move a diagonal step, so each one is
// measured and reported), and the floor under what the hook adds to a move:
// the same loop with a hook of our own that only sends the step report (and,
// for steps too long to be kept, computes the atan and sin pair first).  The
// parts of that floor are measured alone too: an empty hook in the loop, one
// SendMessage of a report, the atan and sin pair; and the step formula as the
// hook computes it on short steps, whose lengths it keeps.
#include "bench_support.h"

#include <holmvera.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kBurst = 64;
constexpr POINT kA = {100, 100}, kB = {103, 104};

// A pointer path of kBurst points whose steps are diagonal, of 1 to 15
// pixels a side as a hand moves; or, long, of 64 to 113 pixels a side, too
// long to have their length kept.
std::array<POINT, kBurst> path(bool long_steps) {
    std::array<POINT, kBurst> points{};
    int x = 150, y = 150;
    for (int i = 0; i < kBurst; ++i) {
        if (long_steps) {
            const bool out = i & 1;
            x = 100 + (out ? 64 + (i * 3) % 50 : 0);
            y = 100 + (out ? 64 + (i * 5) % 40 : 0);
        }
        points[static_cast<size_t>(i)] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        const int sx = i < kBurst / 2 ? 1 : -1;
        const int sy = (i / 8) % 2 ? 1 : -1;
        x += sx * (1 + (i * 7) % 15);
        y += sy * (1 + (i * 11) % 15);
    }
    return points;
}

struct Desk {
    HWND target = 0;
    HWND control = 0;
    Desk() {
        bench::fresh_desktop(640, 480);
        target = bench::popup(0, 0, 600, 440);
        control = bench::popup(600, 440, 40, 40);
    }
};

// The least a mouse hook can be: called, it counts and lets the message pass.
uint64_t empty_hook_calls = 0;
LRESULT empty_hook(int16_t, WPARAM, LPARAM) {
    ++empty_hook_calls;
    return 0;
}

// The least a measuring hook can do: send a step report to the control
// window; with long steps, only after the atan and sin of the step formula.
HWND floor_control = 0;
bool floor_long = false;
POINT floor_last{};
LRESULT floor_hook(int16_t, WPARAM, LPARAM lParam) {
    const POINT pt = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
    LONG length = 1;
    if (floor_long) {
        const double dx = std::abs(pt.x - floor_last.x), dy = std::abs(pt.y - floor_last.y);
        length = static_cast<LONG>(dy / std::sin(std::atan(dy / dx)));
    }
    floor_last = pt;
    SendMessage(floor_control, WM_USER + 3, 0, length);
    return 0;
}

enum class Hook { None, Empty, Floor, Holmvera };

void moves_through_loop(benchmark::State& state, Hook hook, bool long_steps = false) {
    Desk desk;
    const std::array<POINT, kBurst> points = path(long_steps);
    if (!desk.target || !desk.control) return state.SkipWithError("no window");
    HHOOK own = 0; // a hook of ours, empty or the floor
    if (hook == Hook::Empty || hook == Hook::Floor) {
        floor_control = desk.control;
        floor_long = long_steps;
        floor_last = points.back();
        own = SetWindowsHookEx(WH_MOUSE, hook == Hook::Empty ? empty_hook : floor_hook, 0, 0);
        if (!own) return state.SkipWithError("no hook");
    }
    if (hook == Hook::Holmvera) {
        InstallMouseHook(desk.control);
        SetHookVariables(HOLMVERA_PICK_SHIFT, HOLMVERA_MEASURE_ON, 0);
    }
    // The first sample, so that every measured move is a step.
    wsim_mouse_move(points.back().x, points.back().y);
    bench::settle();
    bench::counts() = bench::Counts{};
    empty_hook_calls = 0;
    MSG msg;
    for (auto _ : state) {
        for (const POINT& p : points) wsim_mouse_move(p.x, p.y);
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    if (hook == Hook::Holmvera) UninstallMouseHook();
    if (own) UnhookWindowsHookEx(own);
    const uint64_t expected = static_cast<uint64_t>(state.iterations()) * kBurst;
    if (bench::counts().mouse_moves != expected) return state.SkipWithError("a move was lost");
    if (bench::counts().steps != (hook == Hook::Holmvera || hook == Hook::Floor ? expected : 0))
        return state.SkipWithError("a step was not reported");
    if (empty_hook_calls != (hook == Hook::Empty ? expected : 0))
        return state.SkipWithError("the empty hook missed a move");
    state.SetItemsProcessed(static_cast<int64_t>(expected));
    state.counters["burst"] = kBurst;
}

void BM_MoveThroughLoopPlain(benchmark::State& state) {
    moves_through_loop(state, Hook::None);
}
void BM_MoveThroughLoopHooked(benchmark::State& state) {
    moves_through_loop(state, Hook::Holmvera);
}
// Steps too long to have their length kept: atan and sin on every move.
void BM_MoveThroughLoopHookedLongSteps(benchmark::State& state) {
    moves_through_loop(state, Hook::Holmvera, true);
}
// What the window system charges for calling any hook at all.
void BM_MoveThroughLoopEmptyHook(benchmark::State& state) {
    moves_through_loop(state, Hook::Empty);
}

// The floor: a hook that does no more than any step-reporting hook must.
void BM_MoveThroughLoopFloorHook(benchmark::State& state) {
    moves_through_loop(state, Hook::Floor);
}
void BM_MoveThroughLoopFloorHookLongSteps(benchmark::State& state) {
    moves_through_loop(state, Hook::Floor, true);
}

// One step report sent to the control window, whose procedure only counts it.
void BM_SendStepReport(benchmark::State& state) {
    Desk desk;
    if (!desk.control) return state.SkipWithError("no window");
    bench::settle();
    bench::counts() = bench::Counts{};
    for (auto _ : state) {
        for (LPARAM length = 1; length <= kBurst; ++length)
            benchmark::DoNotOptimize(SendMessage(desk.control, WM_USER + 3, 0, length));
    }
    const uint64_t expected = static_cast<uint64_t>(state.iterations()) * kBurst;
    if (bench::counts().steps != expected) return state.SkipWithError("a report was lost");
    state.SetItemsProcessed(static_cast<int64_t>(expected));
    state.counters["burst"] = kBurst;
}

void BM_HookCallDirect(benchmark::State& state) {
    Desk desk;
    if (!desk.control) return state.SkipWithError("no window");
    InstallMouseHook(desk.control);
    SetHookVariables(HOLMVERA_PICK_SHIFT, HOLMVERA_MEASURE_ON, 0);
    MOUSEHOOKSTRUCT mhs{kA, desk.target, HTCLIENT, 0};
    MouseHook(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs));
    bench::counts() = bench::Counts{};
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            mhs.pt = (i & 1) ? kA : kB;
            benchmark::DoNotOptimize(
                MouseHook(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs)));
        }
    }
    UninstallMouseHook();
    const uint64_t expected = static_cast<uint64_t>(state.iterations()) * kBurst;
    if (bench::counts().steps != expected) return state.SkipWithError("a step was not reported");
    state.SetItemsProcessed(static_cast<int64_t>(expected));
    state.counters["burst"] = kBurst;
}

// The step formula alone, on the steps of the long path: the operands that
// the hook's atan and sin really get.
void BM_AtanSinPair(benchmark::State& state) {
    const std::array<POINT, kBurst> points = path(true);
    std::array<double, kBurst> dx{}, dy{};
    for (size_t i = 0; i < kBurst; ++i) {
        const POINT& from = points[(i + kBurst - 1) % kBurst];
        dx[i] = std::abs(points[i].x - from.x);
        dy[i] = std::abs(points[i].y - from.y);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < kBurst; ++i) {
            double a = dx[i], b = dy[i];
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            const double length = b / std::sin(std::atan(b / a));
            benchmark::DoNotOptimize(length);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBurst);
    state.counters["burst"] = kBurst;
}

// The step formula as the hook computes it on the short path: each step's
// length looked up where the hook keeps it, atan and sin only for a length
// not kept yet, that is, on no step once the first burst is through.
void BM_StepLengthsKept(benchmark::State& state) {
    const std::array<POINT, kBurst> points = path(false);
    constexpr int kShort = 64;           // a step shorter on both sides has its length kept
    static int32_t kept[kShort][kShort]; // length + 1; 0 = not computed yet
    // The hook's formula, its two steps of no length included.
    auto formula = [](int dx, int dy) {
        if (dx == 0) return 0;
        const double angle = std::atan(static_cast<double>(dy) / dx);
        return angle == 0 ? 0 : static_cast<int32_t>(dy / std::sin(angle));
    };
    POINT last = points.back();
    int64_t computed = 0;
    for (auto _ : state) {
        for (const POINT& p : points) {
            int x = p.x, y = p.y;
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
            const int dx = std::abs(x - last.x), dy = std::abs(y - last.y);
            last = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
            int32_t length = 0;
            if (dx < kShort && dy < kShort) {
                int32_t& known = kept[dx][dy];
                if (known == 0) {
                    ++computed;
                    known = formula(dx, dy) + 1;
                }
                length = known - 1;
            } else {
                ++computed;
                length = formula(dx, dy);
            }
            benchmark::DoNotOptimize(length);
        }
    }
    // The path's steps are all short: each length is computed once, in the first burst.
    if (computed > kBurst) return state.SkipWithError("a kept length was computed again");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBurst);
    state.counters["burst"] = kBurst;
}

} // namespace

BENCHMARK(BM_MoveThroughLoopPlain);
BENCHMARK(BM_MoveThroughLoopHooked);
BENCHMARK(BM_MoveThroughLoopHookedLongSteps);
BENCHMARK(BM_MoveThroughLoopEmptyHook);
BENCHMARK(BM_MoveThroughLoopFloorHook);
BENCHMARK(BM_MoveThroughLoopFloorHookLongSteps);
BENCHMARK(BM_SendStepReport);
BENCHMARK(BM_HookCallDirect);
BENCHMARK(BM_AtanSinPair);
BENCHMARK(BM_StepLengthsKept);
