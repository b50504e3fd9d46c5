// A host slower than its input, on the x11 driver: its window procedure
// spends 20 ms on each mouse message, takes the capture at a left press and
// gives it up at the release.  It prints `ready` once its window shows, and on
// SIGTERM, at the next message, the mouse messages it handled and the input
// events left waiting (winsys_input_pending).  Standard error goes to
// standard output, so that one pipe tells the test everything in order.
#include <winsys/display.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> g_stop{false};
unsigned long g_handled = 0;

bool mouse_message(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCRBUTTONDBLCLK);
}

LRESULT slow_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (mouse_message(message)) {
        ++g_handled;
        timespec work{0, 20 * 1000 * 1000};
        while (nanosleep(&work, &work) != 0) {
        }
        if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
        if (message == WM_LBUTTONUP) ReleaseCapture();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

BOOL on_idle(void*) {
    if (!g_stop.load()) return FALSE;
    PostQuitMessage(0);
    return TRUE;
}

} // namespace

int main() {
    dup2(1, 2);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    setvbuf(stderr, nullptr, _IOLBF, 0);
    struct sigaction stop {};
    stop.sa_handler = [](int) { g_stop = true; }; // no SA_RESTART: the wait ends
    sigaction(SIGTERM, &stop, nullptr);
    if (!winsys_use_driver("x11")) {
        std::printf("slow_host: %s\n", winsys_driver_error());
        return 1;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = slow_proc;
    wc.lpszClassName = "Slow";
    if (!RegisterClass(&wc)) return 1;
    HWND w =
        CreateWindow("Slow", "slow", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, nullptr);
    if (!w) return 1;
    wsim_set_idle_handler(on_idle, nullptr);
    wsim_run_until_idle();
    std::printf("ready\n");
    MSG msg;
    while (!g_stop.load() && GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    std::printf("handled %lu\nunmeasured %lu\n", g_handled,
                static_cast<unsigned long>(winsys_input_pending()));
    return 0;
}
