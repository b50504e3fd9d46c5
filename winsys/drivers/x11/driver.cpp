// The x11 display driver: the real X screen is the desktop.
//
// | what a user sees                        | how                                          |
// |-----------------------------------------|----------------------------------------------|
// | the host's top-level windows as real    | one X window each, its pixels put from the   |
// | windows; a window manager's moves come  | composed desktop where it changed; moves,    |
// | back as the window's new rectangle      | shows, hides and titles act on it            |
// | every other client's top-level window   | mirrored from a snapshot fetched in batches, |
// | as a window of the desktop              | the server never held, then the root's       |
// |                                         | structure and property events                |
// | the real pointer everywhere, during     | RECORD device events: exact root positions,  |
// | other clients' grabs, over windows that | the server's times, and Shift, Ctrl and Alt  |
// | eat motion                              | from each event.  Pointer events only: no    |
// |                                         | key of another client is ever asked for      |
// | a drag that goes on outside the host    | the capture is a pointer grab, let go when   |
// |                                         | the host stops keeping up with its input     |
// | keys typed into the host's windows      | their core key events, merged with RECORD's  |
// |                                         | pointer events in the server's time order    |
// | SetCursorPos, MessageBeep               | XWarpPointer (RECORD reports the motion),    |
// |                                         | XBell                                        |
// | the cursor the host sets, hidden or     | the server's cursors on the host's windows   |
// | confined                                | and the grab; XFixes hiding and barriers     |
//
// This file is the driver's face: the bootstrap and the table of operations,
// each handed to the room that does it (see x11.h).
#include "x11.h"

namespace {

using namespace x11;

X11& self_of(void* self) {
    return *static_cast<X11*>(self);
}

// Once the server is gone nothing is asked of it: the host ends with what it has.
bool gone(void* self) {
    return self_of(self).lost.load();
}

void* x11_open(const WinsysDriverCore* core, WinsysDriverScreen* screen, char* error, size_t size) {
    return display_open(core, screen, error, size);
}

void x11_close(void* self) {
    display_close(&self_of(self));
}

void x11_present(void* self, const WinsysDriverFrame* frame) {
    if (gone(self)) return;
    host_present(self_of(self), *frame);
}

int x11_wait(void* self, int32_t timeout_ms) {
    return display_wait(self_of(self), timeout_ms);
}

void x11_wake(void* self) {
    display_wake(self_of(self));
}

void x11_resize(void* self, WinsysDriverScreen* screen) {
    if (gone(self)) return;
    display_resize(self_of(self), screen);
}

BOOL x11_grab(void* self, HWND hwnd) {
    if (gone(self)) return FALSE;
    return pointer_grab(self_of(self), hwnd);
}

void x11_release(void* self) {
    if (gone(self)) return;
    pointer_release(self_of(self));
}

void x11_window_changed(void* self, const WinsysDriverWindow* window) {
    if (gone(self)) return;
    host_window_changed(self_of(self), *window);
}

void x11_window_destroyed(void* self, HWND hwnd) {
    if (gone(self)) return;
    host_window_destroyed(self_of(self), hwnd);
}

BOOL x11_move_foreign(void* self, uint64_t id, const RECT* rect) {
    if (gone(self)) return FALSE;
    return rect ? mirror_move(self_of(self), id, *rect) : FALSE;
}

BOOL x11_move_resize(void* self, HWND hwnd, uint16_t edge, int16_t x, int16_t y) {
    if (gone(self)) return FALSE;
    return host_move_resize(self_of(self), hwnd, edge, x, y);
}

BOOL x11_warp(void* self, int16_t x, int16_t y) {
    if (gone(self)) return FALSE;
    return pointer_warp(self_of(self), x, y);
}

void x11_bell(void* self, UINT /*type*/) {
    if (gone(self)) return;
    keyboard_bell(self_of(self));
}

void x11_set_cursor(void* self, const WinsysDriverCursor* cursor) {
    if (gone(self)) return;
    if (cursor) cursor_set(self_of(self), *cursor);
}

void x11_clip_cursor(void* self, const RECT* rect) {
    if (gone(self)) return;
    cursor_clip(self_of(self), rect);
}

BOOL x11_read_screen(void* self, const RECT* rect, uint32_t* pixels, int32_t stride) {
    if (gone(self)) return FALSE;
    return rect && pixels ? screen_read(self_of(self), *rect, pixels, stride) : FALSE;
}

BOOL x11_draw_screen(void* self, const RECT* rect, const uint32_t* pixels, int32_t stride) {
    if (gone(self)) return FALSE;
    return rect && pixels ? screen_draw(self_of(self), *rect, pixels, stride) : FALSE;
}

uint32_t x11_pending_input(void* self) {
    return pointer_pending(self_of(self));
}

constexpr WinsysDriverOps kOps = {sizeof(WinsysDriverOps),
                                  x11_open,
                                  x11_close,
                                  x11_present,
                                  x11_wait,
                                  x11_wake,
                                  x11_resize,
                                  x11_grab,
                                  x11_release,
                                  x11_window_changed,
                                  x11_window_destroyed,
                                  x11_move_foreign,
                                  x11_move_resize,
                                  x11_warp,
                                  x11_bell,
                                  x11_set_cursor,
                                  x11_clip_cursor,
                                  x11_read_screen,
                                  x11_draw_screen,
                                  x11_pending_input};

constexpr WinsysDriverBootstrap kBootstrap = {WINSYS_DRIVER_ABI, "x11",
                                              "the X screen as the desktop, other clients' windows "
                                              "mirrored",
                                              display_available, &kOps};

} // namespace

WINSYS_DRIVER_EXPORT const WinsysDriverBootstrap* winsys_driver_bootstrap(void) {
    return &kBootstrap;
}
