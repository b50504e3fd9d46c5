// Input: injected events, routing, capture, focus, key state and double clicks.
//
// | real system                                    | here                                      |
// |------------------------------------------------|-------------------------------------------|
// | hardware events in a system queue              | injected events in one input queue        |
// | routed when the message is retrieved           | hit-tested when injected; the capture and |
// |                                                |  the focus as they are at retrieval       |
// | WM_NCHITTEST asks the window for its hit code  | the frame decides: caption, border, client|
// | double-click box and time are settings         | 4 px either way, 500 ms of virtual time   |
// | keyboard messages with scan codes and repeats  | WM_KEYDOWN/WM_KEYUP, repeat count 1       |
// | key state updated as messages are retrieved    | the same: GetKeyState answers as of the   |
// |                                                |  input message retrieved last             |
//
// An event keeps the window it was hit-tested to; if that window is gone by
// retrieval, the event is hit-tested again where the windows then stand.  A
// capture taken before retrieval wins over the hit test, so events queued
// ahead still follow a capture taken on the press that precedes them.
// Input is delivered in order: a filter that excludes the oldest event leaves
// every event queued.  A message the hooks discard does not count towards a
// double click.  GetCursorPos tells where the pointer is now, after every
// injected event, retrieved or not.
#include "ring.h"
#include "seam.h"
#include "wm.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ws {
namespace {

constexpr UINT kDoubleClickTime = 500;
constexpr int kDoubleClickDistance = 4;
constexpr uint8_t kHeld = 0x80;
constexpr uint8_t kToggled = 0x01;

enum class EventKind : uint8_t { Move, Button, Key };

struct Event {
    // The message as hit-tested at injection, with the key state after the event:
    // what retrieval hands out unless a capture, a freed window or a possible
    // double click asks for it to be formed again.  time and pt serve every kind.
    MSG msg{};
    Window* window = nullptr; // hit at injection, good while epoch holds
    uint32_t epoch = 0;
    uint32_t serial = 0;
    uint32_t seq = 0;
    int16_t hit = HTNOWHERE;
    EventKind kind = EventKind::Move;
    uint8_t code = 0; // the button, or the virtual key
    bool down = false;
    bool silent = false; // a key: changes the key state only, makes no message
};

struct Click {
    HWND hwnd = 0;
    uint32_t serial = 0;
    uint8_t button = 0;
    DWORD time = 0;
    POINT pt{};
    bool armed = false;
};

struct InputState {
    Ring<Event> queue;
    uint32_t next_seq = 1;
    POINT pointer{};
    std::array<uint8_t, 256> async{}; // now
    std::array<uint8_t, 256> sync{};  // as of the message retrieved last
    HWND capture = 0;
    HWND focus = 0;
    Click click;
    Window* forced_top = nullptr; // input_force_top
};

constinit Immortal<InputState> state;
InputState& st() {
    return state.value;
}

uint8_t button_key(int button) {
    return button == WSIM_LEFT ? VK_LBUTTON : VK_RBUTTON;
}

void press(std::array<uint8_t, 256>& keys, uint8_t key, bool down) {
    uint8_t& k = keys[key];
    if (down && !(k & kHeld)) k ^= kToggled;
    k = down ? (k | kHeld) : (k & ~kHeld);
}

uint8_t event_key(const Event& e) {
    return e.kind == EventKind::Button ? button_key(e.code) : e.code;
}

POINT clamp_to_screen(int16_t x, int16_t y) {
    desktop(); // starts the window manager, and with it the screen, if need be
    return POINT{std::clamp<int16_t>(x, 0, static_cast<int16_t>(screen_size.x - 1)),
                 std::clamp<int16_t>(y, 0, static_cast<int16_t>(screen_size.y - 1))};
}

POINT relative(POINT p, const Window* w) {
    POINT o = client_origin(w);
    return POINT{static_cast<int16_t>(p.x - o.x), static_cast<int16_t>(p.y - o.y)};
}

WPARAM key_flags(const std::array<uint8_t, 256>& k) {
    WPARAM f = 0;
    if (k[VK_LBUTTON] & kHeld) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & kHeld) f |= MK_RBUTTON;
    if (k[VK_SHIFT] & kHeld) f |= MK_SHIFT;
    if (k[VK_CONTROL] & kHeld) f |= MK_CONTROL;
    return f;
}

