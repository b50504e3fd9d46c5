#include <demo/desktop.h>
#include <demo/odometer.h>
#include <demo/session.h>

#include <winsys/display.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace demo {
namespace {

std::atomic<bool> g_stop{false};

// Another application's window picked joins the bar's group, so that the
// handle drags it too.
void on_event(const HostEvent& e, void* session) {
    LiveSession::on_event(e, session);
    if (e.kind == HostEvent::Pick && e.pick && e.pick->x_window) host_join_group(e.window);
}

// Ends the message loop once a signal or the time limit asked for it.
BOOL on_idle(void*) {
    if (!g_stop.load()) return FALSE;
    PostQuitMessage(0);
    return TRUE;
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
    // The density is the session's from the start: its recording carries it.
    const double dpi = o.dpi > 0 ? o.dpi : display_dpi();
    LiveOptions lo;
    lo.events = o.events;
    lo.json = o.json;
    lo.record = o.record;
    lo.out = o.out;
    LiveSession session(lo);
    if (!session.begin(dpi)) return 1;
    if (!winsys_use_driver("x11")) {
        std::fprintf(stderr, "demo_host: %s\n", winsys_driver_error());
        return 1;
    }
    HostOptions ho;
    session.connect(ho);
    ho.sink = on_event;
    ho.other_application = false;
    ho.dpi = dpi;
    if (!host_start(ho)) return 1;
    host_set_pick_mode(o.pick);
    g_stop = false;
    wsim_set_idle_handler(on_idle, nullptr);
    Signals signals(o.seconds);
    wsim_run_until_idle(); // shows the windows and takes in the other applications'
    session.ready();

    const HostWindows& w = host_windows();
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        DispatchMessage(&msg);
        session.check_capture();
        if (!IsWindow(w.main) || !IsWindow(w.control)) break; // closed by its user
    }
    // What was delivered before the end is still handled.
    wsim_set_idle_handler(nullptr, nullptr);
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) {
            DispatchMessage(&msg);
            session.check_capture();
        }
    signals.done = true;
    const int rc = session.finish_recording() ? 0 : 1;
    session.print_summary();
    host_stop();
    return rc;
}

} // namespace demo
