// Messages: the queue, sending, posting, retrieval and dispatch.
//
// | real system                                     | here                                     |
// |-------------------------------------------------|------------------------------------------|
// | one queue per task, 8 posted messages by default | one queue, 4096 by default, a full      |
// |                                                  | queue answers FALSE and is counted      |
// | sent, posted, input, paint, timers              | posted, WM_QUIT, input, paint, timers,   |
// |                                                  | then the idle handler                   |
// | GetMessage waits                                | waits under a real driver, until input or|
// |                                                  | the next timer; headless, it never waits:|
// |                                                  | 0 with WM_NULL when empty               |
//
// WM_QUIT is retrieved whatever the window filter, when the range admits it.
// PostMessage to window 0 queues a message for the task itself.
#include "ring.h"
#include "seam.h"
#include "wm.h"

#include <winsys/classic.h>

#include <algorithm>
#include <functional>

namespace ws {
namespace {

struct MessageState {
    Ring<MSG> posted;
    int limit = 4096;
    int dropped = 0;
    bool quit = false;
    int16_t quit_code = 0;
    DWORD last_time = 0;
    WsimIdleHandler idle = nullptr;
    void* idle_context = nullptr;
    bool in_idle = false;
};

constinit Immortal<MessageState> state;
MessageState& st() {
    return state.value;
}

bool take_posted(MSG* out, const Filter& filter, bool remove) {
    Ring<MSG>& q = st().posted;
    for (size_t i = 0; i < q.size(); ++i) {
        const MSG& m = q[i];
        if (filter.admits(m.hwnd, m.message)) {
            *out = m;
            if (remove) {
                if (i == 0)
                    q.pop_front();
                else
                    q.erase(i);
            }
            return true;
        }
    }
    return false;
}

// The idle handler may add work; one that claims to but adds nothing ends the wait.
bool run_idle() {
    MessageState& s = st();
    if (!s.idle || s.in_idle) return false;
    const auto work = [&s] {
        return s.posted.size() + input_pending() + static_cast<size_t>(paint_pending()) +
               static_cast<size_t>(timers_due());
    };
    size_t before = work();
    bool quit_before = s.quit;
    s.in_idle = true;
    BOOL more = s.idle(s.idle_context);
    s.in_idle = false;
    size_t after = work();
    return more && (after != before || s.quit != quit_before);
}

// Under a real driver the queue running dry first takes in what the driver
// already has, then shows what changed, then (GetMessage) waits for more.
bool retrieve_in_order(MSG* out, const Filter& filter, bool remove, bool wait) {
    MessageState& s = st();
    bool polled = false;
    for (;;) {
        const size_t posted = s.posted.size();
        const bool quit = s.quit;
        bool got = take_posted(out, filter, remove);
        if (!got && s.quit && filter.admits(WM_QUIT)) {
            *out = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, now(), cursor()};
            if (remove) s.quit = false;
            got = true;
        }
        if (!got) got = input_retrieve(out, filter, remove);
        if (!got) got = take_paint(out, filter);
        if (!got) got = take_timer(out, filter, remove);
        if (got) {
            s.last_time = out->time;
            return true;
        }
        if (driver_live && !polled) {
            polled = true;
            driver_pump(0);
            continue;
        }
        if (driver_live) damage_present(false);
        if (run_idle()) {
            polled = false;
            continue;
        }
        if (!driver_live || !wait) return false;
        // A hook may have posted while input was taken (a pick report over
        // another application's window, whose message was then dropped).
        if (s.posted.size() != posted || s.quit != quit) continue;
        driver_pump(timers_timeout(filter));
    }
}

bool retrieve(MSG* out, const Filter& filter, bool remove, bool wait) {
    modules_collect();
    if (driver_live) damage_present(true); // a long drag is drawn as it goes
    MessageState& s = st();
    // Nothing posted and no quit: input comes first, the common case of a busy pointer.
    if (s.posted.empty() && !s.quit && input_retrieve(out, filter, remove)) {
        s.last_time = out->time;
        return true;
    }
    return retrieve_in_order(out, filter, remove, wait);
}

} // namespace

void messages_reset() {
    MessageState& s = st();
    s.posted.clear();
    s.limit = 4096;
    s.dropped = 0;
    s.quit = false;
    s.quit_code = 0;
    s.last_time = 0;
    s.idle = nullptr;
    s.idle_context = nullptr;
}
namespace {
const ResetStep registered{Part::Messages, messages_reset};
} // namespace

void messages_forget(Window* w) {
    HWND hwnd = w->handle;
    st().posted.remove_if([hwnd](const MSG& m) { return m.hwnd == hwnd; });
    validate(w);
    timers_forget(hwnd);
}

