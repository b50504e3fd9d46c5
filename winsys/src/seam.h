// Private interface of the driver seam: driver.cpp loads and runs the driver,
// damage.cpp keeps what changed on the screen and presents it.  Under the
// headless driver `driver_live` is false and every hook below is skipped.
#pragma once

#include "internal.h"

#include <winsys/driver.h>

#include <optional>
#include <string>

namespace ws {

// ---- driver.cpp
inline bool driver_live = false; // a real driver is open: real time, GetMessage waits
// Fits a desktop about to start to the driver's screen, opening the default
// driver first if the host chose none (exits with a message if it cannot).
void driver_fit_screen(int16_t& width, int16_t& height);
DWORD driver_clock(); // monotonic milliseconds since the driver opened
// Feeds in what the driver has: events handed over by its threads, then its
// own, waiting at most timeout_ms for the first (-1: until one comes).
// False when nothing came.
bool driver_pump(int32_t timeout_ms);
BOOL driver_grab(HWND hwnd);
void driver_release();
void driver_present(const WinsysDriverFrame& frame);
// Whether the driver gives each of the host's top-level windows a real one,
// and telling it how one stands now or that it is gone.
bool driver_tracks_windows();
void driver_window_changed(const WinsysDriverWindow& window);
void driver_window_destroyed(HWND hwnd);
// MoveWindow on another application's window: the driver moves the real one.
BOOL driver_move_foreign(uint64_t id, const RECT& rect);
// A press on a top-level window's caption (edge 0) or border (WMSZ_*): true
// when the driver handed the drag to a window manager.
bool driver_move_resize(HWND hwnd, uint16_t edge, POINT at);
// SetCursorPos: true when the driver moved the real pointer and reports the
// move as input itself.
bool driver_warp(POINT to);
void driver_bell(UINT type);
// Input events the driver has received and not yet fed in.
uint32_t driver_pending_input();
// The cursor and its confinement (null: none), where the driver has them.
void driver_set_cursor(const WinsysDriverCursor& cursor);
void driver_clip_cursor(const RECT* rect);
// The screen as a device: whether the driver reads and draws it itself (else
// the core's composed desktop is the screen), and doing so for a box of it.
bool driver_reads_screen();
bool driver_read_screen(const Box& box, uint32_t* pixels, int stride);
bool driver_draw_screen(const Box& box, const uint32_t* pixels, int stride);
const std::string& winsys_directory(); // module.cpp: where libwinsys.so lies, with a slash

// ---- input.cpp
// One input event, from the simulation's wsim_* calls or from a driver, with
// everything known of it: nothing is kept for a later event to read.
struct InputEvent {
    enum class Kind : uint8_t { Move, Button, Key };
    Kind kind = Kind::Move;
    POINT pt{};       // Move, Button: where, clamped to the desktop
    uint8_t code = 0; // Button: WSIM_LEFT or WSIM_RIGHT; Key: the virtual key, 1..254
    bool down = false;
    std::optional<uint8_t> character; // Key: what the press made (0: none), as the driver says
    std::optional<uint16_t>
        scan; // Key: scan code | WINSYS_DRIVER_SCAN_EXTENDED, as the driver says
    std::optional<uint16_t>
        modifiers;               // pointer events: Shift, Ctrl, Alt (WINSYS_DRIVER_MOD_*) as of it
    std::optional<Window*> over; // pointer events: the top-level window under it, known
                                 // better than the rectangles tell (the desktop: none)
    std::optional<DWORD> time;   // when it happened, on the core's clock; else now
};
// Queues it; a button elsewhere than the pointer moves the pointer there first.
// Events naming no button or key queue nothing.
void input_inject(const InputEvent& event);

// ---- damage.cpp
void damage_add(const Box& box); // a screen area whose pixels changed
// Part of a window's client area (client coordinates) changed.
void damage_client(const Window* w, const Box& part);
void damage_reset(); // a fresh desktop: everything changed
// Around a change to where or whether w shows (called before and after):
// damages where it shows and marks the driver's reports the change may touch;
// without a driver only drops what screen contexts drew there.
void damage_window(Window* w);
void damage_title(Window* w); // its title changed
// The focus moved from one top-level window to another (either may be null):
// the driver hears which holds it.
void damage_focus_moved(Window* from, Window* to);
void damage_freed(const Window* w); // it is about to be freed
// w moved among its siblings from index `from` to `to` (as they stand now):
// those it passed and overlaps show differently where they meet.
void damage_restacked(const Window* w, size_t from, size_t to);
// Presents what changed, if anything: `due` only when 16 ms went by since the
// last present (uninterrupted input), otherwise now (the queue ran dry).
void damage_present(bool due);

// ---- gdi_dc.cpp
// A display context drew on `part` of its client area: damage once it is given back.
void dc_drew(HDC dc, const Box& part);

// ---- gdi_screen.cpp: what contexts on the screen drew over the windows.
// Drawn over the composed canvas where it holds anything (canvas at screen (left, top)).
void screen_overlay_paint(uint32_t* pixels, int stride, const Box& area);
// A window repainted that screen box: what was drawn over it there is gone.
void screen_overlay_clear(const Box& box);

// ---- compose.cpp
// Composes the screen's area `box` into pixels of the desktop's size.
void compose_area(uint32_t* pixels, int stride, const Box& box);

} // namespace ws
