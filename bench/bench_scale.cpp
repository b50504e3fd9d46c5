// The real X desktop (the x11 driver) at scale: each figure with another
// client holding 10,000 plain top-level windows against the same with none,
// in the same run, on two Xvfb servers of 4096x4096 of the suite's own:
//   - an XTest pointer move to HOLMVERA's step report at the control window;
//   - an empty PeekMessage;
//   - another client's window moved, until the host's mirror answers for it;
//   - the demo's desktop mode starting among 10,000 windows: the longest wait
//     of another client making a round trip every millisecond meanwhile
//     (against 20 ms), and the time until it prints `ready` (against 1.5 s).
#include "bare_listener.h"
#include "bench_support.h"
#include "crowd.h"
#include "xvfb.h"

#include <holmvera.h>

#include <winsys/display.h>

#include <X11/extensions/XTest.h>

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMissed = std::chrono::seconds(5); // a change not seen by then never will be
constexpr int kScreen = 4096;
// The window that moves, in the strip right of the crowd's grid.
constexpr int kMoverX = 4010, kMoverY = 100, kMover = 20;

// A server, the crowd on it, and one more window of another client that moves.
struct Crowded {
    xvfb::Server server;
    xvfb::Crowd crowd, mover;
    ::Window moving = 0;
};

Crowded* crowded(int windows) {
    static std::map<int, std::unique_ptr<Crowded>> made;
    auto& slot = made[windows];
    if (!slot) {
        auto c = std::make_unique<Crowded>();
        std::string why;
        if (!c->server.start(&why, kScreen, kScreen)) {
            std::fprintf(stderr, "bench_scale: %s\n", why.c_str());
            return nullptr;
        }
        if (!c->crowd.open(c->server.name(), windows) || !c->mover.open(c->server.name(), 0))
            return nullptr;
        c->moving = c->mover.make(kMoverX, kMoverY, kMover, kMover, "mover");
        c->mover.sync();
        slot = std::move(c);
    }
    return slot.get();
}

// The host on that server's desktop, everything it had to take in taken.
bool open_host(Crowded* c, benchmark::State& state) {
    winsys_use_driver("headless"); // x11 on another server is "the driver in use" too
    setenv("DISPLAY", c->server.name().c_str(), 1);
    if (!winsys_use_driver("x11")) {
        state.SkipWithError(winsys_driver_error());
        return false;
    }
    bench::fresh_desktop(640, 480);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    return true;
}

void pump() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

void fake_move(Display* dpy, int x, int y) {
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XFlush(dpy);
}

void BM_CrowdMoveToStepReport(benchmark::State& state) {
    Crowded* c = crowded(static_cast<int>(state.range(0)));
    if (!c) return state.SkipWithError("no Xvfb");
    if (!open_host(c, state)) return;
    HWND control = bench::popup(0, 0, 40, 40);
    InstallMouseHook(control);
    SetHookVariables(HOLMVERA_PICK_SHIFT, HOLMVERA_MEASURE_ON, 0);
    Display* dpy = c->server.display();
    fake_move(dpy, 50, 50); // the first sample
    XSync(dpy, False);
    pump();
    int64_t i = 0;
    bool lost = false;
    MSG msg;
    for (auto _ : state) {
        const uint64_t before = bench::counts().steps;
        // Diagonal steps back and forth, each one measured and reported.
        if (i++ & 1)
            fake_move(dpy, 310, 307);
        else
            fake_move(dpy, 300, 300);
        const auto deadline = Clock::now() + kMissed;
        while (bench::counts().steps == before && GetMessage(&msg, 0, 0, 0)) {
            DispatchMessage(&msg);
            if (Clock::now() > deadline) {
                lost = true;
                break;
            }
        }
        if (lost) break;
    }
    UninstallMouseHook();
    winsys_use_driver("headless");
    if (lost) state.SkipWithError("a step was not reported");
}

// The same moves to a bare listener among the same windows: what the server
// itself pays for a pointer over them, which no client can take off.
void BM_CrowdBareRecordListener(benchmark::State& state) {
    Crowded* c = crowded(static_cast<int>(state.range(0)));
    if (!c) return state.SkipWithError("no Xvfb");
    bench::BareRecord b;
    if (!bench::open_bare(b, c->server.name().c_str())) {
        bench::close_bare(b);
        return state.SkipWithError("no RECORD");
    }
    Display* dpy = c->server.display();
    int64_t i = 0;
    bool lost = false;
    for (auto _ : state) {
        const bool odd = i++ & 1;
        const int x = odd ? 310 : 300, y = odd ? 307 : 300;
        fake_move(dpy, x, y);
        if ((lost = !bench::bare_until_at(b, x, y, Clock::now() + kMissed))) break;
    }
    bench::close_bare(b);
    if (lost) state.SkipWithError("a move was not recorded");
}

void BM_CrowdEmptyPoll(benchmark::State& state) {
    Crowded* c = crowded(static_cast<int>(state.range(0)));
    if (!c) return state.SkipWithError("no Xvfb");
    if (!open_host(c, state)) return;
    bench::popup(0, 0, 40, 40);
    pump();
    int64_t got = 0, polls = 0;
    MSG msg;
    for (auto _ : state) {
        ++polls;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            ++got;
            DispatchMessage(&msg);
        }
    }
    winsys_use_driver("headless");
    if (got * 10 > polls) state.SkipWithError("the queue was not empty");
}

