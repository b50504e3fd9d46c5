// The real X desktop (the x11 driver) on an Xvfb of its own:
//   - an XTest pointer move to HOLMVERA's step report at the control window,
//     against a bare program that listens the same way (RECORD for the
//     pointer, XInput raw events to wake it) and does nothing else;
//   - another client's window created, moved, renamed and destroyed, each
//     change until the host's mirror shows it, against a bare program that
//     follows the root's structure events (and fetches the title of a new
//     window and a renamed one), both asking again at once until they see it;
//   - the wakeups of the idle demo in its desktop mode over 5 s (against
//     bench_display's one wakeup a second).
#include "bare_listener.h"
#include "bench_support.h"
#include "xvfb.h"

#include <holmvera.h>

#include <winsys/display.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMissed = std::chrono::seconds(2); // a change not seen by then never will be

// Stopped at exit, with the suite.
xvfb::Server* server() {
    static std::unique_ptr<xvfb::Server> s = [] {
        auto made = std::make_unique<xvfb::Server>();
        std::string why;
        if (!made->start(&why)) {
            std::fprintf(stderr, "bench_desktop: %s\n", why.c_str());
            return std::unique_ptr<xvfb::Server>();
        }
        setenv("DISPLAY", made->name().c_str(), 1);
        return made;
    }();
    return s.get();
}

// Diagonal steps back and forth, each one measured and reported.
POINT step_target(int64_t i) {
    return i & 1 ? POINT{310, 307} : POINT{300, 300};
}

void fake_move(Display* dpy, POINT p) {
    XTestFakeMotionEvent(dpy, -1, p.x, p.y, CurrentTime);
    XFlush(dpy);
}

// The host: a control window of its own on the real desktop, the hook measuring.
void BM_DesktopMoveToStepReport(benchmark::State& state) {
    xvfb::Server* s = server();
    if (!s) return state.SkipWithError("no Xvfb");
    if (!winsys_use_driver("x11")) return state.SkipWithError(winsys_driver_error());
    bench::fresh_desktop(640, 480);
    HWND control = bench::popup(0, 0, 40, 40);
    InstallMouseHook(control);
    SetHookVariables(HOLMVERA_PICK_SHIFT, HOLMVERA_MEASURE_ON, 0);
    MSG msg;
    fake_move(s->display(), POINT{50, 50}); // the first sample
    XSync(s->display(), False);
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    int64_t i = 0;
    bool lost = false;
    for (auto _ : state) {
        const uint64_t before = bench::counts().steps;
        fake_move(s->display(), step_target(i++));
        const auto deadline = Clock::now() + kMissed;
        while (bench::counts().steps == before && GetMessage(&msg, 0, 0, 0)) {
            DispatchMessage(&msg);
            if (Clock::now() > deadline) lost = true;
            if (lost) break;
        }
        if (lost) break;
    }
    UninstallMouseHook();
    winsys_use_driver("headless");
    if (lost) state.SkipWithError("a step was not reported");
}

void BM_BareRecordListener(benchmark::State& state) {
    xvfb::Server* s = server();
    if (!s) return state.SkipWithError("no Xvfb");
    bench::BareRecord b;
    if (!bench::open_bare(b, s->name().c_str())) {
        bench::close_bare(b);
        return state.SkipWithError("no RECORD");
    }
    int64_t i = 0;
    bool lost = false;
    for (auto _ : state) {
        const POINT p = step_target(i++);
        fake_move(s->display(), p);
        if ((lost = !bench::bare_until_at(b, p.x, p.y, Clock::now() + kMissed))) break;
    }
    bench::close_bare(b);
    if (lost) state.SkipWithError("a move was not recorded");
}

// ---- Another client's windows.

constexpr int kCellX = 700, kCellY = 500, kCell = 20;

struct Changes {
    Display* other = nullptr;
    ::Window window = 0;
    std::string title;
};

// One window's life, change by change; `seen` answers whether the watcher has
// taken the change in, and is asked until it has.  Manual time: the changes'
// latencies summed.
template <class Seen> void window_lives(benchmark::State& state, Changes& c, Seen seen) {
    bool lost = false;
    int64_t n = 0;
    auto timed = [&](int step) {
        XFlush(c.other);
        const auto start = Clock::now();
        while (!seen(step))
            if (Clock::now() - start > kMissed) return lost = true, 0.0;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        double total = 0;
        ++n;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        c.window =
            XCreateWindow(c.other, DefaultRootWindow(c.other), kCellX, kCellY, kCell, kCell, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &a);
        XMapWindow(c.other, c.window);
        total += timed(0);
        XMoveWindow(c.other, c.window, kCellX + 40, kCellY + 30);
        total += timed(1);
        c.title = "window " + std::to_string(n);
        XStoreName(c.other, c.window, c.title.c_str());
        total += timed(2);
        XDestroyWindow(c.other, c.window);
        total += timed(3);
        state.SetIterationTime(total);
        if (lost) break;
    }
    if (lost) state.SkipWithError("a change was missed");
    state.counters["burst"] = 4; // changes per iteration
}