// The mouse message of event e for a window hit with that code; client is the
// point in its client coordinates.
void compose(const Event& e, const Window* w, int16_t hit, POINT client, bool double_click,
             const std::array<uint8_t, 256>& keys, MSG& msg) {
    bool in_client = hit == HTCLIENT;
    UINT message = in_client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    if (e.kind == EventKind::Button) {
        if (in_client)
            message = e.code == WSIM_LEFT ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        else
            message = e.code == WSIM_LEFT ? WM_NCLBUTTONDOWN : WM_NCRBUTTONDOWN;
        if (double_click)
            message += 2;
        else if (!e.down)
            message += 1;
    }
    msg.hwnd = w->handle;
    msg.message = message;
    if (in_client) {
        msg.wParam = key_flags(keys);
        msg.lParam = MAKELPARAM(client.x, client.y);
    } else {
        msg.wParam = static_cast<WPARAM>(hit);
        msg.lParam = MAKELPARAM(e.msg.pt.x, e.msg.pt.y);
    }
}

void queue_event(EventKind kind, uint8_t code, bool down, POINT pt) {
    InputState& s = st();
    uint8_t key = kind == EventKind::Button ? button_key(code) : code;
    if (kind != EventKind::Move) press(s.async, key, down);
    // Filled in place: the queue is the hot path.
    Event& e = s.queue.push();
    e.seq = s.next_seq++;
    e.kind = kind;
    e.code = code;
    e.down = down;
    e.silent = false; // slots are reused
    e.msg.pt = pt;
    e.msg.time = now();
    if (kind == EventKind::Key) {
        e.window = nullptr;
        return;
    }
    Located at = s.forced_top ? locate_within(s.forced_top, pt) : locate(pt);
    e.window = at.window;
    e.epoch = window_epoch;
    e.serial = at.window->serial;
    e.hit = at.code;
    POINT client{static_cast<int16_t>(pt.x - at.origin.x),
                 static_cast<int16_t>(pt.y - at.origin.y)};
    compose(e, at.window, at.code, client, false, s.async, e.msg);
}

struct Formed {
    Window* window = nullptr;
    int16_t hit = HTNOWHERE;
    bool double_click = false;
};

Window* live(HWND hwnd) {
    Window* w = window_get(hwnd);
    return (w && !w->destroying) ? w : nullptr;
}

// The message a mouse event makes now, written into msg; keys holds the state
// after the event.
Formed form_mouse(const Event& e, const std::array<uint8_t, 256>& keys, MSG& msg) {
    InputState& s = st();
    Formed f;
    POINT client{};
    Window* cap = s.capture ? live(s.capture) : nullptr;
    Window* hit_then = e.epoch == window_epoch ? e.window : window_live(e.msg.hwnd, e.serial);
    if (cap) {
        f.window = cap;
        f.hit = HTCLIENT;
        client = relative(e.msg.pt, cap);
    } else if (hit_then) {
        f.window = hit_then;
        f.hit = e.hit;
        if (e.hit == HTCLIENT)
            client = POINT{GET_X_LPARAM(e.msg.lParam), GET_Y_LPARAM(e.msg.lParam)};
    } else {
        Located at = locate(e.msg.pt);
        f.window = at.window;
        f.hit = at.code;
        client = POINT{static_cast<int16_t>(e.msg.pt.x - at.origin.x),
                       static_cast<int16_t>(e.msg.pt.y - at.origin.y)};
    }
    if (e.kind == EventKind::Button && e.down) {
        const Click& c = s.click;
        const POINT& p = e.msg.pt;
        f.double_click = c.armed && c.button == e.code && c.hwnd == f.window->handle &&
                         c.serial == f.window->serial && e.msg.time - c.time <= kDoubleClickTime &&
                         std::abs(p.x - c.pt.x) <= kDoubleClickDistance &&
                         std::abs(p.y - c.pt.y) <= kDoubleClickDistance &&
                         (f.hit != HTCLIENT || (f.window->class_style & CS_DBLCLKS));
    }
    msg.time = e.msg.time;
    msg.pt = e.msg.pt;
    compose(e, f.window, f.hit, client, f.double_click, keys, msg);
    return f;
}

