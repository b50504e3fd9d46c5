// The odometer: what the control window has been told by the pointer hook.
#pragma once

#include <winsys/winsys.h>

#include <cstddef>
#include <cstdint>

namespace demo {

// Lengths are shown in centimetres at the desktop's nominal 96 pixels an inch.
constexpr double kNominalDpi = 96.0;

struct Odometer {
    int64_t total = 0; // sum of every step report, pixels
    LONG last = 0;     // the last step report
    uint64_t reports = 0;
    uint64_t picks = 0;
    HWND last_pick = 0;
    char last_title[64] = {};
};

double pixels_to_cm(int64_t pixels);
void odometer_step(Odometer& odo, LONG length);
void odometer_pick(Odometer& odo, HWND window, const char* title);

// The panel's text, one line each; returns the number of lines written.
constexpr int kOdometerLines = 5;
constexpr size_t kOdometerLineSize = 48;
int odometer_lines(const Odometer& odo, char (*lines)[kOdometerLineSize]);
// One line for a window title bar.
void odometer_caption(const Odometer& odo, char* buffer, size_t size);
// Paints the panel onto a client area of that size.
void odometer_paint(const Odometer& odo, HDC dc, int16_t width, int16_t height);

} // namespace demo
