#include <demo/replay.h>
#include <demo/session.h>

#include <winsys/display.h>
#include <winsys/winsys.h>

#include <cerrno>
#include <cstring>

namespace demo {
namespace {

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

bool LiveSession::begin(double dpi) {
    if (!options_.record) return true;
    if (!trace_.open(options_.record, dpi)) {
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
    std::fflush(options_.out);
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
    std::fflush(options_.out);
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
    if (!trace_.row(GetTickCount(), button, state, pt.x, pt.y, keys)) record_failed();
}

// Reported once; the exit status says so.
void LiveSession::record_failed() {
    record_failed_ = true;
    std::fprintf(stderr, "demo_host: cannot write the trace %s: %s\n", options_.record,
                 std::strerror(errno));
}

bool LiveSession::finish_recording() {
    if (!recording_) return !record_failed_;
    recording_ = false;
    if (!record_failed_ && !trace_.commit()) record_failed();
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
    std::fflush(options_.out);
}

} // namespace demo
