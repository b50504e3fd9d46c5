#include <demo/output.h>
#include <demo/replay.h>
#include <demo/session.h>

#include <winsys/display.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace demo {
namespace {

using Clock = std::chrono::steady_clock;

// The signals of the session, taken by a thread of its own: the first (or the
// time limit) stops the session, the second ends the process at once.
struct SignalTaker {
    sigset_t set{};
    std::thread* thread = nullptr; // never destroyed: exit() may come while it runs
    std::atomic<bool> quitting{false};
};
SignalTaker g_signals;
std::atomic<bool> g_stop{false};

// As of the message retrieved: what the user held when it happened.
bool held(int16_t key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// The window's handle, title and class, as a happening names it.
PickRecord window_of(HWND hwnd) {
    PickRecord w;
    w.window = hwnd;
    GetWindowText(hwnd, w.title, sizeof w.title);
    GetClassName(hwnd, w.class_name, sizeof w.class_name);
    return w;
}

} // namespace

void LiveSession::take_signals(LiveSession* session, int seconds) {
    SignalTaker& t = g_signals;
    sigemptyset(&t.set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&t.set, sig);
    // Blocked before any other thread starts, so that every thread leaves them to this one.
    pthread_sigmask(SIG_BLOCK, &t.set, nullptr);
    g_stop = false;
    t.quitting = false;
    if (seconds > 0) alarm(static_cast<unsigned>(seconds));
    t.thread = new std::thread([session] {
        int signals = 0;
        for (;;) {
            int sig = 0;
            if (sigwait(&g_signals.set, &sig) != 0) continue;
            if (g_signals.quitting) return;
            if (sig != SIGALRM && ++signals == 2) session->end_at_once(sig);
            g_stop = true;
            winsys_wake();
        }
    });
}

LiveSession::~LiveSession() {
    SignalTaker& t = g_signals;
    if (!t.thread) return;
    alarm(0);
    t.quitting = true;
    pthread_kill(t.thread->native_handle(), SIGALRM);
    t.thread->join();
    delete t.thread;
    t.thread = nullptr;
}

void LiveSession::end_at_once(int sig) {
    // The main thread may be stuck (a server that stopped answering): only
    // wait for it while it keeps the session, not for ever.
    bool published = false;
    if (keep_lock_.try_lock_for(std::chrono::milliseconds(200))) {
        if (kept_) _exit(status_);
        flush_output(options_.out);
        published = recording_ && !record_failed_ && recorder_.publish();
    }
    std::fprintf(stderr, "demo_host: a second signal: ended at once, without the summary%s\n",
                 published ? "; the recording holds every row up to its last flush" : "");
    _exit(128 + sig);
}

bool LiveSession::begin(double dpi) {
    take_signals(this, options_.seconds);
    if (!options_.record) return true;
    if (!recorder_.open(options_.record, dpi)) {
        record_failed();
        return false;
    }
    recording_ = true;
    return true;
}

void LiveSession::connect(HostOptions& host) {
    host.sink = on_event;
    host.mouse = on_mouse;
    host.context = this;
}

void LiveSession::ready() {
    ready_tick_ = GetTickCount();
    ready_ = true;
    std::fprintf(options_.out, "ready\n");
    for (const Happening& h : before_ready_) print(h);
    before_ready_.clear();
    flush_output(options_.out);
}

void LiveSession::check_capture() {
    const HWND now = GetCapture();
    if (now == captured_) return;
    Happening h;
    h.tick = GetTickCount();
    if (captured_) {
        h.kind = Happening::Release;
        h.window = capture_;
        happen(h);
    }
    captured_ = now;
    if (now) {
        capture_ = window_of(now);
        h.kind = Happening::Capture;
        h.window = capture_;
        happen(h);
    }
}

void LiveSession::on_event(const HostEvent& e, void* self) {
    auto& s = *static_cast<LiveSession*>(self);
    Happening h;
    h.tick = GetTickCount();
    if (e.kind == HostEvent::Step) {
        h.kind = Happening::Step;
        h.length = e.length;
        h.point = e.point;
    } else if (e.kind == HostEvent::Pick && e.pick) {
        s.picked_.push_back(*e.pick);
        h.kind = Happening::Pick;
        h.window = *e.pick;
        h.n = s.picked_.size();
    } else {
        return;
    }
    s.happen(h);
}

void LiveSession::happen(const Happening& h) {
    if (!ready_) {
        before_ready_.push_back(h);
        return;
    }
    print(h);
    flush_output(options_.out);
}

void LiveSession::print(const Happening& h) {
    FILE* out = options_.out;
    if (!options_.events) {
        if (h.kind == Happening::Pick) print_pick(out, h.n, h.window);
        return;
    }
    static const char* const kNames[] = {"step", "pick", "capture", "release"};
    char lead[64];
    std::snprintf(lead, sizeof lead, "\"event\":\"%s\",\"t\":%ld,", kNames[h.kind],
                  static_cast<long>(static_cast<int32_t>(h.tick - ready_tick_)));
    switch (h.kind) {
    case Happening::Step:
        std::fprintf(out, "{%s\"length\":%ld,\"point\":[%d,%d]}\n", lead,
                     static_cast<long>(h.length), h.point.x, h.point.y);
        break;
    case Happening::Pick:
        json_pick(out, h.window, lead);
        std::fputc('\n', out);
        break;
    case Happening::Capture:
    case Happening::Release:
        std::fprintf(out, "{%s\"hwnd\":%u,\"title\":", lead, h.window.window);
        json_string(out, h.window.title);
        std::fprintf(out, ",\"class\":");
        json_string(out, h.window.class_name);
        std::fprintf(out, "}\n");
        break;
    }
}

void LiveSession::on_mouse(UINT message, POINT pt, void* self) {
    auto& s = *static_cast<LiveSession*>(self);
    s.check_capture();
    s.record(message, pt);
}

// Every mouse message the host retrieved, anywhere, with the modifier keys
// held: what the hook measured, row for row.
void LiveSession::record(UINT message, POINT pt) {
    if (!recording_ || record_failed_) return;
    const char* button = "NoButton";
    const char* state = nullptr;
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        state = held(VK_LBUTTON) || held(VK_RBUTTON) ? "Drag" : "Move";
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        button = "Left";
        state = "Pressed";
        break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        button = "Left";
        state = "Released";
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
        button = "Right";
        state = "Pressed";
        break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        button = "Right";
        state = "Released";
        break;
    default:
        return;
    }
    uint8_t keys = 0;
    if (held(VK_SHIFT)) keys |= kKeyShift;
    if (held(VK_CONTROL)) keys |= kKeyCtrl;
    if (held(VK_MENU)) keys |= kKeyAlt;
    if (!recorder_.row(GetTickCount(), button, state, pt.x, pt.y, keys)) {
        record_failed();
        return;
    }
    if (Clock::now() - flushed_ >= kRecordFlush) flush_recording();
}

