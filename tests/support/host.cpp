/*
 * Keeps a single log that recorder_proc fills and that received() hands out whole or filtered.
 * fresh_desktop has to run before recorder_window, because it registers the class recorder_window
 * names; the Desktop fixture calls it from SetUp. The log outlives a test, so that same call
 * empties it.
 */
#include "host.h"

#include <ostream>

namespace host {

std::ostream& operator<<(std::ostream& os, const Received& r) {
    // std::dec undoes the sticky std::hex; without it wParam, lParam and whatever is printed next
    // would come out in hexadecimal.
    return os << "{hwnd " << r.hwnd << ", msg 0x" << std::hex << r.message << std::dec
              << ", wParam " << r.wParam << ", lParam " << static_cast<long long>(r.lParam) << "}";
}

std::vector<Received>& received() {
    static std::vector<Received> log;
    return log;
}

std::vector<Received> received(HWND hwnd, UINT message) {
    std::vector<Received> out;
    for (const Received& r : received())
        if ((hwnd == 0 || r.hwnd == hwnd) && (message == 0 || r.message == message))
            out.push_back(r);
    return out;
}

void clear_received() {
    received().clear();
}

namespace {
LRESULT recorder_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before the default handling, so a message that DefWindowProc sends from inside this
    // call lands after its cause.
    received().push_back({hwnd, message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}
} // namespace

HWND recorder_window(const char* title, DWORD style, int16_t x, int16_t y, int16_t width,
                     int16_t height, HWND parent) {
    return CreateWindow("Recorder", title, style, x, y, width, height, parent, 0, 0, nullptr);
}

HWND window_with_proc(const char* class_name, WNDPROC proc, int16_t x, int16_t y, int16_t width,
                      int16_t height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = class_name;
    if (!RegisterClass(&wc)) return 0;
    return CreateWindow(class_name, class_name, WS_VISIBLE, x, y, width, height, 0, 0, 0, nullptr);
}

int pump() {
    return wsim_run_until_idle();
}

void Desktop::SetUp() {
    fresh_desktop(640, 480);
}

void fresh_desktop(int16_t width, int16_t height) {
    wsim_reset(width, height);
    clear_received();
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recorder_proc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Recorder";
    // A failed ASSERT returns from this function only, so the caller runs on.
    ASSERT_TRUE(RegisterClass(&wc));
}

} // namespace host
