// Private interface between the parts of the window manager: window.cpp,
// class.cpp, hittest.cpp, message.cpp, paint.cpp, input.cpp and hook.cpp.  The
// rest of winsys uses internal.h.
#pragma once

#include "internal.h"

#include <functional>

namespace ws {

// Counters that tell another part whether what it keeps is still good.  Every
// part reads them; only their owners move them: window.cpp the windows and the
// geometry, hook.cpp the hooks.
class Epochs {
  public:
    // Counts windows freed: a Window* taken while it stood still is still good.
    uint32_t windows() const { return windows_; }
    // Counts changes to what a hit test sees: the tree, positions, sizes, visibility.
    uint32_t geometry() const { return geometry_; }
    int hooks() const { return hooks_; } // live hooks
    bool hooks_installed() const { return hooks_ > 0; }

  private:
    // Declared again, and defined, only in the owners' files.
    friend void window_freed();
    friend void geometry_changed();
    friend void hooks_changed(int live);
    uint32_t windows_ = 0;
    uint32_t geometry_ = 1;
    int hooks_ = 0;
};
inline constinit Epochs epochs;

// ---- hittest.cpp
struct Located {
    Window* window = nullptr;
    int16_t code = HTNOWHERE;
    POINT origin{}; // the window's client origin on the screen
};
Located locate(POINT screen); // the window and its hit code, with its client origin
// The same within one top-level window known to be under the point (the
// desktop: the desktop itself); locate() when its rectangle does not hold it.
Located locate_within(Window* top, POINT screen);
// Where the shown top-level windows lie, for hit tests and for what stacks next
// to what.  window.cpp takes a top-level window out before any change to its
// stacking or visibility and files it again after, and tells it of every move,
// so the index never holds a stale box or key.
void index_file(Window* w); // kept only while it is a shown top-level window
void index_unfile(Window* w);
void index_moved(Window* w); // after a change to its rectangle alone
void index_reset();
// The shown top-level windows directly above and below where w stacks, w
// itself aside; null when there is none.
Window* shown_above(const Window* w);
Window* shown_below(const Window* w);
POINT client_origin(const Window* w);                   // screen position of the client area
int16_t window_hit_code(const Window* w, POINT screen); // HTNOWHERE outside it

// ---- class.cpp
struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HBRUSH background = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    LPCSTR menu_name = nullptr;
    int16_t window_extra = 0;
    std::vector<uint8_t> extra; // cbClsExtra bytes, zeroed
};
WindowClass* class_find(LPCSTR name); // case-insensitive; null for no usable name

// ---- procs.cpp: GWL_WNDPROC and GCL_WNDPROC as the LONG that old code keeps;
// 0 for a window that does not exist or a value that names no procedure.
LONG window_proc_long(HWND hwnd);
LONG set_window_proc_long(HWND hwnd, LONG value);
LONG class_proc_long(HWND hwnd);
LONG set_class_proc_long(HWND hwnd, LONG value);
// Extra bytes, little-endian: the value at that offset, and the value there
// before a set; 0, with nothing written, past their end.
uint32_t extra_get(const std::vector<uint8_t>& bytes, int16_t offset, size_t size);
uint32_t extra_set(std::vector<uint8_t>& bytes, int16_t offset, size_t size, uint32_t value);
// window.cpp: the class's windows take its new background or style.
void class_background_changed(const WindowClass* c);
void class_style_changed(const WindowClass* c);

// ---- window.cpp
bool windows_of_class(const std::string& name);  // a window of that very class exists
Window* window_live(HWND hwnd, uint32_t serial); // the window only if it is that same one
// A window with its handle and serial, not yet linked in; null when no memory or handle is left.
Window* window_new(Kind kind);
bool window_shown(const Window* w); // it and every ancestor visible
// Every change to where and whether a window shows, the host's or mirrored,
// goes through these, so that the hit-test index, the damage and the driver's
// reports follow it.  A change to nothing does nothing.
void window_place(Window* w, const Box& rect);
void window_set_visible(Window* w, bool on);
// Directly above `below` among its siblings (null: at the bottom), linking it
// in if it is not yet.
void window_stack(Window* w, Window* below);
void window_unstack(Window* w); // out of its parent's children
// The class background, the desktop's own colour included; false when none.
bool window_background(const Window* w, uint32_t* rgb);
void fill_client(Window* w, const Box& box); // background into part of the client area

// What a retrieval asks for: a window (0: any) and a range of message codes
// (0 to 0: all).
struct Filter {
    HWND hwnd = 0;
    UINT min = 0;
    UINT max = 0;
    bool admits(UINT message) const {
        return (min == 0 && max == 0) || (message >= min && message <= max);
    }
    bool admits(HWND to, UINT message) const {
        return (hwnd == 0 || to == hwnd) && admits(message);
    }
};

// The sizes a drag may give the window, as its WM_GETMINMAXINFO answers them.
MINMAXINFO window_track_limits(HWND hwnd);

// ---- window_drag.cpp
// A press at a screen point on the caption (edge 0) or the sizing border
// (SC_SIZE's low bits: 1 left .. 8 bottom-right), followed to its release:
// the window moves or sizes with it.
void drag_window(HWND hwnd, uint16_t edge, POINT at);

