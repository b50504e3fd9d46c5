// Private interface between the parts of the window manager: window.cpp,
// class.cpp, hittest.cpp, message.cpp, paint.cpp, input.cpp and hook.cpp.  The
// rest of winsys uses internal.h.
#pragma once

#include "internal.h"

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
Located locate(POINT screen);         // the window and its hit code, with its client origin
POINT client_origin(const Window* w); // screen position of the client area
int16_t window_hit_code(const Window* w, POINT screen); // HTNOWHERE outside it

// ---- window.cpp
Window* window_live(HWND hwnd, uint32_t serial); // the window only if it is that same one
bool window_shown(const Window* w);              // it and every ancestor visible
// The class background, the desktop's own colour included; false when none.
bool window_background(const Window* w, uint32_t* rgb);
void fill_client(Window* w, const RECT& rect); // background into part of the client area

// ---- message.cpp
void messages_forget(Window* w); // drops its posted messages and pending paint
void messages_counters(WsimCounters& out);
void invalidate(Window* w, const RECT* rect, bool erase);
void validate(Window* w);

// ---- input.cpp
void input_forget(Window* w); // capture and focus leave a window that goes
POINT cursor();
// The oldest input event as a message, if it passes the filter; mouse messages
// pass the hooks first.  Events that make no message are consumed on the way.
bool input_retrieve(MSG* out, HWND hwnd, UINT filter_min, UINT filter_max, bool remove);
size_t input_pending();

// ---- hook.cpp
LRESULT hooks_mouse(int16_t code, UINT message, MOUSEHOOKSTRUCT* info);
int hooks_count();

inline bool in_filter(UINT message, UINT filter_min, UINT filter_max) {
    return (filter_min == 0 && filter_max == 0) || (message >= filter_min && message <= filter_max);
}

} // namespace ws