void BM_MirrorChangeApplied(benchmark::State& state) {
    xvfb::Server* s = server();
    if (!s) return state.SkipWithError("no Xvfb");
    if (!winsys_use_driver("x11")) return state.SkipWithError(winsys_driver_error());
    Changes c;
    c.other = XOpenDisplay(s->name().c_str());
    MSG msg;
    PeekMessage(&msg, 0, 0, 0, PM_REMOVE); // the snapshot
    HWND mirror = 0;
    auto at = [](int x, int y) {
        return WindowFromPoint(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    };
    window_lives(state, c, [&](int step) {
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        switch (step) {
        case 0:
            mirror = at(kCellX + 1, kCellY + 1);
            return mirror != GetDesktopWindow() && IsWindowVisible(mirror);
        case 1: {
            RECT r{};
            GetWindowRect(mirror, &r);
            return r.left == kCellX + 40 && r.top == kCellY + 30;
        }
        case 2: {
            char text[32] = {};
            GetWindowText(mirror, text, sizeof text);
            return c.title == text;
        }
        default:
            return !IsWindow(mirror);
        }
    });
    XCloseDisplay(c.other);
    winsys_use_driver("headless");
}

void BM_BareStructureListener(benchmark::State& state) {
    xvfb::Server* s = server();
    if (!s) return state.SkipWithError("no Xvfb");
    Display* watcher = XOpenDisplay(s->name().c_str());
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
    XSync(watcher, False);
    Changes c;
    c.other = XOpenDisplay(s->name().c_str());
    bool mapped = false, moved = false, renamed = false, gone = false;
    int at = -1;
    window_lives(state, c, [&](int step) {
        // A new window's flags start clear before its first event can be read.
        if (step != at && (at = step) == 0) mapped = moved = renamed = gone = false;
        // Asked again at once, as the host's PeekMessage is: both sides spin.
        while (XPending(watcher)) {
            XEvent e;
            XNextEvent(watcher, &e);
            if (e.type == CreateNotify) {
                // The name as it stands once renames are selected: without that
                // round trip a rename that the server takes first is lost.
                XSelectInput(watcher, e.xcreatewindow.window, PropertyChangeMask);
                char* name = nullptr;
                if (XFetchName(watcher, e.xcreatewindow.window, &name) && name) XFree(name);
            } else if (e.type == MapNotify) {
                mapped = true;
            } else if (e.type == ConfigureNotify) {
                moved = true;
            } else if (e.type == PropertyNotify && e.xproperty.atom == XA_WM_NAME) {
                char* name = nullptr;
                if (XFetchName(watcher, e.xproperty.window, &name) && name) {
                    renamed = c.title == name;
                    XFree(name);
                }
            } else if (e.type == DestroyNotify) {
                gone = true;
            }
        }
        return step == 0 ? mapped : step == 1 ? moved : step == 2 ? renamed : gone;
    });
    XCloseDisplay(c.other);
    XCloseDisplay(watcher);
}

// ---- The idle desktop.

void BM_IdleDesktopWakeupsPerSecond(benchmark::State& state) {
    xvfb::Server* s = server();
    if (!s) return state.SkipWithError("no Xvfb");
    for (auto _ : state) {
        xvfb::Child demo;
        if (!demo.start({DEMO_HOST, "--desktop", "--pick", "none"}, {"WINSYS_DRIVER"}))
            return state.SkipWithError("cannot start demo_host");
        std::string line;
        if (!demo.read_line(&line, 20000) || line != "ready")
            return state.SkipWithError("demo_host did not get ready");
        const long before = bench::context_switches(demo.pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5)); // the idleness measured
        const long after = bench::context_switches(demo.pid());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Manual time: "nanoseconds" that are wakeups a second, as bench_display counts them.
        state.SetIterationTime(static_cast<double>(after - before) / seconds * 1e-9);
        kill(demo.pid(), SIGTERM);
        demo.wait_exit(20000);
    }
}

} // namespace

BENCHMARK(BM_DesktopMoveToStepReport)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRecordListener)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MirrorChangeApplied)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareStructureListener)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// One 5 s span is the measurement, with no warm-up (main).
BENCHMARK(BM_IdleDesktopWakeupsPerSecond)->UseManualTime()->Iterations(1)->Repetitions(1);

int main(int argc, char** argv) {
    return bench::run_without_warm_up(argc, argv);
}
