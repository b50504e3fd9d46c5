// Input: injected events, routing, capture, focus, key state and double clicks.
//
// | real system                                    | here                                      |
// |------------------------------------------------|-------------------------------------------|
// | hardware events in a system queue              | injected events in one input queue        |
// | routed when the message is retrieved           | hit-tested when injected; the capture and |
// |                                                |  the focus as they are at retrieval       |
// | WM_NCHITTEST asks the window for its hit code  | the frame decides: caption, border, client|
// | double-click box and time are settings         | 4 px either way, 500 ms of virtual time   |
// | keyboard messages with scan codes and repeats  | keyboard.cpp: one message a stroke,      |
// |                                                |  repeat count 1, the previous-state bit   |
// | key state updated as messages are retrieved    | the same: GetKeyState answers as of the   |
// |                                                |  input message retrieved last             |
// | a click activates and raises its window        | activates (WM_MOUSEACTIVATE first) when   |
// |                                                |  the press is retrieved; no raise         |
// | a disabled window's input beeps and is dropped | dropped; a disabled child is skipped by   |
// |                                                |  the hit test, so its parent gets it      |
//
// An event keeps the window it was hit-tested to; if that window is gone by
// retrieval, the event is hit-tested again where the windows then stand.  A
// capture taken before retrieval wins over the hit test, so events queued
// ahead still follow a capture taken on the press that precedes them.
// Retrieval goes in stages: the oldest event, if the filter admits the
// message it makes; that message, formed once; the key state as of it; the
// hooks; the double click.  A filter that excludes the oldest event leaves
// every event queued.  A message the hooks discard does not count towards a
// double click.  GetCursorPos tells where the pointer is now, after every
// injected event, retrieved or not.
#include "foreign.h"
#include "ring.h"
#include "seam.h"
#include "wm.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace ws {
namespace {

constexpr UINT kDoubleClickTime = 500;
constexpr uint8_t kHeld = 0x80;
constexpr uint8_t kToggled = 0x01;

using EventKind = InputEvent::Kind;

// One injected event and where it was hit-tested when injected.
struct Event {
    POINT pt{};
    DWORD time = 0;
    Window* window = nullptr; // hit at injection, good while epoch holds
    HWND hwnd = 0;            // the same window, found again by handle once epoch moved
    uint32_t serial = 0;
    uint32_t epoch = 0;
    uint32_t seq = 0;
    // A key is hit-tested nowhere: what it says shares the pointer's room, so
    // the queue's events stay as small as they were (the queue is the hot path).
    struct KeySays {
        uint16_t scan;     // the driver's scan code; 0: the layout's
        uint8_t character; // what the driver says the press made, when has_character
        bool has_character;
    };
    union {
        POINT client{}; // pt in the window's client coordinates
        KeySays key;
    };
    int16_t hit = HTNOWHERE;
    EventKind kind = EventKind::Move;
    uint8_t code = 0; // the button, or the virtual key
    bool down = false;
    bool has_modifiers = false; // a driver's pointer event telling Shift, Ctrl and Alt
    uint16_t modifiers = 0;     // WINSYS_DRIVER_MOD_*
    bool was_down = false;      // Key: it was down before, in the order of events
};
static_assert(sizeof(Event) <= 48);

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
    HWND active = 0;
    Click click;
    DWORD last_time = 0; // the newest event's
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
    const Window* d = desktop(); // starts the window manager, if need be
    return POINT{std::clamp<int16_t>(x, 0, static_cast<int16_t>(d->rect.right - 1)),
                 std::clamp<int16_t>(y, 0, static_cast<int16_t>(d->rect.bottom - 1))};
}

POINT relative(POINT p, POINT origin) {
    return POINT{static_cast<int16_t>(p.x - origin.x), static_cast<int16_t>(p.y - origin.y)};
}

WPARAM key_flag(uint8_t key) {
    switch (key) {
    case VK_LBUTTON:
        return MK_LBUTTON;
    case VK_RBUTTON:
        return MK_RBUTTON;
    case VK_SHIFT:
        return MK_SHIFT;
    case VK_CONTROL:
        return MK_CONTROL;
    default:
        return 0;
    }
}

