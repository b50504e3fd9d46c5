// Private interface of foreign.cpp: other applications' windows, mirrored from
// a driver that shows a real desktop.
#pragma once

#include "internal.h"

#include <winsys/driver.h>

#include <string>

namespace ws {

Window* foreign_get(HWND hwnd); // a mirrored window only
Window* any_window(HWND hwnd);  // the host's or a mirrored one: for calls that only read
// MoveWindow on a handle that names no window of the host's: moves the real
// window of a mirrored one, through the driver.
BOOL foreign_move(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height);
// Copies text into a caller's buffer of `size` bytes, NUL included; the count copied.
int16_t text_out(const std::string& text, LPSTR buffer, int16_t size);
// The core's entries for the driver (WinsysDriverCore).
HWND core_foreign_created(const WinsysDriverForeignWindow* window);
void core_foreign_destroyed(HWND hwnd);
void core_foreign_moved(HWND hwnd, const RECT* rect);
void core_foreign_renamed(HWND hwnd, const char* title);
void core_foreign_shown(HWND hwnd, BOOL visible);
void core_foreign_restacked(HWND hwnd, HWND above);

} // namespace ws
