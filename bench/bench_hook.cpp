// The pointer hook on the message loop: injected moves retrieved with and
// without the hook measuring (each move a diagonal step, so each one is
// measured and reported), a direct call of the hook, and the atan and sin pair
// that a step length costs when it is not known yet.
#include "bench_support.h"

#include <holmvera.h>

#include <array>
#include <cmath>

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

void moves_through_loop(benchmark::State& state, bool hooked, bool long_steps = false) {
    Desk desk;
    const std::array<POINT, kBurst> points = path(long_steps);
    if (!desk.target || !desk.control) return state.SkipWithError("no window");
    if (hooked) {
        InstallMouseHook(desk.control);
        SetHookVariables(HOLMVERA_PICK_SHIFT, HOLMVERA_MEASURE_ON, 0);
    }
    // The first sample, so that every measured move is a step.
    wsim_mouse_move(points.back().x, points.back().y);
    bench::settle();
    bench::counts() = bench::Counts{};
    MSG msg;
    for (auto _ : state) {
        for (const POINT& p : points) wsim_mouse_move(p.x, p.y);
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    if (hooked) UninstallMouseHook();
    const uint64_t expected = static_cast<uint64_t>(state.iterations()) * kBurst;
    if (bench::counts().mouse_moves != expected) return state.SkipWithError("a move was lost");
    if (bench::counts().steps != (hooked ? expected : 0))
        return state.SkipWithError("a step was not reported");
    state.SetItemsProcessed(static_cast<int64_t>(expected));
    state.counters["burst"] = kBurst;
}

void BM_MoveThroughLoopPlain(benchmark::State& state) {
    moves_through_loop(state, false);
}
void BM_MoveThroughLoopHooked(benchmark::State& state) {
    moves_through_loop(state, true);
}
// Steps too long to have their length kept: atan and sin on every move.
void BM_MoveThroughLoopHookedLongSteps(benchmark::State& state) {
    moves_through_loop(state, true, true);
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

void BM_AtanSinPair(benchmark::State& state) {
    double dx = 3, dy = 4;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            benchmark::DoNotOptimize(dx);
            benchmark::DoNotOptimize(dy);
            const double length = dy / std::sin(std::atan(dy / dx));
            benchmark::DoNotOptimize(length);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBurst);
    state.counters["burst"] = kBurst;
}

} // namespace

BENCHMARK(BM_MoveThroughLoopPlain);
BENCHMARK(BM_MoveThroughLoopHooked);
BENCHMARK(BM_MoveThroughLoopHookedLongSteps);
BENCHMARK(BM_HookCallDirect);
BENCHMARK(BM_AtanSinPair);