// Manual time: from the move to the moment GetWindowRect of its mirror says so.
// The mover's window moved back and forth, from move `i` on; each iteration
// timed (manual time) until `seen(x, y)` says the move to (x, y) came.  False
// when one never did.
template <class Seen> bool timed_moves(benchmark::State& state, Crowded* c, int64_t i, Seen seen) {
    for (auto _ : state) {
        const int x = i & 1 ? kMoverX : kMoverX + 30, y = i & 1 ? kMoverY : kMoverY + 30;
        ++i;
        c->mover.move(c->moving, x, y);
        const auto start = Clock::now();
        while (!seen(x, y))
            if (Clock::now() - start > kMissed) return false;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return true;
}

void BM_CrowdMirroredMove(benchmark::State& state) {
    Crowded* c = crowded(static_cast<int>(state.range(0)));
    if (!c) return state.SkipWithError("no Xvfb");
    c->mover.move(c->moving, kMoverX, kMoverY);
    c->mover.sync();
    if (!open_host(c, state)) return;
    HWND mirror = WindowFromPoint(POINT{kMoverX + 5, kMoverY + 5});
    if (winsys_foreign_id(mirror) != c->moving) {
        winsys_use_driver("headless");
        return state.SkipWithError("the window that moves is not mirrored");
    }
    const bool lost = !timed_moves(state, c, 0, [&](int x, int y) {
        pump();
        RECT r{};
        GetWindowRect(mirror, &r);
        return r.left == x && r.top == y;
    });
    winsys_use_driver("headless");
    if (lost) state.SkipWithError("a move was not mirrored");
}

// The same move followed by a bare client of the root's structure events.
void BM_CrowdBareMoveWatcher(benchmark::State& state) {
    Crowded* c = crowded(static_cast<int>(state.range(0)));
    if (!c) return state.SkipWithError("no Xvfb");
    Display* watcher = XOpenDisplay(c->server.name().c_str());
    if (!watcher) return state.SkipWithError("cannot connect");
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
    // A move to where the window stands already makes no event: start with the other place.
    ::Window root = 0;
    int x0 = 0, y0 = 0;
    unsigned w0 = 0, h0 = 0, border = 0, depth = 0;
    XGetGeometry(watcher, c->moving, &root, &x0, &y0, &w0, &h0, &border, &depth);
    const bool lost = !timed_moves(state, c, x0 == kMoverX + 30 ? 1 : 0, [&](int x, int y) {
        bool seen = false;
        pollfd p{ConnectionNumber(watcher), POLLIN, 0};
        if (!XPending(watcher)) poll(&p, 1, 100);
        while (XPending(watcher)) {
            XEvent e;
            XNextEvent(watcher, &e);
            seen |= e.type == ConfigureNotify && e.xconfigure.window == c->moving &&
                    e.xconfigure.x == x && e.xconfigure.y == y;
        }
        return seen;
    });
    XCloseDisplay(watcher);
    if (lost) state.SkipWithError("a move was not seen");
}

// The demo's desktop mode started among 10,000 windows, and ended.  Manual
// time: the longest round trip of the probe meanwhile (argument 0), or the
// time until `ready` (argument 1).
void BM_CrowdDemoStart(benchmark::State& state) {
    Crowded* c = crowded(10000);
    if (!c) return state.SkipWithError("no Xvfb");
    winsys_use_driver("headless"); // no connection of this process's host left on it
    for (auto _ : state) {
        xvfb::LatencyProbe probe;
        if (!probe.start(c->server.name())) return state.SkipWithError("no probe connection");
        probe.take_longest_ms();
        xvfb::Child demo;
        const auto start = Clock::now();
        if (!demo.start({DEMO_HOST, "--desktop", "--pick", "none"},
                        {"DISPLAY=" + c->server.name(), "WINSYS_DRIVER"}))
            return state.SkipWithError("cannot start demo_host");
        std::string line;
        if (!demo.read_line(&line, 60000) || line != "ready")
            return state.SkipWithError("demo_host did not get ready");
        const double ready = std::chrono::duration<double>(Clock::now() - start).count();
        long round_trips = 0;
        const double longest_ms = probe.take_longest_ms(&round_trips);
        probe.stop();
        if (round_trips == 0) return state.SkipWithError("the probe made no round trip");
        state.SetIterationTime(state.range(0) ? ready : longest_ms / 1000);
        kill(demo.pid(), SIGTERM);
        demo.wait_exit(60000);
    }
}

// What the two start figures are set against: a benchmark that reports it.
void BM_TwentyMilliseconds(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(0.020);
}

void BM_OneAndAHalfSeconds(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(1.5);
}

} // namespace

BENCHMARK(BM_CrowdMoveToStepReport)
    ->ArgName("windows")
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdBareRecordListener)
    ->ArgName("windows")
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdEmptyPoll)->ArgName("windows")->Arg(0)->Arg(10000);
BENCHMARK(BM_CrowdMirroredMove)
    ->ArgName("windows")
    ->Arg(0)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdBareMoveWatcher)
    ->ArgName("windows")
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// Each start is seconds long: five of them, whatever the command line asks.
BENCHMARK(BM_CrowdDemoStart)
    ->ArgName("ready")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyMilliseconds)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_OneAndAHalfSeconds)->UseManualTime()->Iterations(1)->Repetitions(1);

int main(int argc, char** argv) {
    return bench::run_without_warm_up(argc, argv);
}
