/*
 * Keeps two measures of the pointer's travel, the sum of the steps the hook reports and the exact
 * sum of distances between positions, and shows them as lines, caption or panel. The host feeds
 * positions from its path hook and steps and picks from its control window. The dpi must not be
 * zero, since every conversion to centimetres divides by it.
 */
#include <demo/odometer.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace demo {

// An inch is 2.54 cm, so 96 pixels at 96 dpi make 2.54 cm.
double pixels_to_cm(double pixels, double dpi) {
    return pixels * 2.54 / dpi;
}

// The first position only sets the starting point. After that, a move from (0, 0) to (3, 4) adds
// 5.
void odometer_position(Odometer& odo, POINT p) {
    if (odo.have_position)
        odo.exact += std::hypot(static_cast<double>(p.x - odo.position.x),
                                static_cast<double>(p.y - odo.position.y));
    odo.have_position = true;
    odo.position = p;
}

void odometer_step(Odometer& odo, LONG length) {
    odo.total += length;
    odo.last = length;
    ++odo.reports;
}

// Copies the title, cut to the buffer's size, so the caller's text need not last; null counts as
// empty.
void odometer_pick(Odometer& odo, HWND window, const char* title) {
    ++odo.picks;
    odo.last_pick = window;
    std::snprintf(odo.last_title, sizeof odo.last_title, "%s", title ? title : "");
}

// The caller provides kOdometerLines rows, as all of them are written.
int odometer_lines(const Odometer& odo, char (*lines)[kOdometerLineSize]) {
    std::snprintf(lines[0], kOdometerLineSize, "Reported %8" PRId64 " px %8.1f cm", odo.total,
                  pixels_to_cm(static_cast<double>(odo.total), odo.dpi));
    std::snprintf(lines[1], kOdometerLineSize, "Exact    %8.0f px %8.1f cm", odo.exact,
                  pixels_to_cm(odo.exact, odo.dpi));
    std::snprintf(lines[2], kOdometerLineSize, "Reports %9" PRIu64 ", last step %ld px",
                  odo.reports, static_cast<long>(odo.last));
    std::snprintf(lines[3], kOdometerLineSize, "Picks %11" PRIu64, odo.picks);
    // A dash means no pick yet, which differs from a picked window without a title.
    const char* title = odo.last_pick == 0  ? "-"
                        : odo.last_title[0] ? odo.last_title
                                            : "(untitled)";
    std::snprintf(lines[4], kOdometerLineSize, "Picked  %.30s", title);
    return kOdometerLines;
}

void odometer_caption(const Odometer& odo, char* buffer, size_t size) {
    std::snprintf(buffer, size,
                  "Odometer: reported %" PRId64 " px (%.1f cm), exact %.0f px (%.1f cm), last %ld "
                  "px, %" PRIu64 " reports, %" PRIu64 " picks, picked %s",
                  odo.total, pixels_to_cm(static_cast<double>(odo.total), odo.dpi), odo.exact,
                  pixels_to_cm(odo.exact, odo.dpi), static_cast<long>(odo.last), odo.reports,
                  odo.picks, odo.last_pick == 0 ? "-" : odo.last_title);
}

// Lines are 16 pixels apart from y = 10, so the fifth starts at y = 74. The fill covers the old
// text first, as the text is drawn with a transparent background.
void odometer_paint(const Odometer& odo, HDC dc, int16_t width, int16_t height) {
    RECT all{0, 0, width, height};
    HBRUSH panel = CreateSolidBrush(RGB(16, 24, 32));
    FillRect(dc, &all, panel);
    DeleteObject(panel);

    char lines[kOdometerLines][kOdometerLineSize];
    int n = odometer_lines(odo, lines);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < n; ++i) {
        // The two lengths in amber and cyan, the rest in pale green, like a dashboard.
        SetTextColor(dc, i == 0   ? RGB(255, 190, 60)
                         : i == 1 ? RGB(120, 210, 255)
                                  : RGB(150, 230, 150));
        auto len = static_cast<int16_t>(std::strlen(lines[i]));
        TextOut(dc, 10, static_cast<int16_t>(10 + i * 16), lines[i], len);
    }
}

} // namespace demo