// Shift, Ctrl and Alt held as a driver's pointer event says, without key messages.
void set_modifiers(std::array<uint8_t, 256>& keys, uint16_t modifiers) {
    static constexpr std::pair<uint8_t, uint16_t> kModifiers[] = {
        {VK_SHIFT, WINSYS_DRIVER_MOD_SHIFT},
        {VK_CONTROL, WINSYS_DRIVER_MOD_CONTROL},
        {VK_MENU, WINSYS_DRIVER_MOD_ALT}};
    for (auto [key, bit] : kModifiers) {
        const bool down = (modifiers & bit) != 0;
        if (((keys[key] & kHeld) != 0) != down) press(keys, key, down);
    }
}

// The MK_ flags as they stand once e has happened.
WPARAM flags_after(const Event& e) {
    const std::array<uint8_t, 256>* keys = &st().sync;
    std::array<uint8_t, 256> told;
    if (e.has_modifiers) { // copied only then: this runs for every mouse message
        told = *keys;
        set_modifiers(told, e.modifiers);
        keys = &told;
    }
    // Spelled out, rather than a loop over a list of the keys built on the stack for every message.
    const auto held = [keys](uint8_t key) { return ((*keys)[key] & kHeld) ? key_flag(key) : 0; };
    const WPARAM f = held(VK_LBUTTON) | held(VK_RBUTTON) | held(VK_SHIFT) | held(VK_CONTROL);
    if (e.kind == EventKind::Move) return f;
    const WPARAM bit = key_flag(event_key(e));
    return e.down ? (f | bit) : (f & ~bit);
}

// A time a driver gives: never later than now, never earlier than the event
// queued before it, so that the queue stays in time order.
DWORD time_of(const InputEvent& in) {
    const DWORD now_ms = now();
    if (!in.time) return now_ms;
    const DWORD t = *in.time, last = st().last_time;
    if (static_cast<int32_t>(t - now_ms) > 0) return now_ms;
    if (static_cast<int32_t>(t - last) < 0) return last;
    return t;
}

// One path for every input source: the event is hit-tested where the windows
// stand now and queued.  Out of memory, it is lost and nothing changes.
void queue_event(const InputEvent& in, POINT pt) {
    InputState& s = st();
    // Filled in place: the queue is the hot path.
    Event* slot = failing_with<Event*>(nullptr, [&] { return &s.queue.push(); });
    if (!slot) return;
    const EventKind kind = in.kind;
    Event& e = *slot;
    e.was_down = kind == EventKind::Key && (s.async[in.code] & kHeld);
    if (kind != EventKind::Move)
        press(s.async, kind == EventKind::Button ? button_key(in.code) : in.code, in.down);
    e.seq = s.next_seq++;
    e.kind = kind;
    e.code = kind == EventKind::Move ? 0 : in.code;
    e.down = kind != EventKind::Move && in.down;
    e.pt = pt;
    e.time = s.last_time = time_of(in);
    e.has_modifiers = kind != EventKind::Key && in.modifiers.has_value();
    if (e.has_modifiers) {
        e.modifiers = *in.modifiers &
                      (WINSYS_DRIVER_MOD_SHIFT | WINSYS_DRIVER_MOD_CONTROL | WINSYS_DRIVER_MOD_ALT);
        set_modifiers(s.async, e.modifiers);
    }
    if (kind == EventKind::Key) {
        e.window = nullptr;
        e.key = Event::KeySays{static_cast<uint16_t>(in.scan ? *in.scan : 0),
                               static_cast<uint8_t>(in.character ? *in.character : 0),
                               in.character.has_value()};
        return;
    }
    Located at = in.over ? locate_within(*in.over, pt) : locate(pt);
    e.window = at.window;
    e.hwnd = at.window->handle;
    e.epoch = epochs.windows();
    e.serial = at.window->serial;
    e.hit = at.code;
    e.client = relative(pt, at.origin);
}

Window* live(HWND hwnd) {
    Window* w = window_get(hwnd);
    return (w && !w->destroying) ? w : nullptr;
}

Window* top_level(Window* w) {
    while (w->tree_parent && w->tree_parent != desktop()) w = w->tree_parent;
    return w;
}

bool disabled(const Window* w) {
    for (; w; w = w->tree_parent)
        if (w->style & WS_DISABLED) return true;
    return false;
}

// ---- Retrieval, stage by stage.

