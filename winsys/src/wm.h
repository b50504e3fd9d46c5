// Private interface between the parts of the window manager: window.cpp,
// message.cpp, input.cpp and hook.cpp.  The rest of winsys uses internal.h.
#pragma once

#include "internal.h"

namespace ws {

// Module state that is never destroyed, since libraries call in from their own
// destructors at exit; constant-initialized, so reaching it needs no guard.
template <class T> union Immortal {
    T value;
    constexpr Immortal() : value() {}
    ~Immortal() {}
};

// ---- window.cpp
struct Located {
    Window* window = nullptr;
    int16_t code = HTNOWHERE;
    POINT origin{}; // the window's client origin on the screen
};
Located locate(POINT screen); // hit_test, with the client origin found on the way
// The same within one top-level window known to be under the point (the
// desktop: the desktop itself); locate() when its rectangle does not hold it.
Located locate_within(Window* top, POINT screen);
// Counts windows freed: a Window* taken while it stood still is still good.
inline uint32_t window_epoch = 0;
inline POINT screen_size{}; // the desktop's, once started
// Counts changes to what a hit test sees: the tree, positions, sizes, visibility.
inline uint32_t geometry_epoch = 1;
Window* window_live(HWND hwnd, uint32_t serial);        // the window only if it is that same one
uint32_t window_serial_new();                           // for a window about to be linked in
bool window_shown(const Window* w);                     // it and every ancestor visible
POINT client_origin(const Window* w);                   // screen position of the client area
int16_t window_hit_code(const Window* w, POINT screen); // HTNOWHERE outside it
// The class background, the desktop's own colour included; false when none.
bool window_background(const Window* w, uint32_t* rgb);
void fill_client(Window* w, const RECT& rect); // background into part of the client area

// ---- message.cpp
void messages_reset();
void messages_forget(Window* w); // drops its posted messages and pending paint
void messages_counters(WsimCounters& out);
void invalidate(Window* w, const RECT* rect, bool erase);
void validate(Window* w);

// ---- input.cpp
void input_reset();
void input_forget(Window* w); // capture and focus leave a window that goes
POINT cursor();
// The oldest input event as a message, if it passes the filter; mouse messages
// pass the hooks first.  Events that make no message are consumed on the way.
bool input_retrieve(MSG* out, HWND hwnd, UINT filter_min, UINT filter_max, bool remove);
size_t input_pending();
void input_modifiers(uint16_t modifiers); // WSDRV_MOD_* as of the next pointer event
void input_force_top(Window* top); // pointer events injected now are over that top-level window

// ---- hook.cpp
inline int live_hooks = 0;
void hooks_reset();
inline bool hooks_installed() {
    return live_hooks > 0;
}
LRESULT hooks_mouse(int16_t code, UINT message, MOUSEHOOKSTRUCT* info);
int hooks_count();

inline bool in_filter(UINT message, UINT filter_min, UINT filter_max) {
    return (filter_min == 0 && filter_max == 0) || (message >= filter_min && message <= filter_max);
}

} // namespace ws