namespace {
// PostMessage, untraced.
BOOL post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != 0 && !window_get(hwnd)) return FALSE;
    if (faults_scheduled && fault_hit(WSIM_FAULT_POST_MESSAGE)) return FALSE;
    MessageState& s = st();
    if (static_cast<int>(s.posted.size()) >= s.limit) {
        ++s.dropped;
        return FALSE;
    }
    return failing_with<BOOL>(FALSE, [&] {
        s.posted.push_back(MSG{hwnd, message, wParam, lParam, now(), cursor()});
        return TRUE;
    });
}
} // namespace

bool track_mouse(HWND hwnd, const std::function<void(const MSG&)>& on_mouse) {
    SetCapture(hwnd);
    bool released = false;
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        if (!IsWindow(hwnd)) break;
        if (m.message == kSysTimer && m.hwnd == hwnd && m.lParam == 0) {
            on_mouse(m);
            continue;
        }
        if (m.message < WM_MOUSEFIRST || m.message > WM_MOUSELAST) {
            DispatchMessage(&m);
            continue;
        }
        on_mouse(m);
        if (m.message == WM_LBUTTONUP) {
            released = true;
            break;
        }
    }
    if (m.message == WM_QUIT) PostQuitMessage(static_cast<int16_t>(m.wParam));
    if (GetCapture() == hwnd) ReleaseCapture();
    return released;
}

namespace {

// The box acts only on a release inside it.
bool track_box(HWND hwnd, int16_t code) {
    bool inside = false;
    track_mouse(hwnd, [&](const MSG& m) {
        const Window* w = window_get(hwnd);
        if (m.message == WM_LBUTTONUP) inside = w && window_hit_code(w, m.pt) == code;
    });
    return inside;
}

LRESULT system_command(HWND hwnd, WPARAM command, LPARAM lParam) {
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(hwnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        ShowWindow(hwnd, SW_RESTORE);
        break;
    case SC_MOVE:
        drag_window(hwnd, 0, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case SC_SIZE:
        drag_window(hwnd, static_cast<uint16_t>(command & 0xF),
                    POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    default:
        break;
    }
    return 0;
}

// The command a release on a caption box, or a double click on the caption or
// the system menu, gives; 0 for none.
WPARAM frame_command(const Window* w, int16_t code, bool double_click) {
    const bool zoomed = (w->style & WS_MAXIMIZE) != 0;
    switch (code) {
    case HTSYSMENU:
        return double_click ? SC_CLOSE : 0;
    case HTMINBUTTON:
        return double_click ? 0 : SC_MINIMIZE;
    case HTMAXBUTTON:
        return double_click ? 0 : (zoomed ? SC_RESTORE : SC_MAXIMIZE);
    case HTCAPTION:
        if (!double_click) return 0;
        if (w->style & WS_MINIMIZE) return SC_RESTORE;
        if (w->style & WS_MAXIMIZEBOX) return zoomed ? SC_RESTORE : SC_MAXIMIZE;
        return 0;
    default:
        return 0;
    }
}

} // namespace

void messages_counters(WsimCounters& out) {
    out.queued_messages = static_cast<int>(st().posted.size());
    out.dropped_posts = st().dropped;
}

} // namespace ws

using namespace ws;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    if (!w) return 0;
    // Untraced, the procedure's call stays the last thing done.
    if (!tracing(Channel::Msg)) [[likely]]
        return answer32(w->proc(hwnd, message, wParam, lParam));
    const LRESULT result = answer32(w->proc(hwnd, message, wParam, lParam));
    trace_line(Channel::Msg, hwnd, message, wParam, lParam, result);
    return result;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WS_OWNER_ONLY(FALSE);
    const BOOL posted = post(hwnd, message, wParam, lParam);
    WS_TRACE(Channel::Msg, hwnd, message, wParam, lParam, posted ? "posted" : "refused");
    return posted;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max) {
    WS_OWNER_ONLY(FALSE);
    if (!msg) return FALSE;
    if (!retrieve(msg, Filter{hwnd, filter_min, filter_max}, true, true)) {
        *msg = MSG{0, WM_NULL, 0, 0, now(), cursor()};
        return FALSE;
    }
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    WS_OWNER_ONLY(FALSE);
    if (!msg) return FALSE;
    return retrieve(msg, Filter{hwnd, filter_min, filter_max}, (remove & PM_REMOVE) != 0, false)
               ? TRUE
               : FALSE;
}