// A message on its way out, with what the later stages need of its window, by
// value: a hook may destroy the window.
struct Formed {
    MSG msg{};
    HWND target = 0;
    uint32_t serial = 0;
    int16_t hit = HTNOWHERE;
    bool double_click = false;
};

// Whether a press on that window with that hit code makes a double click.
bool double_click(const Event& e, const Window* w, int16_t hit) {
    if (e.kind != EventKind::Button || !e.down) return false;
    const Click& c = st().click;
    return c.armed && c.button == e.code && c.hwnd == w->handle && c.serial == w->serial &&
           e.time - c.time <= kDoubleClickTime &&
           std::abs(e.pt.x - c.pt.x) <= kDoubleClickDistance &&
           std::abs(e.pt.y - c.pt.y) <= kDoubleClickDistance &&
           (hit != HTCLIENT || (w->class_style & CS_DBLCLKS));
}

// The mouse message of event e, the one place one is formed: to the capture if
// there is one, else to the window hit at injection, else, if that is gone, to
// the window hit where the windows now stand.
Formed form_mouse(const Event& e) {
    InputState& s = st();
    Window* w = s.capture ? live(s.capture) : nullptr;
    int16_t hit = HTCLIENT;
    POINT client{};
    if (w) {
        client = relative(e.pt, client_origin(w));
    } else if ((w = e.epoch == epochs.windows() ? e.window : window_live(e.hwnd, e.serial))) {
        hit = e.hit;
        client = e.client;
    } else {
        Located at = locate(e.pt);
        w = at.window;
        hit = at.code;
        client = relative(e.pt, at.origin);
    }
    Formed f;
    f.target = w->handle;
    f.serial = w->serial;
    f.hit = hit;
    f.double_click = double_click(e, w, hit);
    const bool in_client = hit == HTCLIENT;
    UINT message = in_client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    if (e.kind == EventKind::Button) {
        if (in_client)
            message = e.code == WSIM_LEFT ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        else
            message = e.code == WSIM_LEFT ? WM_NCLBUTTONDOWN : WM_NCRBUTTONDOWN;
        if (f.double_click)
            message += 2;
        else if (!e.down)
            message += 1;
    }
    f.msg.hwnd = w->handle;
    f.msg.message = message;
    f.msg.wParam = in_client ? flags_after(e) : static_cast<WPARAM>(hit);
    f.msg.lParam = in_client ? MAKELPARAM(client.x, client.y) : MAKELPARAM(e.pt.x, e.pt.y);
    f.msg.time = e.time;
    f.msg.pt = e.pt;
    return f;
}

// A press on a window of an inactive top-level window: WM_MOUSEACTIVATE asks
// whether to activate it and whether to keep the press.  False: drop the press.
bool click_activates(const Formed& f) {
    Window* w = window_live(f.target, f.serial);
    if (!w || w->foreign || w == desktop()) return w != nullptr;
    Window* top = top_level(w);
    if (top->handle == st().active || top == desktop()) return true;
    const HWND top_hwnd = top->handle;
    const uint32_t top_serial = top->serial;
    const LRESULT answer = SendMessage(f.target, WM_MOUSEACTIVATE, top_hwnd,
                                       MAKELPARAM(static_cast<WORD>(f.hit), f.msg.message));
    if (answer != MA_NOACTIVATE) {
        if (Window* t = window_live(top_hwnd, top_serial); t && !t->destroying)
            activate(t, WA_CLICKACTIVE);
    }
    return answer != MA_ACTIVATEANDEAT && window_live(f.target, f.serial) != nullptr;
}

// A key message goes to the focus, else to the active window; without
// either there is nobody to tell.
bool form_key(const Event& e, MSG& msg) {
    Window* focus = live(st().focus);
    if (focus && disabled(focus)) return false;
    Window* active = focus ? nullptr : live(st().active);
    if (!focus && (!active || disabled(active))) return false;
    const KeyStroke k{e.code, e.down, e.was_down, e.key.scan};
    msg = MSG{focus ? focus->handle : active->handle,
              key_message(k, st().sync.data(), focus == nullptr),
              e.code,
              key_lparam(k, st().sync.data()),
              e.time,
              e.pt};
    return true;
}