// ---- message.cpp
void messages_forget(Window* w); // drops its posted messages and pending paint
void messages_counters(WsimCounters& out);

// A press followed in a loop of its own, as the old system's frame and scroll
// bars did: the mouse messages go to on_mouse, the release last, and so do the
// window's system timers without a procedure; the others are dispatched.  False when it ended
// without a release (headless: the queue ran dry).
bool track_mouse(HWND hwnd, const std::function<void(const MSG&)>& on_mouse);

// ---- timer.cpp
// The old system's private message of its own timers (a scroll bar's repeat).
constexpr UINT kSysTimer = 0x0118;
// The due timer the filter admits, earliest first, as its WM_TIMER (or
// kSysTimer); removing it moves it to its next deadline after now.
bool take_timer(MSG* out, const Filter& filter, bool remove);
// Milliseconds until the next timer the filter admits is due: 0 when one is,
// -1 when there is none.
int32_t timers_timeout(const Filter& filter);
int timers_due(); // timers whose time has come, whatever the filter
// The procedure a WM_TIMER of that timer carries in lParam, if it still does.
TIMERPROC timer_proc(HWND hwnd, UINT id, LPARAM lParam, UINT message);
void timers_forget(HWND hwnd); // a window's timers go with it
// The window system's own timers, outside the host's pool: a scroll bar's
// repeat (no procedure: its tracking loop takes the message) and the caret's blink.
bool system_timer_set(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC proc);
void system_timer_kill(HWND hwnd, UINT id);

// ---- caret.cpp
void caret_forget(HWND hwnd); // the caret goes with its window
// The window's caret hidden while the system draws under it (BeginPaint to
// EndPaint, ScrollWindow), and shown again after.
void caret_hold(HWND hwnd);
void caret_release(HWND hwnd);

// ---- scrollbar.cpp
// A press on a window's scroll bar at a screen point, followed to its release.
void scroll_bar_press(HWND hwnd, bool vertical, POINT at);

// ---- paint.cpp
int paint_pending(); // windows with an update region
bool take_paint(MSG* out, const Filter& filter);
void invalidate(Window* w, const RECT* rect, bool erase); // null: the whole client area
void validate(Window* w);
void clip_update(Window* w);      // to the client area, after a resize
bool erase_background(Window* w); // WM_ERASEBKGND's default: false without a background

// ---- input.cpp
void input_forget(Window* w); // capture, focus and activation leave a window that goes
Window* input_focus_top();    // the top-level window the focus is in; null for none
// Makes w (a top-level window, or null) the active window, telling the one
// losing activation and then w (WA_ACTIVE or WA_CLICKACTIVE).
void activate(Window* w, WPARAM how);
// Before w is hidden or destroyed: the activation passes to the topmost other
// shown and enabled top-level window, or to none; a focus within w is lost.
void activation_leaves(Window* w);
bool focus_within(const Window* w); // the focus is w or one of its descendants
POINT cursor();
// The oldest input event as a message, if it passes the filter; mouse messages
// pass the hooks first.  Events that make no message are consumed on the way.
bool input_retrieve(MSG* out, const Filter& filter, bool remove);
size_t input_pending();

// ---- keyboard.cpp
// A key stroke as queued: the virtual key, press or release, whether the key
// was down before it, and the scan code the driver gave (0: the layout's).
struct KeyStroke {
    uint8_t vk = 0;
    bool down = false;
    bool was_down = false;
    uint16_t scan = 0;
};
constexpr int16_t kCharUnknown = -1; // the driver said nothing: the layout makes it
// The message of a stroke given the key state before it (GetKeyState's
// bytes): WM_KEY* or WM_SYSKEY* (always the latter when no window has the
// focus), and its old lParam.
UINT key_message(const KeyStroke& k, const uint8_t* keys, bool no_focus);
LPARAM key_lparam(const KeyStroke& k, const uint8_t* keys);
// A key message leaves the queue with the character its driver gave, for
// TranslateMessage.
void key_retrieved(const MSG& msg, int16_t character);
void keyboard_reset();

// ---- beep.cpp
int beeps_rung(); // MessageBeep calls since the desktop started

// ---- cursor.cpp
// An icon's pixels as a driver shows them (0xAARRGGBB); false for no icon.
bool icon_argb(HICON icon, std::vector<uint32_t>& out, int16_t* width, int16_t* height);
// A point as the confinement (ClipCursor) allows it: inside the clip
// rectangle when there is one.  Whatever places the pointer itself clamps through it.
POINT cursor_clamp(POINT p);
// A mouse message of that window and hit code leaves the queue outside a
// capture: WM_SETCURSOR asks the window for its cursor.
void cursor_mouse_message(HWND target, int16_t hit, UINT message);
LRESULT cursor_default(Window* w, WPARAM wParam, LPARAM lParam); // DefWindowProc's WM_SETCURSOR

// ---- hook.cpp
LRESULT hooks_mouse(int16_t code, UINT message, MOUSEHOOKSTRUCT* info);
int hooks_count();

} // namespace ws
