// What a crowded desktop costs: an empty PeekMessage, and an injected move
// hit-tested and retrieved, with 10,000 other applications' top-level windows
// against none.  The windows come from the tests' probe driver, as a real
// desktop's driver reports them: they lie above the host's two windows, all
// over the screen but the two points the pointer goes between.
#include "bench_support.h"
#include "probe_driver.h"

#include <winsys/display.h>

namespace {

constexpr int16_t kWidth = 1920, kHeight = 1080;
constexpr POINT kPoints[2] = {{100, 100}, {280, 100}};

struct Crowd {
    HWND hosts[2] = {0, 0};
    HWND mover = 0; // another application's window that a benchmark moves
    bool ready = false;

    explicit Crowd(int others) {
        probe_driver_reset();
        if (!winsys_use_driver("probe")) return;
        bench::fresh_desktop(kWidth, kHeight);
        wsim_set_handle_limit(16384);
        hosts[0] = bench::popup(20, 20, 160, 160);
        hosts[1] = bench::popup(200, 20, 160, 160);
        const WinsysDriverCore* core = probe_driver().core;
        HWND top = hosts[1];
        auto add = [&](int16_t x, int16_t y, int16_t w, int16_t h) {
            const WinsysDriverForeignWindow fw{
                0x100000u + static_cast<uint64_t>(top),
                "Other",
                "other",
                RECT{x, y, static_cast<int16_t>(x + w), static_cast<int16_t>(y + h)},
                TRUE,
                top};
            const HWND made = core->foreign_created(&fw);
            if (made) top = made;
            return made;
        };
        for (int i = 0; i < others; ++i) {
            // Sizes from 30 to 330 pixels, never reaching a point the pointer visits.
            const auto w = static_cast<int16_t>(30 + i % 7 * 50);
            const auto h = static_cast<int16_t>(30 + i % 5 * 60);
            auto x = static_cast<int16_t>(i * 97 % (kWidth - w));
            const auto y = static_cast<int16_t>(i * 61 % (kHeight - h));
            if (x < 380 && y < 200 && x + w > 20) x = static_cast<int16_t>(380 + i % 500);
            if (!add(x, y, w, h)) return;
        }
        mover = add(1500, 900, 50, 50);
        ready = mover && hosts[0] && hosts[1];
        bench::settle();
        probe_driver().presents.clear();
        probe_driver().windows.clear();
    }
    ~Crowd() { winsys_use_driver("headless"); }
};

void BM_EmptyPoll(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    if (!crowd.ready) return state.SkipWithError("no driver or no window");
    MSG msg;
    int64_t got = 0;
    for (auto _ : state) got += PeekMessage(&msg, 0, 0, 0, PM_REMOVE);
    const bool presented = !probe_driver().presents.empty();
    probe_driver().waits.clear();
    if (got != 0 || presented) return state.SkipWithError("the poll found something to do");
}

// One move between the host's two windows, retrieved; with `change`, another
// application's window moves first, which voids whatever the hit test kept.
void hit_tested_moves(benchmark::State& state, bool change) {
    Crowd crowd(static_cast<int>(state.range(0)));
    if (!crowd.ready) return state.SkipWithError("no driver or no window");
    const WinsysDriverCore* core = probe_driver().core;
    const RECT places[2] = {{1500, 900, 1550, 950}, {1510, 900, 1560, 950}};
    MSG msg;
    int64_t right = 0;
    int i = 0;
    for (auto _ : state) {
        i ^= 1;
        if (change) core->foreign_moved(crowd.mover, &places[i]);
        wsim_mouse_move(kPoints[i].x, kPoints[i].y);
        right += PeekMessage(&msg, 0, 0, 0, PM_REMOVE) && msg.message == WM_MOUSEMOVE &&
                 msg.hwnd == crowd.hosts[i];
    }
    probe_driver().waits.clear();
    probe_driver().presents.clear();
    if (right != static_cast<int64_t>(state.iterations()))
        return state.SkipWithError("a move did not reach the window under the pointer");
}

void BM_HitTestedMove(benchmark::State& state) {
    hit_tested_moves(state, false);
}

void BM_HitTestedMoveAfterChange(benchmark::State& state) {
    hit_tested_moves(state, true);
}

// The hit test alone, between the same two points.
void BM_WindowFromPoint(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    if (!crowd.ready) return state.SkipWithError("no driver or no window");
    int64_t right = 0;
    int i = 0;
    for (auto _ : state) {
        i ^= 1;
        right += WindowFromPoint(kPoints[i]) == crowd.hosts[i];
    }
    if (right != static_cast<int64_t>(state.iterations()))
        return state.SkipWithError("a point was not over its window");
}

} // namespace

BENCHMARK(BM_WindowFromPoint)->ArgName("windows")->Arg(0)->Arg(10000);
BENCHMARK(BM_EmptyPoll)->ArgName("windows")->Arg(0)->Arg(10000);
BENCHMARK(BM_HitTestedMove)->ArgName("windows")->Arg(0)->Arg(10000);
BENCHMARK(BM_HitTestedMoveAfterChange)->ArgName("windows")->Arg(0)->Arg(10000);
