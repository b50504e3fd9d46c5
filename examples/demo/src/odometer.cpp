#include <demo/odometer.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace demo {

double pixels_to_cm(int64_t pixels) {
    return static_cast<double>(pixels) * 2.54 / kNominalDpi;
}

void odometer_step(Odometer& odo, LONG length) {
    odo.total += length;
    odo.last = length;
    ++odo.reports;
}

void odometer_pick(Odometer& odo, HWND window, const char* title) {
    ++odo.picks;
    odo.last_pick = window;
    std::snprintf(odo.last_title, sizeof odo.last_title, "%s", title ? title : "");
}

int odometer_lines(const Odometer& odo, char (*lines)[kOdometerLineSize]) {
    std::snprintf(lines[0], kOdometerLineSize, "Length %10" PRId64 " px %9.1f cm", odo.total,
                  pixels_to_cm(odo.total));
    std::snprintf(lines[1], kOdometerLineSize, "Last step %7ld px", static_cast<long>(odo.last));
    std::snprintf(lines[2], kOdometerLineSize, "Reports %9" PRIu64, odo.reports);
    std::snprintf(lines[3], kOdometerLineSize, "Picks %11" PRIu64, odo.picks);
    const char* title = odo.last_pick == 0  ? "-"
                        : odo.last_title[0] ? odo.last_title
                                            : "(untitled)";
    std::snprintf(lines[4], kOdometerLineSize, "Picked  %.30s", title);
    return kOdometerLines;
}

void odometer_caption(const Odometer& odo, char* buffer, size_t size) {
    std::snprintf(buffer, size,
                  "Odometer: %" PRId64 " px (%.1f cm), last %ld px, %" PRIu64 " reports, %" PRIu64
                  " picks, picked %s",
                  odo.total, pixels_to_cm(odo.total), static_cast<long>(odo.last), odo.reports,
                  odo.picks, odo.last_pick == 0 ? "-" : odo.last_title);
}

void odometer_paint(const Odometer& odo, HDC dc, int16_t width, int16_t height) {
    RECT all{0, 0, width, height};
    HBRUSH panel = CreateSolidBrush(RGB(16, 24, 32));
    FillRect(dc, &all, panel);
    DeleteObject(panel);

    char lines[kOdometerLines][kOdometerLineSize];
    int n = odometer_lines(odo, lines);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < n; ++i) {
        // The length line in amber, the rest in pale green, like a dashboard.
        SetTextColor(dc, i == 0 ? RGB(255, 190, 60) : RGB(150, 230, 150));
        auto len = static_cast<int16_t>(std::strlen(lines[i]));
        TextOut(dc, 10, static_cast<int16_t>(10 + i * 16), lines[i], len);
    }
}

} // namespace demo
