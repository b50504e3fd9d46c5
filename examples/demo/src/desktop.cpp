#include <demo/desktop.h>
#include <demo/replay.h>

#include <winsys/display.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cinttypes>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace demo {
namespace {

struct Session {
    const DesktopOptions* options = nullptr;
    std::vector<PickRecord> picked;
};

std::atomic<bool> g_stop{false};

// Each pick is printed as it comes; another application's window joins the
// bar's group, so that the handle drags it too.
void on_event(const HostEvent& e, void* context) {
    auto& s = *static_cast<Session*>(context);
    if (e.kind != HostEvent::Pick || !e.pick) return;
    s.picked.push_back(*e.pick);
    if (e.pick->x_window) host_join_group(e.window);
    print_pick(s.options->out, s.picked.size(), *e.pick);
    std::fflush(s.options->out);
}

// Ends the message loop once a signal or the time limit asked for it.
BOOL on_idle(void*) {
    if (!g_stop.load()) return FALSE;
    PostQuitMessage(0);
    return TRUE;
}

void print_summary(const DesktopOptions& o, const Session& s) {
    const Odometer& odo = host_odometer();
    std::fprintf(o.out,
                 "step reports  %10" PRIu64 "\n"
                 "step sum      %10" PRId64 " px (%.1f cm), as the hook reports it\n"
                 "picks         %10" PRIu64 "\n",
                 odo.reports, odo.total, pixels_to_cm(static_cast<double>(odo.total), odo.dpi),
                 odo.picks);
    if (!o.json) return;
    std::fprintf(o.out,
                 "{\"step_reports\":%" PRIu64 ",\"step_sum\":%" PRId64 ",\"picks\":%" PRIu64
                 ",\"picked\":[",
                 odo.reports, odo.total, odo.picks);
    for (size_t i = 0; i < s.picked.size(); ++i) {
        if (i) std::fputc(',', o.out);
        json_pick(o.out, s.picked[i]);
    }
    std::fprintf(o.out, "]}\n");
}

// SIGINT, SIGTERM and the time limit are taken by a thread of their own, which
// then interrupts the main thread's wait until the loop has seen the request.
struct Signals {
    sigset_t set{};
    pthread_t main = pthread_self();
    std::thread waiter;
    std::atomic<bool> done{false};

    explicit Signals(int seconds) {
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        struct sigaction nudge {};
        nudge.sa_handler = [](int) {}; // only interrupts the wait
        sigaction(SIGUSR1, &nudge, nullptr);
        if (seconds > 0) alarm(static_cast<unsigned>(seconds));
        waiter = std::thread([this] {
            int sig = 0;
            sigwait(&set, &sig);
            g_stop = true;
            while (!done.load()) {
                pthread_kill(main, SIGUSR1);
                timespec pause{0, 50 * 1000 * 1000};
                nanosleep(&pause, nullptr);
            }
        });
    }
    ~Signals() {
        done = true;
        if (!g_stop.load()) pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        alarm(0);
    }
};

} // namespace

int run_desktop(const DesktopOptions& o) {
    if (!winsys_use_driver("x11")) {
        std::fprintf(stderr, "demo_host: %s\n", winsys_driver_error());
        return 1;
    }
    Session s;
    s.options = &o;
    HostOptions ho;
    ho.sink = on_event;
    ho.context = &s;
    ho.other_application = false;
    ho.dpi = o.dpi;
    if (!host_start(ho)) return 1;
    host_set_pick_mode(o.pick);
    g_stop = false;
    wsim_set_idle_handler(on_idle, nullptr);
    Signals signals(o.seconds);
    wsim_run_until_idle(); // shows the windows and takes in the other applications'
    std::fprintf(o.out, "ready\n");
    std::fflush(o.out);

    const HostWindows& w = host_windows();
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        DispatchMessage(&msg);
        if (!IsWindow(w.main) || !IsWindow(w.control)) break; // closed by its user
    }
    // What was delivered before the end is still handled.
    wsim_set_idle_handler(nullptr, nullptr);
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) DispatchMessage(&msg);
    signals.done = true;
    print_summary(o, s);
    host_stop();
    return 0;
}

} // namespace demo
