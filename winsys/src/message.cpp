// Messages: the queue, sending, posting, retrieval, dispatch and painting.
//
// | real system                                     | here                                     |
// |-------------------------------------------------|------------------------------------------|
// | one queue per task, 8 posted messages by default | one queue, 4096 by default, a full      |
// |                                                  | queue answers FALSE and is counted      |
// | sent, posted, input, paint, timers              | posted, WM_QUIT, input, paint, then the  |
// |                                                  | idle handler (no timers)                |
// | GetMessage waits                                | never waits: 0 with WM_NULL when empty   |
// | update regions                                  | one bounding rectangle per window        |
// | WM_PAINT first to the topmost window            | in painting order: parents first, bottom |
// |                                                  | to top                                  |
//
// WM_QUIT is retrieved whatever the window filter, when the range admits it.
// PostMessage to window 0 queues a message for the task itself.  A WM_PAINT the
// procedure leaves unvalidated is validated after dispatch, so it cannot loop.
#include "ring.h"
#include "seam.h"
#include "wm.h"

#include <algorithm>

namespace ws {
namespace {

struct MessageState {
    Ring<MSG> posted;
    int limit = 4096;
    int dropped = 0;
    bool quit = false;
    int16_t quit_code = 0;
    DWORD last_time = 0;
    int paint_pending = 0; // windows with an update region
    WsimIdleHandler idle = nullptr;
    void* idle_context = nullptr;
    bool in_idle = false;
    // The area BeginPaint is erasing, for DefWindowProc's WM_ERASEBKGND.
    HWND erasing = 0;
    RECT erase_rect{};
};

constinit Immortal<MessageState> state;
MessageState& st() {
    return state.value;
}

bool take_posted(MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
    Ring<MSG>& q = st().posted;
    for (size_t i = 0; i < q.size(); ++i) {
        const MSG& m = q[i];
        if ((hwnd == 0 || m.hwnd == hwnd) && in_filter(m.message, min, max)) {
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

Window* find_paint(Window* w, HWND hwnd) {
    if (!w->visible) return nullptr;
    if (w->has_update && (hwnd == 0 || w->handle == hwnd)) return w;
    for (size_t i = 0; i < w->children.size(); ++i)
        if (Window* found = find_paint(w->children[i], hwnd)) return found;
    return nullptr;
}

bool take_paint(MSG* out, HWND hwnd, UINT min, UINT max) {
    if (st().paint_pending == 0 || !in_filter(WM_PAINT, min, max)) return false;
    Window* w = find_paint(desktop(), hwnd);
    if (!w) return false;
    *out = MSG{w->handle, WM_PAINT, 0, 0, now(), cursor()};
    return true;
}

// The idle handler may add work; one that claims to but adds nothing ends the wait.
bool run_idle() {
    MessageState& s = st();
    if (!s.idle || s.in_idle) return false;
    size_t before = s.posted.size() + input_pending() + static_cast<size_t>(s.paint_pending);
    bool quit_before = s.quit;
    s.in_idle = true;
    BOOL more = s.idle(s.idle_context);
    s.in_idle = false;
    size_t after = s.posted.size() + input_pending() + static_cast<size_t>(s.paint_pending);
    return more && (after != before || s.quit != quit_before);
}

// Under a real driver the queue running dry first takes in what the driver
// already has, then shows what changed, then (GetMessage) waits for more.
bool retrieve_in_order(MSG* out, HWND hwnd, UINT min, UINT max, bool remove, bool wait) {
    MessageState& s = st();
    bool polled = false;
    for (;;) {
        const size_t posted = s.posted.size();
        const bool quit = s.quit;
        bool got = take_posted(out, hwnd, min, max, remove);
        if (!got && s.quit && in_filter(WM_QUIT, min, max)) {
            *out = MSG{0, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, now(), cursor()};
            if (remove) s.quit = false;
            got = true;
        }
        if (!got) got = input_retrieve(out, hwnd, min, max, remove);
        if (!got) got = take_paint(out, hwnd, min, max);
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
        driver_pump(-1);
    }
}

bool retrieve(MSG* out, HWND hwnd, UINT min, UINT max, bool remove, bool wait) {
    modules_collect();
    if (driver_live) damage_present(true); // a long drag is drawn as it goes
    MessageState& s = st();
    // Nothing posted and no quit: input comes first, the common case of a busy pointer.
    if (s.posted.empty() && !s.quit && input_retrieve(out, hwnd, min, max, remove)) {
        s.last_time = out->time;
        return true;
    }
    return retrieve_in_order(out, hwnd, min, max, remove, wait);
}

void shrink_to(RECT& r, int16_t width, int16_t height) {
    r.left = std::max<int16_t>(r.left, 0);
    r.top = std::max<int16_t>(r.top, 0);
    r.right = std::min(r.right, width);
    r.bottom = std::min(r.bottom, height);
}

bool empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

void invalidate_all(Window* w, const RECT* rect, bool erase) {
    invalidate(w, rect, erase);
    for (size_t i = 0; i < w->children.size(); ++i) invalidate_all(w->children[i], rect, erase);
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
    s.paint_pending = 0;
    s.idle = nullptr;
    s.idle_context = nullptr;
    s.erasing = 0;
}

void messages_forget(Window* w) {
    HWND hwnd = w->handle;
    st().posted.remove_if([hwnd](const MSG& m) { return m.hwnd == hwnd; });
    validate(w);
}

void messages_counters(WsimCounters& out) {
    out.queued_messages = static_cast<int>(st().posted.size());
    out.dropped_posts = st().dropped;
}

void invalidate(Window* w, const RECT* rect, bool erase) {
    RECT r = rect ? *rect : RECT{0, 0, w->client.width, w->client.height};
    shrink_to(r, w->client.width, w->client.height);
    if (empty(r)) return;
    if (!w->has_update) {
        w->has_update = true;
        w->update = r;
        w->erase = false;
        ++st().paint_pending;
    } else {
        RECT& u = w->update;
        u = RECT{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                 std::max(u.bottom, r.bottom)};
    }
    w->erase = w->erase || erase;
}

void validate(Window* w) {
    if (!w->has_update) return;
    w->has_update = false;
    w->erase = false;
    w->update = RECT{};
    --st().paint_pending;
}

} // namespace ws

using namespace ws;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = window_get(hwnd);
    return w ? w->proc(hwnd, message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd != 0 && !window_get(hwnd)) return FALSE;
    if (faults_scheduled && fault_hit(WSIM_FAULT_POST_MESSAGE)) return FALSE;
    MessageState& s = st();
    if (static_cast<int>(s.posted.size()) >= s.limit) {
        ++s.dropped;
        return FALSE;
    }
    s.posted.push_back(MSG{hwnd, message, wParam, lParam, now(), cursor()});
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max) {
    if (!msg) return FALSE;
    if (!retrieve(msg, hwnd, filter_min, filter_max, true, true)) {
        *msg = MSG{0, WM_NULL, 0, 0, now(), cursor()};
        return FALSE;
    }
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    if (!msg) return FALSE;
    return retrieve(msg, hwnd, filter_min, filter_max, (remove & PM_REMOVE) != 0, false) ? TRUE
                                                                                         : FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    Window* w = window_get(msg->hwnd);
    if (!w) return 0;
    HWND hwnd = msg->hwnd;
    uint32_t serial = w->serial;
    LRESULT result = w->proc(hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT && (w = window_live(hwnd, serial)) != nullptr) validate(w);
    return result;
}

BOOL TranslateMessage(const MSG* /*msg*/) {
    return FALSE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = window_get(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        uint32_t rgb = 0;
        if (!window_background(w, &rgb)) return 0;
        MessageState& s = st();
        fill_client(w, s.erasing == hwnd ? s.erase_rect
                                         : RECT{0, 0, w->client.width, w->client.height});
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCHITTEST:
        return window_hit_code(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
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
    st().quit = true;
    st().quit_code = exit_code;
}

DWORD GetMessageTime(void) {
    return st().last_time;
}

// Window 0 invalidates every window.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (hwnd == 0) {
        invalidate_all(desktop(), rect, erase != FALSE);
        return;
    }
    if (Window* w = window_get(hwnd)) invalidate(w, rect, erase != FALSE);
}

// The update region is one rectangle: a validated band along a side shrinks it,
// one that covers it clears it, anything else leaves it as it is.
void ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = window_get(hwnd);
    if (!w || !w->has_update) return;
    if (!rect) {
        validate(w);
        return;
    }
    RECT& u = w->update;
    const RECT& v = *rect;
    bool spans_x = v.left <= u.left && v.right >= u.right;
    bool spans_y = v.top <= u.top && v.bottom >= u.bottom;
    if (spans_x && spans_y) {
        validate(w);
    } else if (spans_x && v.top <= u.top && v.bottom > u.top) {
        u.top = v.bottom;
    } else if (spans_x && v.bottom >= u.bottom && v.top < u.bottom) {
        u.bottom = v.top;
    } else if (spans_y && v.left <= u.left && v.right > u.left) {
        u.left = v.right;
    } else if (spans_y && v.right >= u.right && v.left < u.right) {
        u.right = v.left;
    }
}

void UpdateWindow(HWND hwnd) {
    Window* w = window_get(hwnd);
    if (!w || !w->has_update || !window_shown(w)) return;
    uint32_t serial = w->serial;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    if ((w = window_live(hwnd, serial)) != nullptr) validate(w);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* w = window_get(hwnd);
    if (!w || !paint) return 0;
    uint32_t serial = w->serial;
    *paint = PAINTSTRUCT{};
    bool erase = w->erase;
    if (w->has_update) paint->rcPaint = w->update;
    validate(w);
    paint->hdc = GetDC(hwnd);
    if (erase) {
        MessageState& s = st();
        HWND outer = s.erasing;
        RECT outer_rect = s.erase_rect;
        s.erasing = hwnd;
        s.erase_rect = paint->rcPaint;
        LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, paint->hdc, 0);
        s.erasing = outer;
        s.erase_rect = outer_rect;
        // The procedure left the background to the painter.
        paint->fErase = erased == 0 ? TRUE : FALSE;
    }
    if (!window_live(hwnd, serial)) {
        if (paint->hdc) ReleaseDC(hwnd, paint->hdc);
        paint->hdc = 0;
    }
    return paint->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
}

int wsim_run_until_idle(void) {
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
    st().idle = handler;
    st().idle_context = context;
}

void wsim_set_queue_limit(int messages) {
    st().limit = std::max(messages, 0);
}
