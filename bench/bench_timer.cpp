// Timers on the x11 driver under Xvfb:
//   with millisecond periods, SetTimer of a 1 ms timer to its WM_TIMER, against
//     the time it may take (its 1 ms and 2 ms more) and against a bare poll of
//     1 ms on an X connection;
//   the wakeups of an idle host with a one-second timer over nine of its
//     WM_TIMER (context switches of all its threads), a second and per
//     WM_TIMER, against one, and those of a bare program sleeping in poll on
//     an X connection for the same period, counted the same way: the floor
//     that the machine's load leaves.
// One Xvfb serves the whole suite.
#include "bench_support.h"

#include "xvfb.h"

#include <winsys/display.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

xvfb::Server* server() {
    static std::unique_ptr<xvfb::Server> s = [] {
        auto made = std::make_unique<xvfb::Server>();
        std::string why;
        if (!made->start(&why)) {
            std::fprintf(stderr, "bench_timer: %s\n", why.c_str());
            return std::unique_ptr<xvfb::Server>();
        }
        setenv("DISPLAY", made->name().c_str(), 1);
        return made;
    }();
    return s.get();
}

// The host's window on x11, shown and painted, with millisecond periods.
HWND host_window() {
    static HWND w = [] {
        if (!server() || !winsys_use_driver("x11")) return HWND(0);
        bench::fresh_desktop(1024, 768);
        HWND made = bench::popup(40, 40, 200, 100);
        bench::settle();
        return made;
    }();
    return w;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_OneMsTimerToWmTimer(benchmark::State& state) {
    HWND w = host_window();
    if (!w) return state.SkipWithError("no x11 driver on Xvfb");
    wsim_set_timer_milliseconds(TRUE);
    int64_t missed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!SetTimer(w, 1, 1, nullptr)) return state.SkipWithError("SetTimer failed");
        MSG m;
        bool got = false;
        while (!got && GetMessage(&m, 0, 0, 0)) {
            got = m.message == WM_TIMER && m.hwnd == w;
            if (!got) DispatchMessage(&m);
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        KillTimer(w, 1);
        missed += !got;
    }
    if (missed) state.SkipWithError("a WM_TIMER never came");
}

// The floor of any wait of 1 ms for an X connection.
void BM_BarePollOneMs(benchmark::State& state) {
    if (!server()) return state.SkipWithError("no Xvfb");
    Display* d = XOpenDisplay(server()->name().c_str());
    if (!d) return state.SkipWithError("cannot connect");
    for (auto _ : state) {
        const auto start = Clock::now();
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, 1);
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    XCloseDisplay(d);
}

// The idle host: a window, a timer of one second on the old system's ticks,
// then nothing but GetMessage; a line for each WM_TIMER.
int idle_host() {
    if (!winsys_use_driver("x11")) return 1;
    bench::fresh_desktop(1024, 768);
    HWND w = bench::popup(40, 40, 200, 100);
    if (!w || !SetTimer(w, 1, 1000, nullptr)) return 1;
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_TIMER) {
            std::printf("tick\n");
            std::fflush(stdout);
        }
        DispatchMessage(&m);
    }
    return 0;
}

// The bare floor under it: an X connection and nothing else, asleep in poll
// until each deadline of the same period (19 ticks of 54.925 ms), a line at each.
int idle_bare() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const auto period = std::chrono::microseconds(19 * 54925);
    auto due = Clock::now() + period;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        if (poll(&fd, 1, left > 0 ? static_cast<int>(left) : 0) > 0) {
            if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) return 1;
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
            }
        }
        if (Clock::now() < due) continue;
        std::printf("tick\n");
        std::fflush(stdout);
        due += period;
    }
}

// The span measured: this many WM_TIMER after the first, about 10 s.
constexpr int kIdleTicks = 9;
// Each end of the span is counted this long after its line, when the host is
// back asleep: counted as the line came, the host's return to its wait after
// that WM_TIMER fell in the span or out of it as the two processes raced
// (11 wakeups for 9 WM_TIMER in a run under load).
constexpr int kSettleMs = 250;

struct IdleRun {
    double wakeups = 0;   // over the span
    double preempted = 0; // of them, involuntary switches: the machine's load
    double span = 0;      // seconds
    int ticks = 0;        // WM_TIMER in the span
};