// The key state as of the event: GetKeyState answers so from now on.
void commit_keys(const Event& e) {
    if (e.has_modifiers) set_modifiers(st().sync, e.modifiers);
    if (e.kind != EventKind::Move) press(st().sync, event_key(e), e.down);
}

// True when the hooks discard the message.
bool run_hooks(const Event& e, const Formed& f, bool remove) {
    MOUSEHOOKSTRUCT info{e.pt, f.target, static_cast<UINT>(f.hit), 0};
    return hooks_mouse(remove ? HC_ACTION : HC_NOREMOVE, f.msg.message, &info) != 0;
}

void account_click(const Event& e, const Formed& f) {
    if (e.kind != EventKind::Button || !e.down) return;
    Click& c = st().click;
    if (f.double_click) {
        c.armed = false; // a third press starts over
        return;
    }
    c = Click{f.target, f.serial, e.code, e.time, e.pt, true};
}

// Field by field: the message was just stored in pieces, and a struct copy's
// wide loads cannot take them from the pending stores, so they wait for all of
// them (a tenth of a move).
void hand_out(MSG* out, const MSG& m) {
    out->hwnd = m.hwnd;
    out->message = m.message;
    out->wParam = m.wParam;
    out->lParam = m.lParam;
    out->time = m.time;
    out->pt = m.pt;
}

// The window under the pointer chooses the cursor, except during a capture.
void ask_cursor(const Formed& f) {
    const HWND capture = st().capture;
    if (!capture || !live(capture)) cursor_mouse_message(f.target, f.hit, f.msg.message);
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
    if (driver_live && s.capture) driver_release();
    s.capture = 0;
    s.focus = 0;
    s.active = 0;
    s.click = Click{};
    s.last_time = 0;
    keyboard_reset();
}
namespace {
const ResetStep registered{Part::Input, input_reset};

// Every capture change but a reset's comes here.
void capture_to(HWND hwnd) {
    InputState& s = st();
    if (s.capture != hwnd) WS_TRACE(Channel::Capture, s.capture, kCaptureChanged, 0, hwnd, nullptr);
    s.capture = hwnd;
}
} // namespace

void input_forget(Window* w) {
    InputState& s = st();
    if (s.capture == w->handle) {
        if (driver_live) driver_release();
        capture_to(0);
    }
    if (s.focus == w->handle) s.focus = 0;
    if (s.active == w->handle) s.active = 0;
}

Window* input_focus_top() {
    Window* f = live(st().focus);
    return f ? top_level(f) : nullptr;
}

namespace {
LPARAM activate_lparam(HWND other, HWND to) {
    const Window* w = window_get(to);
    return MAKELPARAM(other, (w && (w->style & WS_MINIMIZE)) ? 1 : 0);
}
} // namespace

bool focus_within(const Window* w) {
    for (const Window* f = window_get(st().focus); f; f = f->tree_parent)
        if (f == w) return true;
    return false;
}

// The window losing activation may be one being destroyed: it is told too.
void activate(Window* w, WPARAM how) {
    InputState& s = st();
    const HWND old = window_get(s.active) ? s.active : 0;
    const HWND to = w ? w->handle : 0;
    if (old == to) return;
    s.active = to;
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, activate_lparam(to, old));
    }
    if (!to || s.active != to || !live(to)) return;
    SendMessage(to, WM_NCACTIVATE, TRUE, 0);
    SendMessage(to, WM_ACTIVATE, how, activate_lparam(old, to));
}

void activation_leaves(Window* w) {
    InputState& s = st();
    Window* active = window_get(s.active);
    if (active && top_level(active) == w) {
        Window* next = nullptr;
        const auto& tops = desktop()->children;
        for (size_t i = tops.size(); i-- > 0 && !next;) {
            Window* t = tops[i];
            if (t != w && t->visible && !t->foreign && !t->destroying && !(t->style & WS_DISABLED))
                next = t;
        }
        activate(next, WA_ACTIVE);
    }
    if (focus_within(w)) SetFocus(0);
}

POINT cursor() {
    return st().pointer;
}

size_t input_pending() {
    return st().queue.size();
}