// Takes the window by handle: a hook may have destroyed it meanwhile.
void remember_click(const Event& e, HWND hwnd, uint32_t serial, bool double_click) {
    if (e.kind != EventKind::Button || !e.down) return;
    Click& c = st().click;
    if (double_click) {
        c.armed = false; // a third press starts over
        return;
    }
    c = Click{hwnd, serial, e.code, e.msg.time, e.msg.pt, true};
}

bool still_front(uint32_t seq) {
    InputState& s = st();
    return !s.queue.empty() && s.queue.front().seq == seq;
}

} // namespace

void input_reset() {
    InputState& s = st();
    s.queue.clear();
    s.next_seq = 1;
    s.pointer = POINT{};
    s.async.fill(0);
    s.sync.fill(0);
    s.capture = 0;
    s.focus = 0;
    s.click = Click{};
}

void input_forget(Window* w) {
    InputState& s = st();
    if (s.capture == w->handle) {
        if (driver_live) driver_release();
        s.capture = 0;
    }
    if (s.focus == w->handle) s.focus = 0;
}

POINT cursor() {
    return st().pointer;
}

size_t input_pending() {
    return st().queue.size();
}

bool input_retrieve(MSG* out, HWND hwnd, UINT filter_min, UINT filter_max, bool remove) {
    InputState& s = st();
    while (!s.queue.empty()) {
        const Event& e = s.queue.front(); // holds still until the hooks run
        // The key state as of this event, taken back if the filter refuses it.
        uint8_t key = 0, before = 0;
        if (e.kind != EventKind::Move) {
            key = event_key(e);
            before = s.sync[key];
            press(s.sync, key, e.down);
        }

        if (e.kind == EventKind::Key) {
            Window* focus = live(s.focus);
            if (!focus || e.silent) { // nobody to tell: only the key state changes
                s.queue.pop_front();
                continue;
            }
            MSG m{focus->handle, static_cast<UINT>(e.down ? WM_KEYDOWN : WM_KEYUP),
                  key,           static_cast<LPARAM>(e.down ? 0x00000001u : 0xC0000001u),
                  e.msg.time,    e.msg.pt};
            if ((hwnd && m.hwnd != hwnd) || !in_filter(m.message, filter_min, filter_max)) {
                s.sync[key] = before;
                return false;
            }
            if (remove) s.queue.pop_front();
            *out = m;
            return true;
        }

        // Without hooks the message goes straight into out, which means nothing
        // on a refusal; hooks get a record of their own, which they cannot touch.
        bool hooked = hooks_installed();
        MSG local;
        MSG& m = hooked ? local : *out;
        Formed f;
        UINT message = 0;
        if (s.capture == 0 && e.epoch == window_epoch && !(e.kind == EventKind::Button && e.down)) {
            // Filtered on the event itself: reading back the copy just made stalls.
            message = e.msg.message;
            if ((hwnd && e.msg.hwnd != hwnd) || !in_filter(message, filter_min, filter_max)) {
                s.sync[key] = before;
                return false;
            }
            m = e.msg;
            f.window = e.window;
            f.hit = e.hit;
        } else {
            f = form_mouse(e, s.sync, m);
            message = m.message;
            if ((hwnd && m.hwnd != hwnd) || !in_filter(message, filter_min, filter_max)) {
                s.sync[key] = before;
                return false;
            }
        }
        // Another application's window gets its input from its own system.
        const bool mirrored = f.window->foreign;
        if (hooked) {
            // A hook may queue events, moving the queue, and destroy windows:
            // keep what is needed by value.
            uint32_t seq = e.seq;
            HWND target = f.window->handle;
            uint32_t serial = f.window->serial;
            MOUSEHOOKSTRUCT info{e.msg.pt, target, static_cast<UINT>(f.hit), 0};
            LRESULT discard = hooks_mouse(remove ? HC_ACTION : HC_NOREMOVE, message, &info);
            if (!still_front(seq)) continue; // a hook retrieved it itself
            if (discard || mirrored) {
                s.queue.pop_front();
                continue;
            }
            if (remove) {
                const Event& again = s.queue.front();
                remember_click(again, target, serial, f.double_click);
                s.queue.pop_front();
            }
            *out = m;
            return true;
        }
        if (mirrored) {
            s.queue.pop_front();
            continue;
        }
        if (remove) {
            if (e.kind == EventKind::Button)
                remember_click(e, f.window->handle, f.window->serial, f.double_click);
            s.queue.pop_front();
        }
        return true;
    }
    return false;
}

} // namespace ws

