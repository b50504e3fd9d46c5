#include <demo/desktop.h>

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

struct Picked {
    DWORD time = 0;
    uint64_t window = 0; // the X window id; 0 for one of the host's own
    HWND handle = 0;
    std::string title, cls;
    RECT rect{};
    POINT point{};
};

struct Session {
    const DesktopOptions* options = nullptr;
    MSG current{}; // the message being dispatched: a pick's time and point
    std::vector<Picked> picked;
};

std::atomic<bool> g_stop{false};

void on_event(const HostEvent& e, void* context) {
    auto& s = *static_cast<Session*>(context);
    if (e.kind != HostEvent::Pick) return;
    Picked p;
    p.time = s.current.time;
    p.point = s.current.pt;
    p.handle = e.window;
    p.window = winsys_foreign_id(e.window);
    p.title = e.title;
    char cls[128] = {};
    GetClassName(e.window, cls, sizeof cls);
    p.cls = cls;
    GetWindowRect(e.window, &p.rect);
    // Another application's window joins the bar's group: the handle drags it too.
    if (p.window) host_join_group(e.window);
    std::fprintf(s.options->out,
                 "pick at %" PRIu32 " ms: window 0x%" PRIx64 " handle 0x%04x \"%s\" class \"%s\" "
                 "rect (%d, %d, %d, %d) clicked at (%d, %d)\n",
                 p.time, p.window, p.handle, p.title.c_str(), p.cls.c_str(), p.rect.left,
                 p.rect.top, p.rect.right, p.rect.bottom, p.point.x, p.point.y);
    std::fflush(s.options->out);
    s.picked.push_back(std::move(p));
}

// Ends the message loop once a signal or the time limit asked for it.
BOOL on_idle(void*) {
    if (!g_stop.load()) return FALSE;
    PostQuitMessage(0);
    return TRUE;
}

void json_string(FILE* out, const std::string& text) {
    std::fputc('"', out);
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            std::fprintf(out, "\\%c", c);
        else if (c < 0x20)
            std::fprintf(out, "\\u%04x", c);
        else
            std::fputc(c, out);
    }
    std::fputc('"', out);
}

void print_summary(const DesktopOptions& o, const Session& s) {
    const Odometer& odo = host_odometer();
    std::fprintf(o.out,
                 "step reports  %10" PRIu64 "\n"
                 "step sum      %10" PRId64 " px (%.1f cm)\n"
                 "picks         %10" PRIu64 "\n",
                 odo.reports, odo.total, pixels_to_cm(odo.total), odo.picks);
    if (!o.json) return;
    std::fprintf(o.out,
                 "{\"step_reports\":%" PRIu64 ",\"step_sum\":%" PRId64 ",\"picks\":%" PRIu64
                 ",\"picked\":[",
                 odo.reports, odo.total, odo.picks);
    for (size_t i = 0; i < s.picked.size(); ++i) {
        const Picked& p = s.picked[i];
        std::fprintf(o.out,
                     "%s{\"time\":%" PRIu32 ",\"window\":%" PRIu64 ",\"handle\":%u,\"title\":",
                     i ? "," : "", p.time, p.window, p.handle);
        json_string(o.out, p.title);
        std::fprintf(o.out, ",\"class\":");
        json_string(o.out, p.cls);
        std::fprintf(o.out, ",\"rect\":[%d,%d,%d,%d],\"point\":[%d,%d]}", p.rect.left, p.rect.top,
                     p.rect.right, p.rect.bottom, p.point.x, p.point.y);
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
        s.current = msg;
        DispatchMessage(&msg);
        if (!IsWindow(w.main) || !IsWindow(w.control)) break; // closed by its user
    }
    // What was delivered before the end is still handled.
    wsim_set_idle_handler(nullptr, nullptr);
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) {
            s.current = msg;
            DispatchMessage(&msg);
        }
    signals.done = true;
    print_summary(o, s);
    host_stop();
    return 0;
}

} // namespace demo