// So that the file holds every row up to a moment ago, whatever ends the session.
void LiveSession::flush_recording() {
    flushed_ = Clock::now();
    if (recording_ && !record_failed_ && !recorder_.flush()) record_failed();
}

BOOL LiveSession::on_idle(void* self) {
    auto& s = *static_cast<LiveSession*>(self);
    s.flush_recording();
    if (!g_stop.load()) return FALSE;
    PostQuitMessage(0);
    return TRUE;
}

void LiveSession::run(const std::function<void(const MSG&)>& filter,
                      const std::function<bool()>& go_on) {
    wsim_set_idle_handler(on_idle, this);
    MSG msg;
    // A host behind its input never runs dry: the stop is looked for at each message too.
    while (!g_stop.load() && GetMessage(&msg, 0, 0, 0)) {
        if (filter) filter(msg);
        DispatchMessage(&msg);
        check_capture();
        if (Clock::now() - flushed_ >= kRecordFlush) flush_recording();
        if (go_on && !go_on()) break;
    }
    // What was delivered before the end is still handled, within a bound: a
    // signal ends the session in well under a second, backlog or not.  The
    // driver may still hold some of it (the pointer's recording comes later
    // than the keys), so an empty queue ends the drain only once it holds none.
    wsim_set_idle_handler(nullptr, nullptr);
    const auto deadline = Clock::now() + kStopDrain;
    while (Clock::now() < deadline) {
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (winsys_input_pending() == 0) break;
            continue;
        }
        if (msg.message == WM_QUIT) continue;
        DispatchMessage(&msg);
        check_capture();
    }
}

int LiveSession::finish() {
    std::lock_guard<std::timed_mutex> guard(keep_lock_);
    int rc = finish_recording() ? 0 : 1;
    if (const char* why = winsys_display_lost()) {
        std::fprintf(stderr, "demo_host: %s: the session ends with what was measured\n", why);
        rc = 1;
    }
    print_summary();
    if (options_.out == stdout ? !close_stdout() : !flush_output(options_.out)) rc = 1;
    kept_ = true;
    status_ = rc;
    return rc;
}

// Reported once; the exit status says so.
void LiveSession::record_failed() {
    record_failed_ = true;
    std::fprintf(stderr, "demo_host: cannot write the recording %s: %s\n", options_.record,
                 std::strerror(errno));
}

bool LiveSession::finish_recording() {
    if (!recording_) return !record_failed_;
    recording_ = false;
    if (!record_failed_ && !recorder_.commit()) record_failed();
    return !record_failed_;
}

// What was received and never measured: the input still waiting when the
// session ended (a host behind its input), 0 normally.
void LiveSession::print_summary() {
    const Measures m = measures_of(host_odometer());
    const unsigned long unmeasured = winsys_input_pending();
    if (unmeasured > 0)
        std::fprintf(stderr,
                     "demo_host: %lu input events received were not measured: the session "
                     "ended before the host took them in\n",
                     unmeasured);
    print_measures(options_.out, m);
    std::fprintf(options_.out, "unmeasured    %10lu\n", unmeasured);
    if (options_.json) {
        std::fputc('{', options_.out);
        json_measures(options_.out, m, picked_);
        std::fprintf(options_.out, ",\"unmeasured\":%lu}\n", unmeasured);
    }
    flush_output(options_.out);
}

} // namespace demo
