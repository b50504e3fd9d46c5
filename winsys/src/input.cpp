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
    uint32_t seq = 0;
    EventKind kind = EventKind::Move;
    uint8_t code = 0; // the button, or the virtual key
    bool down = false;
    POINT pt{}; // screen
    DWORD time = 0;
    // The hit test at injection.
    HWND target = 0;
    uint32_t serial = 0;
    int16_t hit = HTNOWHERE;
    POINT client{};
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
};

InputState& st() {
    static InputState& s = *new InputState;
    return s;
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
    int16_t w = 0, h = 0;
    wsim_screen_size(&w, &h);
    return POINT{std::clamp<int16_t>(x, 0, static_cast<int16_t>(w - 1)),
                 std::clamp<int16_t>(y, 0, static_cast<int16_t>(h - 1))};
}

POINT relative(POINT p, const Window* w) {
    POINT o = client_origin(w);
    return POINT{static_cast<int16_t>(p.x - o.x), static_cast<int16_t>(p.y - o.y)};
}

void queue_event(EventKind kind, uint8_t code, bool down, POINT pt) {
    InputState& s = st();
    Event e;
    e.seq = s.next_seq++;
    e.kind = kind;
    e.code = code;
    e.down = down;
    e.pt = pt;
    e.time = now();
    if (kind != EventKind::Key) {
        Hit hit = hit_test(pt);
        e.target = hit.window->handle;
        e.serial = hit.window->serial;
        e.hit = hit.code;
        e.client = relative(pt, hit.window);
        if (kind == EventKind::Button) press(s.async, button_key(code), down);
    } else {
        press(s.async, code, down);
    }
    s.queue.push_back(e);
}

struct Formed {
    MSG msg{};
    Window* window = nullptr;
    int16_t hit = HTNOWHERE;
    bool double_click = false;
};

Window* live(HWND hwnd) {
    Window* w = window_get(hwnd);
    return (w && !w->destroying) ? w : nullptr;
}

WPARAM key_flags(const std::array<uint8_t, 256>& k) {
    WPARAM f = 0;
    if (k[VK_LBUTTON] & kHeld) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & kHeld) f |= MK_RBUTTON;
    if (k[VK_SHIFT] & kHeld) f |= MK_SHIFT;
    if (k[VK_CONTROL] & kHeld) f |= MK_CONTROL;
    return f;
}

// The message a mouse event makes now; keys holds the state after the event.
Formed form_mouse(const Event& e, const std::array<uint8_t, 256>& keys) {
    InputState& s = st();
    Formed f;
    POINT client{};
    if (Window* cap = live(s.capture)) {
        f.window = cap;
        f.hit = HTCLIENT;
        client = relative(e.pt, cap);
    } else if (Window* t = window_live(e.target, e.serial)) {
        f.window = t;
        f.hit = e.hit;
        client = e.client;
    } else {
        Hit hit = hit_test(e.pt);
        f.window = hit.window;
        f.hit = hit.code;
        client = relative(e.pt, hit.window);
    }
    bool in_client = f.hit == HTCLIENT;
    UINT message = in_client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    if (e.kind == EventKind::Button) {
        if (in_client)
            message = e.code == WSIM_LEFT ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        else
            message = e.code == WSIM_LEFT ? WM_NCLBUTTONDOWN : WM_NCRBUTTONDOWN;
        const Click& c = s.click;
        if (e.down && c.armed && c.button == e.code && c.hwnd == f.window->handle &&
            c.serial == f.window->serial && e.time - c.time <= kDoubleClickTime &&
            std::abs(e.pt.x - c.pt.x) <= kDoubleClickDistance &&
            std::abs(e.pt.y - c.pt.y) <= kDoubleClickDistance &&
            (!in_client || (f.window->class_style & CS_DBLCLKS)))
            f.double_click = true;
        if (f.double_click)
            message += 2;
        else if (!e.down)
            message += 1;
    }
    f.msg.hwnd = f.window->handle;
    f.msg.message = message;
    f.msg.time = e.time;
    f.msg.pt = e.pt;
    if (in_client) {
        f.msg.wParam = key_flags(keys);
        f.msg.lParam = MAKELPARAM(client.x, client.y);
    } else {
        f.msg.wParam = static_cast<WPARAM>(f.hit);
        f.msg.lParam = MAKELPARAM(e.pt.x, e.pt.y);
    }
    return f;
}

void remember_click(const Event& e, const Formed& f) {
    if (e.kind != EventKind::Button || !e.down) return;
    Click& c = st().click;
    if (f.double_click) {
        c.armed = false; // a third press starts over
        return;
    }
    c = Click{f.window->handle, f.window->serial, e.code, e.time, e.pt, true};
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
    if (s.capture == w->handle) s.capture = 0;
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
        const Event e = s.queue.front();
        std::array<uint8_t, 256> keys = s.sync;
        uint8_t key = event_key(e);
        if (e.kind != EventKind::Move) press(keys, key, e.down);

        if (e.kind == EventKind::Key) {
            Window* focus = live(s.focus);
            if (!focus) { // nobody to tell: only the key state changes
                s.sync[key] = keys[key];
                s.queue.pop_front();
                continue;
            }
            MSG m{focus->handle, static_cast<UINT>(e.down ? WM_KEYDOWN : WM_KEYUP),
                  key,           static_cast<LPARAM>(e.down ? 0x00000001u : 0xC0000001u),
                  e.time,        e.pt};
            if ((hwnd && m.hwnd != hwnd) || !in_filter(m.message, filter_min, filter_max))
                return false;
            s.sync[key] = keys[key];
            if (remove) s.queue.pop_front();
            *out = m;
            return true;
        }

        Formed f = form_mouse(e, keys);
        if ((hwnd && f.msg.hwnd != hwnd) || !in_filter(f.msg.message, filter_min, filter_max))
            return false;
        s.sync[key] = keys[key]; // the hooks see the keys as of this message
        if (hooks_installed()) {
            MOUSEHOOKSTRUCT info{e.pt, f.msg.hwnd, static_cast<UINT>(f.hit), 0};
            LRESULT discard = hooks_mouse(remove ? HC_ACTION : HC_NOREMOVE, f.msg.message, &info);
            if (!still_front(e.seq)) continue; // a hook retrieved it itself
            if (discard) {
                s.queue.pop_front();
                continue;
            }
        }
        if (remove) {
            s.queue.pop_front();
            remember_click(e, f);
        }
        *out = f.msg;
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
    return previous;
}

void ReleaseCapture(void) {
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

int wsim_pending_input(void) {
    return static_cast<int>(st().queue.size());
}
