// The message trace: WINSYS_TRACE, read as the process starts using the
// window system, names the channels that write a line per event on standard
// error.  Each case runs one small host in a child process.
#include "host.h"
#include "probe_driver.h"

#include <winsys/display.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

LRESULT traced_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER + 1:
        return 7;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT passing_hook(int16_t code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(0, code, wParam, lParam);
}

// The host: a hidden window that is sent, posted and given input, under a hook.
void small_host() {
    wsim_reset_numbered(640, 480);
    WNDCLASS wc{};
    wc.lpfnWndProc = traced_proc;
    wc.lpszClassName = "Traced";
    ASSERT_TRUE(RegisterClass(&wc));
    const HWND w = CreateWindow("Traced", "t", WS_POPUP, 10, 10, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0);
    ASSERT_TRUE(ShowWindow(w, SW_SHOW) == FALSE);
    ValidateRect(w, nullptr);
    wsim_set_time(100);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 2, 3), 7);
    EXPECT_TRUE(PostMessage(w, 0x0030, 0x10, 0x20));
    wsim_set_queue_limit(1);
    EXPECT_FALSE(PostMessage(w, WM_COMMAND, 5, 0));
    host::pump();
    ASSERT_NE(SetWindowsHookEx(WH_MOUSE, passing_hook, 0, 0), 0u);
    wsim_set_time(200);
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 20, 30);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    wsim_mouse_button(WSIM_LEFT, FALSE);
    host::pump();
}

// The lines the host writes with every channel on, each with its channel; the
// addresses of the CREATESTRUCT and the RECT of creation, which change from run
// to run, are written as CREATESTRUCT and RECT.
struct Line {
    const char* channel;
    const char* text;
};
const Line kAllLines[] = {
    {"msg", "0 msg 0x0002 WM_NCCREATE 0x0 CREATESTRUCT 1"},
    {"msg", "0 msg 0x0002 WM_NCCALCSIZE 0x0 RECT 0"},
    {"msg", "0 msg 0x0002 WM_CREATE 0x0 CREATESTRUCT 0"},
    {"msg", "0 msg 0x0002 WM_SIZE 0x0 0x640064 0"},
    {"msg", "0 msg 0x0002 WM_MOVE 0x0 0xA000A 0"},
    {"msg", "0 msg 0x0002 WM_SHOWWINDOW 0x1 0x0 0"},
    {"msg", "0 msg 0x0002 WM_NCACTIVATE 0x1 0x0 1"},
    {"msg", "0 msg 0x0002 WM_SETFOCUS 0x0 0x0 0"}, // from within WM_ACTIVATE, written first
    {"msg", "0 msg 0x0002 WM_ACTIVATE 0x1 0x0 0"},
    {"msg", "100 msg 0x0002 WM_USER+1 0x2 0x3 7"},
    {"msg", "100 msg 0x0002 0x0030 0x10 0x20 posted"},
    {"msg", "100 msg 0x0002 WM_COMMAND 0x5 0x0 refused"},
    {"hook", "200 hook 0x0002 WM_MOUSEMOVE 0x3 0x1E0014 0"},
    {"input", "200 input 0x0002 WM_MOUSEMOVE 0x0 0x14000A kept"},
    {"hook", "200 hook 0x0002 WM_MOUSEMOVE 0x0 0x1E0014 0"},
    {"msg", "200 msg 0x0002 WM_SETCURSOR 0x2 0x2000001 0"}, // asked as the move leaves the queue
    {"input", "200 input 0x0002 WM_MOUSEMOVE 0x0 0x14000A"},
    {"hook", "200 hook 0x0002 WM_LBUTTONDOWN 0x0 0x1E0014 0"},
    {"msg", "200 msg 0x0002 WM_SETCURSOR 0x2 0x2010001 0"},
    {"input", "200 input 0x0002 WM_LBUTTONDOWN 0x1 0x14000A"},
    {"capture", "200 capture 0x0000 WM_CAPTURECHANGED 0x0 0x2"},
    {"hook", "200 hook 0x0002 WM_LBUTTONUP 0x0 0x1E0014 0"},
    {"input", "200 input 0x0002 WM_LBUTTONUP 0x0 0x14000A"},
    {"capture", "200 capture 0x0002 WM_CAPTURECHANGED 0x0 0x0"},
};

struct TraceCase {
    const char* setting;
    std::vector<std::string> channels; // whose lines are written
    const char* first_line;            // a report before them, if any
};
const TraceCase kCases[] = {
    {"msg", {"msg"}, nullptr},
    {"hook,input", {"hook", "input"}, nullptr},
    {"capture", {"capture"}, nullptr},
    {"all", {"msg", "hook", "input", "capture"}, nullptr},
    {"msg,hook,input,capture", {"msg", "hook", "input", "capture"}, nullptr},
    {"", {}, nullptr},
    {"foreign", {}, nullptr},
    {"input,mesages,x",
     {"input"},
     "winsys: WINSYS_TRACE names no channel mesages, x; the channels are msg, hook, input, "
     "capture, foreign and all (every one but foreign)"},
};