// The idle host, or with `bare` its floor.
IdleRun run_idle_host(benchmark::State& state, bool bare = false) {
    IdleRun r;
    if (!server()) return state.SkipWithError("no Xvfb"), r;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return state.SkipWithError("cannot find this program"), r;
    xvfb::Child host;
    if (!host.start({self}, {bare ? "BENCH_TIMER_BARE=1" : "BENCH_TIMER_HOST=1",
                             "DISPLAY=" + server()->name(), "WINSYS_DRIVER"}))
        return state.SkipWithError("cannot start the idle host"), r;
    std::string line;
    // From its first WM_TIMER on, it is idle but for its timer: the span runs
    // from that one to the kIdleTicks-th after it, each awaited as the host
    // prints it, and a WM_TIMER that comes while an end settles is counted
    // where it falls.
    if (!host.read_line(&line, 20000) || line != "tick")
        return state.SkipWithError("the idle host's timer never came"), r;
    while (host.read_line(&line, kSettleMs)) {
    }
    long preempted_before = 0, preempted_after = 0;
    const long before = bench::context_switches(host.pid(), &preempted_before);
    const auto start = Clock::now();
    while (r.ticks < kIdleTicks && host.read_line(&line, 20000))
        if (line == "tick") ++r.ticks;
    while (host.read_line(&line, kSettleMs))
        if (line == "tick") ++r.ticks;
    const long after = bench::context_switches(host.pid(), &preempted_after);
    r.span = seconds(Clock::now() - start);
    r.wakeups = static_cast<double>(after - before);
    r.preempted = static_cast<double>(preempted_after - preempted_before);
    kill(host.pid(), SIGTERM);
    host.wait_exit(20000);
    if (r.ticks < kIdleTicks) state.SkipWithError("the timer did not keep its pace");
    return r;
}

// Manual time: "nanoseconds" that are wakeups a second, or per WM_TIMER.
void BM_IdleTimerHostWakeupsPerSecond(benchmark::State& state) {
    for (auto _ : state) {
        const IdleRun r = run_idle_host(state);
        if (r.span <= 0) return;
        state.SetIterationTime(r.wakeups / r.span * 1e-9);
        state.counters["ticks"] = r.ticks;
        state.counters["wakeups"] = r.wakeups;
        state.counters["preempted"] = r.preempted;
    }
}

// The host's figure and its own sleeps share one span, whichever of the two
// runs first: the sleeps are its wakeups less the preemptions that the
// machine's load brought into that same span.
const IdleRun& host_span(benchmark::State& state) {
    static IdleRun r;
    static bool taken = false;
    if (!taken) {
        taken = true;
        r = run_idle_host(state);
    }
    return r;
}

void per_timer(benchmark::State& state, const IdleRun& r, bool sleeps_only) {
    if (r.span <= 0 || r.ticks == 0) return state.SkipWithError("the idle host's span was lost");
    const double counted = sleeps_only ? r.wakeups - r.preempted : r.wakeups;
    state.SetIterationTime(counted / r.ticks * 1e-9);
    state.counters["ticks"] = r.ticks;
    state.counters["wakeups"] = r.wakeups;
    state.counters["preempted"] = r.preempted;
}

void BM_IdleTimerHostWakeupsPerTimer(benchmark::State& state) {
    for (auto _ : state) per_timer(state, host_span(state), false);
}

void BM_IdleTimerHostSleepsPerTimer(benchmark::State& state) {
    for (auto _ : state) per_timer(state, host_span(state), true);
}

void BM_BareTimerWakeupsPerTimer(benchmark::State& state) {
    for (auto _ : state) {
        const IdleRun r = run_idle_host(state, true);
        if (r.span > 0) per_timer(state, r, false);
    }
}

void BM_OneWakeup(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(1e-9);
}

BENCHMARK(BM_OneMsTimerToWmTimer)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePollOneMs)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
// One span of about 10 s is each measurement: repeating it would only lengthen the run.
BENCHMARK(BM_IdleTimerHostWakeupsPerSecond)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_IdleTimerHostWakeupsPerTimer)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_IdleTimerHostSleepsPerTimer)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_BareTimerWakeupsPerTimer)->UseManualTime()->Iterations(1)->Repetitions(1);
BENCHMARK(BM_OneWakeup)->UseManualTime()->Iterations(1)->Repetitions(1);

} // namespace

// The suite is also the idle host it measures, started again with BENCH_TIMER_HOST,
// and its bare floor, with BENCH_TIMER_BARE.
int main(int argc, char** argv) {
    if (std::getenv("BENCH_TIMER_HOST")) return idle_host();
    if (std::getenv("BENCH_TIMER_BARE")) return idle_bare();
    return bench::run_without_warm_up(argc, argv);
}