// Events leave the queue in order: one the filter refuses keeps every event
// behind it queued.  A message being removed leaves the queue before the hooks
// see it, so a loop run inside a hook or a handler it calls gets the next one.
namespace {
bool take_input(MSG* out, const Filter& filter, bool remove) {
    InputState& s = st();
    while (!s.queue.empty()) {
        const Event& front = s.queue.front();
        if (front.kind == EventKind::Key) {
            MSG m;
            if (!form_key(front, m)) { // only the key state changes
                commit_keys(front);
                s.queue.pop_front();
                continue;
            }
            if (!filter.admits(m.hwnd, m.message)) return false;
            key_retrieved(m, front.key.has_character ? front.key.character : kCharUnknown);
            commit_keys(front);
            if (remove) s.queue.pop_front();
            *out = m;
            return true;
        }
        Formed f = form_mouse(front);
        if (!filter.admits(f.msg.hwnd, f.msg.message)) return false;
        commit_keys(front);
        if (disabled(window_get(f.target))) {
            s.queue.pop_front();
            if (remove && (!s.capture || !live(s.capture)))
                cursor_mouse_message(f.target, HTERROR, f.msg.message);
            continue;
        }
        const bool press = front.kind == EventKind::Button && front.down;
        // Another application's window gets its input from its own system:
        // its messages pass the hooks and are then dropped.
        const bool mirrored = driver_live && foreign_get(f.target);
        if (!epochs.hooks_installed()) {
            if (mirrored) {
                s.queue.pop_front();
                continue;
            }
            if (remove) {
                account_click(front, f);
                s.queue.pop_front();
                if (press && !click_activates(f)) continue;
                ask_cursor(f);
            }
            hand_out(out, f.msg);
            return true;
        }
        // Hooks may queue events, moving the queue: keep the event by value.
        const Event e = front;
        if (remove) s.queue.pop_front();
        const bool discard = run_hooks(e, f, remove);
        if (!remove) {
            if (!still_front(e.seq)) continue; // a hook removed it itself
            if (discard || mirrored) s.queue.pop_front();
        }
        if (discard || mirrored) continue;
        if (remove) {
            account_click(e, f);
            if (press && !click_activates(f)) continue;
            ask_cursor(f);
        }
        hand_out(out, f.msg);
        return true;
    }
    return false;
}
} // namespace

bool input_retrieve(MSG* out, const Filter& filter, bool remove) {
    if (!take_input(out, filter, remove)) return false;
    WS_TRACE(Channel::Input, out->hwnd, out->message, out->wParam, out->lParam,
             remove ? nullptr : "kept");
    return true;
}

void input_inject(const InputEvent& in) {
    InputState& s = st();
    switch (in.kind) {
    case EventKind::Move:
        s.pointer = clamp_to_screen(in.pt.x, in.pt.y);
        queue_event(in, s.pointer);
        return;
    case EventKind::Button: {
        if (in.code != WSIM_LEFT && in.code != WSIM_RIGHT) return;
        const POINT p = clamp_to_screen(in.pt.x, in.pt.y);
        if (p.x != s.pointer.x || p.y != s.pointer.y) {
            InputEvent move = in;
            move.kind = EventKind::Move;
            input_inject(move);
        }
        queue_event(in, p);
        return;
    }
    case EventKind::Key:
        if (in.code < 1 || in.code > 254) return;
        desktop();
        queue_event(in, s.pointer);
        return;
    }
}

} // namespace ws

using namespace ws;

HWND SetCapture(HWND hwnd) {
    WS_OWNER_ONLY(0);
    InputState& s = st();
    HWND previous = live(s.capture) ? s.capture : 0;
    if (hwnd != 0 && !live(hwnd)) return previous;
    capture_to(hwnd);
    if (driver_live) {
        if (hwnd)
            driver_grab(hwnd);
        else
            driver_release();
    }
    return previous;
}

void ReleaseCapture(void) {
    WS_OWNER_ONLY();
    if (driver_live && st().capture) driver_release();
    capture_to(0);
}

HWND GetCapture(void) {
    WS_OWNER_ONLY(0);
    return live(st().capture) ? st().capture : 0;
}

int16_t GetKeyState(int16_t virtual_key) {
    WS_OWNER_ONLY(0);
    if (virtual_key < 0 || virtual_key > 255) return 0;
    uint8_t k = st().sync[virtual_key];
    return static_cast<int16_t>(((k & kHeld) ? 0x8000 : 0) | (k & kToggled));
}