TEST(Trace, EachChannelWritesItsLinesAndNoOthers) {
    if (std::getenv("TRACE_SMALL_HOST")) return small_host();
    for (const TraceCase& c : kCases) {
        SCOPED_TRACE(c.setting);
        std::string expected = c.first_line ? std::string(c.first_line) + "\n" : "";
        for (const Line& line : kAllLines)
            for (const std::string& channel : c.channels)
                if (channel == line.channel) expected += std::string(line.text) + "\n";
        const host::ChildRun run =
            host::run_in_child("Trace.EachChannelWritesItsLinesAndNoOthers",
                               {"TRACE_SMALL_HOST=1", std::string("WINSYS_TRACE=") + c.setting});
        EXPECT_EQ(run.exit_code, 0);
        std::string err = std::regex_replace(run.err, std::regex("CREATE 0x0 0x[0-9A-F]+ "),
                                             "CREATE 0x0 CREATESTRUCT ");
        err = std::regex_replace(err, std::regex("WM_NCCALCSIZE 0x0 0x[0-9A-F]+ "),
                                 "WM_NCCALCSIZE 0x0 RECT ");
        EXPECT_EQ(err, expected);
    }
}

// A reset reads the variable again: a host may turn the trace on for a part of
// its run.  A wrong name is reported once.
TEST(Trace, AResetReadsTheSettingAgain) {
    if (std::getenv("TRACE_RESETS")) {
        setenv("WINSYS_TRACE", "msg,bad", 1);
        wsim_reset_numbered(64, 64);
        SendMessage(GetDesktopWindow(), WM_USER, 0, 0);
        setenv("WINSYS_TRACE", "", 1);
        wsim_reset_numbered(64, 64);
        SendMessage(GetDesktopWindow(), WM_USER, 0, 0);
        setenv("WINSYS_TRACE", "msg,bad", 1);
        wsim_reset_numbered(64, 64);
        SendMessage(GetDesktopWindow(), WM_USER + 0x7BFF, 0, 0);
        SendMessage(GetDesktopWindow(), 0x8000, 0, 0);
        return;
    }
    const host::ChildRun run =
        host::run_in_child("Trace.AResetReadsTheSettingAgain", {"TRACE_RESETS=1"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "winsys: WINSYS_TRACE names no channel bad; the channels are msg, hook, "
                       "input, capture, foreign and all (every one but foreign)\n"
                       "0 msg 0x0001 WM_USER 0x0 0x0 0\n"
                       "0 msg 0x0001 WM_USER+31743 0x0 0x0 0\n"
                       "0 msg 0x0001 0x8000 0x0 0x0 0\n");
}

// Other applications' windows, as a desktop driver mirrors them, show only
// when the foreign channel is named: `all` leaves them out.
TEST(Trace, OtherApplicationsWindowsShowOnlyWhenNamed) {
    if (std::getenv("TRACE_FOREIGN")) {
        probe_driver_reset();
        ASSERT_TRUE(winsys_use_driver("probe")) << winsys_driver_error();
        const WsDriverCore& core = *probe_driver().core;
        WsForeignWindow fw{7, "Editor", "notes.txt \"draft\"", RECT{30, 20, 230, 120}, TRUE, 0};
        const HWND w = core.foreign_created(&fw);
        ASSERT_NE(w, 0);
        const RECT moved{50, 60, 250, 160};
        core.foreign_moved(w, &moved);
        core.foreign_renamed(w, "notes.txt");
        core.foreign_shown(w, FALSE);
        core.foreign_destroyed(w);
        return;
    }
    // Under a driver the clock is the real one: the milliseconds are written as T.
    const std::string lines = "T foreign 0x0002 WM_CREATE 0x1 0x14001E \"notes.txt ?draft?\"\n"
                              "T foreign 0x0002 WM_MOVE 0x0 0x3C0032 \"notes.txt ?draft?\"\n"
                              "T foreign 0x0002 WM_SETTEXT 0x0 0x3C0032 \"notes.txt\"\n"
                              "T foreign 0x0002 WM_SHOWWINDOW 0x0 0x3C0032 \"notes.txt\"\n"
                              "T foreign 0x0002 WM_DESTROY 0x0 0x3C0032 \"notes.txt\"\n";
    for (const char* setting : {"foreign", "all", "capture,foreign"}) {
        SCOPED_TRACE(setting);
        const host::ChildRun run =
            host::run_in_child("Trace.OtherApplicationsWindowsShowOnlyWhenNamed",
                               {"TRACE_FOREIGN=1", std::string("WINSYS_TRACE=") + setting});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(std::regex_replace(run.err, std::regex("(^|\n)[0-9]+ "), "$1T "),
                  std::string(setting) == "all" ? "" : lines);
    }
}

} // namespace