using namespace ws;

HWND SetCapture(HWND hwnd) {
    InputState& s = st();
    HWND previous = live(s.capture) ? s.capture : 0;
    if (hwnd != 0 && !live(hwnd)) return previous;
    s.capture = hwnd;
    if (driver_live) {
        if (hwnd)
            driver_grab(hwnd);
        else
            driver_release();
    }
    return previous;
}

void ReleaseCapture(void) {
    if (driver_live && st().capture) driver_release();
    st().capture = 0;
}

HWND GetCapture(void) {
    return live(st().capture) ? st().capture : 0;
}

int16_t GetKeyState(int16_t virtual_key) {
    if (virtual_key < 0 || virtual_key > 255) return 0;
    uint8_t k = st().sync[virtual_key];
    return static_cast<int16_t>(((k & kHeld) ? 0x8000 : 0) | (k & kToggled));
}

int16_t GetAsyncKeyState(int16_t virtual_key) {
    if (virtual_key < 0 || virtual_key > 255) return 0;
    return static_cast<int16_t>((st().async[virtual_key] & kHeld) ? 0x8000 : 0);
}

void GetCursorPos(POINT* point) {
    desktop();
    if (point) *point = st().pointer;
}

HWND SetFocus(HWND hwnd) {
    InputState& s = st();
    HWND previous = live(s.focus) ? s.focus : 0;
    if (hwnd != 0 && !live(hwnd)) return 0;
    s.focus = hwnd;
    return previous;
}

HWND GetFocus(void) {
    return live(st().focus) ? st().focus : 0;
}

UINT GetDoubleClickTime(void) {
    return kDoubleClickTime;
}

void wsim_mouse_move(int16_t x, int16_t y) {
    POINT p = clamp_to_screen(x, y);
    st().pointer = p;
    queue_event(EventKind::Move, 0, false, p);
}

void wsim_mouse_button(int button, BOOL down) {
    if (button != WSIM_LEFT && button != WSIM_RIGHT) return;
    desktop();
    queue_event(EventKind::Button, static_cast<uint8_t>(button), down != FALSE, st().pointer);
}

void wsim_mouse_button_at(int button, BOOL down, int16_t x, int16_t y) {
    if (button != WSIM_LEFT && button != WSIM_RIGHT) return;
    POINT p = clamp_to_screen(x, y);
    if (p.x != st().pointer.x || p.y != st().pointer.y) wsim_mouse_move(p.x, p.y);
    wsim_mouse_button(button, down);
}

// Keys outside 1..255 name nothing and queue nothing.
void wsim_key(int16_t virtual_key, BOOL down) {
    if (virtual_key < 1 || virtual_key > 255) return;
    desktop();
    queue_event(EventKind::Key, static_cast<uint8_t>(virtual_key), down != FALSE, st().pointer);
}

namespace ws {
// The Shift, Ctrl and Alt state a driver read off a pointer event: each key
// that differs from the state now changes it, as of this point in the input,
// and tells no window.
void input_force_top(Window* top) {
    st().forced_top = top;
}

void input_modifiers(uint16_t modifiers) {
    static constexpr struct {
        uint16_t bit;
        uint8_t key;
    } kKeys[] = {
        {WSDRV_MOD_SHIFT, VK_SHIFT}, {WSDRV_MOD_CONTROL, VK_CONTROL}, {WSDRV_MOD_ALT, VK_MENU}};
    InputState& s = st();
    desktop();
    for (const auto& k : kKeys) {
        bool down = (modifiers & k.bit) != 0;
        if (((s.async[k.key] & kHeld) != 0) == down) continue;
        queue_event(EventKind::Key, k.key, down, s.pointer);
        s.queue[s.queue.size() - 1].silent = true;
    }
}
} // namespace ws

int wsim_pending_input(void) {
    return static_cast<int>(st().queue.size());
}
