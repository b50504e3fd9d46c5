// The odometer: what the control window has been told by the pointer hook.
#pragma once

#include <winsys/winsys.h>

#include <cstddef>
#include <cstdint>

namespace demo {

// Lengths are shown in centimetres at a density the host is given, by
// default the nominal 96 pixels an inch of a desktop without a display.
constexpr double kNominalDpi = 96.0;

// Two figures: what the pointer hook reported, by its own step formula (which
// measures axis-parallel steps as 0), and the path's exact length, the sum of
// the straight distances between the positions the window system delivered.
struct Odometer {
    int64_t total = 0; // sum of every step report, pixels
    LONG last = 0;     // the last step report
    double exact = 0;  // exact path length, pixels
    double dpi = kNominalDpi;
    bool have_position = false;
    POINT position{}; // the last position delivered
    uint64_t reports = 0;
    uint64_t picks = 0;
    HWND last_pick = 0;
    char last_title[64] = {};
};

double pixels_to_cm(double pixels, double dpi);
// The density of the display named by DISPLAY; kNominalDpi without one.
double display_dpi();
void odometer_step(Odometer& odo, LONG length);
// A pointer position as a mouse message carried it.
void odometer_position(Odometer& odo, POINT position);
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