// A timer's message with its procedure calls the procedure, window or none.
LRESULT DispatchMessage(const MSG* msg) {
    WS_OWNER_ONLY(0);
    if (!msg) return 0;
    if ((msg->message == WM_TIMER || msg->message == kSysTimer) && msg->lParam != 0) {
        if (TIMERPROC proc = timer_proc(msg->hwnd, msg->wParam, msg->lParam, msg->message)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
    }
    Window* w = window_get(msg->hwnd);
    if (!w) return 0;
    HWND hwnd = msg->hwnd;
    uint32_t serial = w->serial;
    LRESULT result = answer32(w->proc(hwnd, msg->message, msg->wParam, msg->lParam));
    if (msg->message == WM_PAINT && (w = window_live(hwnd, serial)) != nullptr) validate(w);
    return result;
}

// Until a message is there to retrieve, a timer's included; headless, at once.
void WaitMessage(void) {
    WS_OWNER_ONLY();
    MSG m;
    retrieve(&m, Filter{}, false, true);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return erase_background(w) ? 1 : 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCHITTEST:
        return window_hit_code(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCCREATE:
    case WM_NCACTIVATE:
        return TRUE;
    case WM_NCCALCSIZE: {
        // The window's rectangle in its parent's client area becomes the client area's.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        const Box c = client_box(w), b = window_box(w);
        *r = RECT{static_cast<int16_t>(r->left + c.left - b.left),
                  static_cast<int16_t>(r->top + c.top - b.top),
                  static_cast<int16_t>(r->right - (b.right - c.right)),
                  static_cast<int16_t>(r->bottom - (b.bottom - c.bottom))};
        return 0;
    }
    case WM_ACTIVATE:
        if (wParam != WA_INACTIVE && HIWORD(lParam) == 0) SetFocus(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->style & WS_CHILD) {
            const LRESULT parent = SendMessage(w->tree_parent->handle, message, wParam, lParam);
            if (parent) return parent;
        }
        return MA_ACTIVATE;
    case WM_SYSCOMMAND:
        return system_command(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window, as the old system's did.
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            while (w->tree_parent && w->tree_parent != desktop()) w = w->tree_parent;
            SendMessage(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SETCURSOR:
        return cursor_default(w, wParam, lParam);
    case WM_NCLBUTTONDOWN: {
        const auto code = static_cast<int16_t>(wParam);
        if (code == HTVSCROLL || code == HTHSCROLL) {
            scroll_bar_press(hwnd, code == HTVSCROLL,
                             POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        // The caption moves the window and the border sizes it, as the old
        // system's system commands do: SC_MOVE with HTCAPTION, SC_SIZE with WMSZ_*.
        if (code == HTCAPTION) {
            SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            return 0;
        }
        if (code >= HTLEFT && code <= HTBOTTOMRIGHT) {
            SendMessage(hwnd, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(code - HTLEFT + 1),
                        lParam);
            return 0;
        }
        if (code != HTMINBUTTON && code != HTMAXBUTTON) return 0;
        if (!track_box(hwnd, code)) return 0;
        if ((w = window_get(hwnd)) == nullptr) return 0;
        if (const WPARAM command = frame_command(w, code, false))
            SendMessage(hwnd, WM_SYSCOMMAND, command, lParam);
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        // A second press on a scroll bar is a press like the first.
        if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
            scroll_bar_press(hwnd, wParam == HTVSCROLL,
                             POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        if (const WPARAM command = frame_command(w, static_cast<int16_t>(wParam), true))
            SendMessage(hwnd, WM_SYSCOMMAND, command, lParam);
        return 0;
    case WM_SETTEXT:
        SetWindowText(hwnd, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return GetWindowText(hwnd, reinterpret_cast<LPSTR>(lParam), static_cast<int16_t>(wParam));
    default:
        return 0;
    }
}

void PostQuitMessage(int16_t exit_code) {
    WS_OWNER_ONLY();
    st().quit = true;
    st().quit_code = exit_code;
}

DWORD GetTickCount(void) {
    WS_OWNER_ONLY(0);
    return now();
}

DWORD GetMessageTime(void) {
    WS_OWNER_ONLY(0);
    return st().last_time;
}

int wsim_run_until_idle(void) {
    WS_OWNER_ONLY(0);
    int dispatched = 0;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        DispatchMessage(&msg);
        ++dispatched;
    }
    return dispatched;
}

void wsim_set_idle_handler(WsimIdleHandler handler, void* context) {
    WS_OWNER_ONLY();
    st().idle = handler;
    st().idle_context = context;
}

void wsim_set_queue_limit(int messages) {
    WS_OWNER_ONLY();
    st().limit = std::max(messages, 0);
}