int16_t GetAsyncKeyState(int16_t virtual_key) {
    WS_OWNER_ONLY(0);
    if (virtual_key < 0 || virtual_key > 255) return 0;
    return static_cast<int16_t>((st().async[virtual_key] & kHeld) ? 0x8000 : 0);
}

void GetCursorPos(POINT* point) {
    WS_OWNER_ONLY(clear(point));
    desktop();
    if (point) *point = st().pointer;
}

// A move like the user's: the hooks see it and the window under it gets
// WM_MOUSEMOVE.  A driver that moves the real pointer reports the move itself.
void SetCursorPos(int16_t x, int16_t y) {
    WS_OWNER_ONLY();
    // On the screen, and within the confinement of ClipCursor.
    const POINT to = cursor_clamp(clamp_to_screen(x, y));
    if (driver_warp(to)) {
        st().pointer = to;
        return;
    }
    InputEvent move;
    move.pt = to;
    input_inject(move);
}

// The focus's window becomes active first, if it is not.
HWND SetFocus(HWND hwnd) {
    WS_OWNER_ONLY(0);
    InputState& s = st();
    HWND previous = window_get(s.focus) ? s.focus : 0; // one being destroyed is told too
    Window* w = hwnd ? live(hwnd) : nullptr;
    if (hwnd != 0 && (!w || w == desktop())) return 0;
    if (hwnd == previous) return previous;
    if (w) {
        Window* top = top_level(w);
        if (top->handle != s.active) {
            activate(top, WA_ACTIVE);
            if (!live(hwnd)) return 0;
            previous = live(s.focus) ? s.focus : 0;
            if (previous == hwnd) return previous;
        }
    }
    Window* was = previous ? window_get(previous) : nullptr;
    damage_focus_moved(was ? top_level(was) : nullptr, w ? top_level(w) : nullptr);
    s.focus = hwnd;
    if (previous) SendMessage(previous, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && s.focus == hwnd && live(hwnd)) SendMessage(hwnd, WM_SETFOCUS, previous, 0);
    return previous;
}

HWND SetActiveWindow(HWND hwnd) {
    WS_OWNER_ONLY(0);
    InputState& s = st();
    const HWND previous = live(s.active) ? s.active : 0;
    Window* w = live(hwnd);
    if (!w || w == desktop() || (w->style & WS_CHILD)) return 0;
    activate(w, WA_ACTIVE);
    return previous;
}

HWND GetActiveWindow(void) {
    WS_OWNER_ONLY(0);
    return live(st().active) ? st().active : 0;
}

HWND GetFocus(void) {
    WS_OWNER_ONLY(0);
    return live(st().focus) ? st().focus : 0;
}

UINT GetDoubleClickTime(void) {
    WS_OWNER_ONLY(0);
    return kDoubleClickTime;
}

// The simulated mouse cannot leave the confinement, as a real one could not.
void wsim_mouse_move(int16_t x, int16_t y) {
    WS_OWNER_ONLY();
    InputEvent move;
    move.pt = cursor_clamp(POINT{x, y});
    input_inject(move);
}

// At the pointer, wherever it is.
void wsim_mouse_button(int button, BOOL down) {
    WS_OWNER_ONLY();
    if (button != WSIM_LEFT && button != WSIM_RIGHT) return;
    desktop();
    wsim_mouse_button_at(button, down, st().pointer.x, st().pointer.y);
}

void wsim_mouse_button_at(int button, BOOL down, int16_t x, int16_t y) {
    WS_OWNER_ONLY();
    if (button != WSIM_LEFT && button != WSIM_RIGHT) return;
    InputEvent press;
    press.kind = EventKind::Button;
    press.code = static_cast<uint8_t>(button);
    press.down = down != FALSE;
    press.pt = cursor_clamp(POINT{x, y});
    input_inject(press);
}

// Keys outside 1..254 name nothing and queue nothing (255 is the old system's
// "no key").
void wsim_key(int16_t virtual_key, BOOL down) {
    WS_OWNER_ONLY();
    if (virtual_key < 1 || virtual_key > 254) return;
    InputEvent key;
    key.kind = EventKind::Key;
    key.code = static_cast<uint8_t>(virtual_key);
    key.down = down != FALSE;
    input_inject(key);
}

int wsim_pending_input(void) {
    WS_OWNER_ONLY(0);
    return static_cast<int>(st().queue.size());
}
