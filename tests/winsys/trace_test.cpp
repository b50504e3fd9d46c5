// The message trace: WINSYS_TRACE, read as the process starts using the
// window system, names the channels that write a line per event on standard
// error.  Each case runs one small host in a child process.
#include "host.h"
#include "probe_driver.h"

#include <winsys/display.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// WM_USER+1 gets 7, which DefWindowProc would not give, so its line shows that the procedure's own
// answer is written. The capture taken on the press and given up on the release makes the small
// host's two capture lines.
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
    // After this reset the desktop is 0x0001 and the first window made is 0x0002. The expected
    // lines hold these numbers as text, so another window created before this one would break
    // them.
    wsim_reset_numbered(640, 480);
    WNDCLASS wc{};
    wc.lpfnWndProc = traced_proc;
    wc.lpszClassName = "Traced";
    ASSERT_TRUE(RegisterClass(&wc));
    const HWND w = CreateWindow("Traced", "t", WS_POPUP, 10, 10, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0);
    ASSERT_TRUE(ShowWindow(w, SW_SHOW) == FALSE);
    // Empties the update region that showing the window has left. Otherwise the pumps below would
    // fetch a WM_PAINT, for which kAllLines has no line.
    ValidateRect(w, nullptr);
    wsim_set_time(100);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 2, 3), 7);
    EXPECT_TRUE(PostMessage(w, 0x0050, 0x10, 0x20));
    // Set after the first post, whose message already fills the single place, so the WM_COMMAND is
    // refused. The first message has its line as it is posted and no second one when the pump
    // dispatches it.
    wsim_set_queue_limit(1);
    EXPECT_FALSE(PostMessage(w, WM_COMMAND, 5, 0));
    host::pump();
    ASSERT_NE(SetWindowsHookEx(WH_MOUSE, passing_hook, 0, 0), 0u);
    wsim_set_time(200);
    // Gives a WM_MOUSEMOVE and a WM_LBUTTONDOWN. The hook lines tell the point on the screen, (20,
    // 30); the input lines tell it from the client area's corner at (10, 10), so as (10, 20).
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 20, 30);
    MSG msg;
    // Looking without removing runs the hook with HC_NOREMOVE and writes the move marked [kept].
    // The pump below fetches the same move again with HC_ACTION, so it appears twice in both
    // channels.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    wsim_mouse_button(WSIM_LEFT, FALSE);
    host::pump();
}

// The lines the host writes with every channel on, each with its channel.
// Nothing in them changes from run to run: records are written by their fields.
struct Line {
    const char* channel;
    const char* text;
};
// A case's output is this list with the other channels struck out, so an entry may not move even
// past one of another channel. A sent message's line carries its result and is written once that
// is known, which puts a nested message before the one that caused it. A capture line names the
// window losing the capture, or 0x0000 and - when there was none.
const Line kAllLines[] = {
    {"msg", "0 msg 0x0002 Traced WM_NCCREATE CREATESTRUCT{class=\"Traced\" title=\"t\" "
            "at=(10, 10) size=100x100 style=WS_POPUP parent=0x0000} -> 1"},
    {"msg", "0 msg 0x0002 Traced WM_NCCALCSIZE valid=FALSE rect=(10, 10)-(110, 110) -> 0"},
    {"msg", "0 msg 0x0002 Traced WM_CREATE CREATESTRUCT{class=\"Traced\" title=\"t\" "
            "at=(10, 10) size=100x100 style=WS_POPUP parent=0x0000} -> 0"},
    {"msg", "0 msg 0x0002 Traced WM_SIZE type=SIZENORMAL size=100x100 -> 0"},
    {"msg", "0 msg 0x0002 Traced WM_MOVE at=(10, 10) -> 0"},
    {"msg", "0 msg 0x0002 Traced WM_SHOWWINDOW show=TRUE -> 0"},
    {"msg", "0 msg 0x0002 Traced WM_NCACTIVATE active=TRUE -> 1"},
    // from within WM_ACTIVATE, written first
    {"msg", "0 msg 0x0002 Traced WM_SETFOCUS previous=0x0000 -> 0"},
    {"msg", "0 msg 0x0002 Traced WM_ACTIVATE state=WA_ACTIVE other=0x0000 minimized=FALSE -> 0"},
    {"msg", "100 msg 0x0002 Traced WM_USER+1 wParam=0x2 lParam=0x3 -> 7"},
    {"msg", "100 msg 0x0002 Traced 0x0050 wParam=0x10 lParam=0x20 [posted]"},
    {"msg", "100 msg 0x0002 Traced WM_COMMAND id=5 control=0x0000 notify=0 [refused]"},
    {"hook", "200 hook 0x0002 Traced WM_MOUSEMOVE code=HC_NOREMOVE at=(20, 30) -> 0"},
    {"input", "200 input 0x0002 Traced WM_MOUSEMOVE keys=0 at=(10, 20) [kept]"},
    {"hook", "200 hook 0x0002 Traced WM_MOUSEMOVE code=HC_ACTION at=(20, 30) -> 0"},
    // asked as the move leaves the queue
    {"msg",
     "200 msg 0x0002 Traced WM_SETCURSOR window=0x0002 hit=HTCLIENT mouse=WM_MOUSEMOVE -> FALSE"},
    {"input", "200 input 0x0002 Traced WM_MOUSEMOVE keys=0 at=(10, 20)"},
    {"hook", "200 hook 0x0002 Traced WM_LBUTTONDOWN code=HC_ACTION at=(20, 30) -> 0"},
    {"msg",
     "200 msg 0x0002 Traced WM_SETCURSOR window=0x0002 hit=HTCLIENT mouse=WM_LBUTTONDOWN -> FALSE"},
    {"input", "200 input 0x0002 Traced WM_LBUTTONDOWN keys=MK_LBUTTON at=(10, 20)"},
    {"capture", "200 capture 0x0000 - WM_CAPTURECHANGED to=0x0002"},
    {"hook", "200 hook 0x0002 Traced WM_LBUTTONUP code=HC_ACTION at=(20, 30) -> 0"},
    {"input", "200 input 0x0002 Traced WM_LBUTTONUP keys=0 at=(10, 20)"},
    {"capture", "200 capture 0x0002 Traced WM_CAPTURECHANGED to=0x0000"},
};

constexpr const char* kReport =
    "winsys: WINSYS_TRACE names no channel %s; the channels are msg, hook, input, capture, "
    "foreign and all (every one but foreign), and -NAME turns one off";

struct TraceCase {
    const char* setting;
    std::vector<std::string> channels; // whose lines are written
    const char* unknown;               // the names reported before them, if any
};
// Commas and spaces both separate names. "all,-all,hook" turns four channels on, then off, then
// one on, leaving hook. An unknown name does not stop the rest from being read: "all,-nosuch,-"
// keeps the four and reports both names with their dashes, so a bare dash counts as a name too.
// "foreign" gives nothing because this host has no window of another application.
const TraceCase kCases[] = {
    {"msg", {"msg"}, nullptr},
    {"hook,input", {"hook", "input"}, nullptr},
    {"capture", {"capture"}, nullptr},
    {"all", {"msg", "hook", "input", "capture"}, nullptr},
    {"msg,hook,input,capture", {"msg", "hook", "input", "capture"}, nullptr},
    {"", {}, nullptr},
    {"foreign", {}, nullptr},
    {"input,mesages,x", {"input"}, "mesages, x"},
    // Names read from left to right, a negated one turning off what came before.
    {"all,-input", {"msg", "hook", "capture"}, nullptr},
    {"all -msg -hook", {"input", "capture"}, nullptr},
    {"-msg", {}, nullptr},
    {"all,-all,hook", {"hook"}, nullptr},
    {"-input,input", {"input"}, nullptr},
    {"all,-nosuch,-", {"msg", "hook", "input", "capture"}, "-nosuch, -"},
};

std::string report(const char* unknown) {
    char text[256];
    std::snprintf(text, sizeof text, kReport, unknown);
    return std::string(text) + "\n";
}

// The test is both parent and child: the parent runs it again by its full name, with
// TRACE_SMALL_HOST set. That check has to stay first, or a child would start children of its own,
// and the name passed on must follow a renaming.
TEST(Trace, EachChannelWritesItsLinesAndNoOthers) {
    if (std::getenv("TRACE_SMALL_HOST")) return small_host();
    for (const TraceCase& c : kCases) {
        SCOPED_TRACE(c.setting);
        std::string expected = c.unknown ? report(c.unknown) : "";
        // Lines are the outer loop, so the output keeps the order of writing rather than that of
        // the names. For "hook,input" the first hook line is followed by the kept move's input
        // line, then by the next hook line.
        for (const Line& line : kAllLines)
            for (const std::string& channel : c.channels)
                if (channel == line.channel) expected += std::string(line.text) + "\n";
        const host::ChildRun run =
            host::run_in_child("Trace.EachChannelWritesItsLinesAndNoOthers",
                               {"TRACE_SMALL_HOST=1", std::string("WINSYS_TRACE=") + c.setting});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, expected);
    }
}

// Every parameter read as the message means it: a window that is sent each
// message of a table answers as its procedure would, and each line says what
// the table expects.
struct Decoded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string line; // after "0 msg 0x0002 Decoded "
};

constexpr UINT kDecodedGetTextSize = 16;

// Works in two phases. Up to and including its first WM_CREATE it leaves everything to
// DefWindowProc, since the -1 below would refuse the window. From then on it gives fixed answers,
// so the table can send a second WM_CREATE or an SC_MINIMIZE without effect on the window. The
// flag lasts for the process, which must therefore make one such window.
LRESULT decoded_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static bool created = false;
    if (!created) {
        created = message == WM_CREATE;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_NCHITTEST:
        return HTCAPTION;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        return TRUE;
    case WM_GETTEXT:
        // Copies bytes beyond the terminator too. The trace line must stop at it and show "abc",
        // with the returned length 3 as the result.
        std::memcpy(reinterpret_cast<char*>(lParam), "abc\0junk", 8);
        return 3;
    case WM_NCCREATE:
        return TRUE;
    case WM_CREATE:
        return -1;
    default:
        return 0;
    }
}

LPARAM address(const void* p) {
    return reinterpret_cast<LPARAM>(p);
}

// The window the table is sent to; the lines before the marker are its creation.
constexpr UINT kMarker = WM_USER + 0x100;
HWND decoding_host() {
    wsim_reset_numbered(640, 480);
    WNDCLASS wc{};
    wc.lpfnWndProc = decoded_proc;
    wc.lpszClassName = "Decoded";
    if (!RegisterClass(&wc)) return 0;
    const HWND w = CreateWindow("Decoded", "d", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    // Marks the end of the creation in the trace. The parent finds this line and compares what
    // follows, so the test does not depend on which messages creating the window sends.
    SendMessage(w, kMarker, 0, 0);
    return w;
}

TEST(Trace, ParametersAreWrittenByWhatTheyMean) {
    // Covers what a quoted text must escape: the quotes and the backslash get a backslash in
    // front, while the byte 0xE9 and the line end come out as \xE9 and \x0A. The text thus stays
    // on one line of the trace.
    static const char kTitle[] = "say \"hi\" \\ caf\xE9\n";
    static const char kClass[] = "Child";
    // The members put height before width and y before x, so 40, 30, 5, -6 reads as size=30x40
    // at=(-6, 5). For this child the menu member 12 is written as id=12. The 1 for lpCreateParams
    // shows merely as "params" and is not followed, and the style bit the names do not cover is
    // left over as 0x4.
    static CREATESTRUCT child{
        reinterpret_cast<LPVOID>(1),
        0,
        12,
        0x0003,
        40,
        30,
        5,
        -6,
        static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | 0x0004),
        kTitle,
        kClass};
    // A class given by atom has a number in place of a string pointer: 0xC001 is written as #49153
    // and must not be read as an address. The null title becomes NULL, without quotes.
    static CREATESTRUCT atom{nullptr,
                             0,
                             0,
                             0,
                             10,
                             20,
                             1,
                             2,
                             static_cast<LONG>(WS_OVERLAPPED),
                             nullptr,
                             MAKEINTRESOURCE(0xC001)};
    static MINMAXINFO minmax{{0, 0}, {648, 488}, {-4, -4}, {100, 26}, {648, 488}};
    static RECT rect{-1, 2, 300, 400};
    static char buffer[kDecodedGetTextSize];
    static std::string long_text(200, 'x');
    // Built in parent and child alike: the child sends the rows, the parent joins their lines, and
    // no pointer value appears in them. Key messages are read by their bits: in 0xC01C0001 the low
    // word is the repeat count 1, the next byte the scan code 0x1C, bit 30 was-down and bit 31 up.
    // In 0x21000001 bit 24 means extended and bit 29 alt, and the zero scan code is left out.
    const Decoded kDecoded[] = {
        {WM_TIMER, 7, 0, "WM_TIMER id=7 -> 0"},
        {WM_TIMER, 8, 0x1234, "WM_TIMER id=8 proc -> 0"},
        {WM_KEYDOWN, VK_F5, 0x003F0001, "WM_KEYDOWN key=VK_F5 repeat=1 scan=0x3F -> 0"},
        {WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u),
         "WM_KEYUP key=VK_RETURN repeat=1 scan=0x1C was-down up -> 0"},
        {WM_SYSKEYDOWN, 'X', 0x21000001, "WM_SYSKEYDOWN key='X' repeat=1 extended alt -> 0"},
        {WM_SYSKEYUP, VK_NUMPAD7, static_cast<LPARAM>(0xE0000001u),
         "WM_SYSKEYUP key=VK_NUMPAD7 repeat=1 alt was-down up -> 0"},
        {WM_KEYDOWN, 0xE5, 3, "WM_KEYDOWN key=0xE5 repeat=3 -> 0"},
        {WM_CHAR, 'a', 2, "WM_CHAR char='a' repeat=2 -> 0"},
        {WM_CHAR, '\'', 1, "WM_CHAR char='\\'' repeat=1 -> 0"},
        {WM_SYSCHAR, '\r', 0x20000001, "WM_SYSCHAR char='\\x0D' repeat=1 alt -> 0"},
        {WM_SETCURSOR, 3, MAKELPARAM(HTBOTTOMRIGHT, WM_MOUSEMOVE),
         "WM_SETCURSOR window=0x0003 hit=HTBOTTOMRIGHT mouse=WM_MOUSEMOVE -> TRUE"},
        {WM_MOUSEACTIVATE, 2, MAKELPARAM(HTCAPTION, WM_RBUTTONDOWN),
         "WM_MOUSEACTIVATE top=0x0002 hit=HTCAPTION mouse=WM_RBUTTONDOWN -> MA_NOACTIVATE"},
        {WM_ACTIVATE, WA_CLICKACTIVE, MAKELPARAM(3, 1),
         "WM_ACTIVATE state=WA_CLICKACTIVE other=0x0003 minimized=TRUE -> 0"},
        {WM_SYSCOMMAND, SC_MINIMIZE, MAKELPARAM(-5, 7),
         "WM_SYSCOMMAND command=SC_MINIMIZE at=(-5, 7) -> 0"},
        {WM_SYSCOMMAND, SC_MOVE + HTCAPTION, 0, "WM_SYSCOMMAND command=SC_MOVE+2 at=(0, 0) -> 0"},
        {WM_SYSCOMMAND, 0x1230, 0, "WM_SYSCOMMAND command=0x1230 at=(0, 0) -> 0"},
        {WM_SIZE, SIZEICONIC, MAKELPARAM(32, 32), "WM_SIZE type=SIZEICONIC size=32x32 -> 0"},
        {WM_SIZE, SIZEFULLSCREEN, MAKELPARAM(640, 480),
         "WM_SIZE type=SIZEFULLSCREEN size=640x480 -> 0"},
        {WM_SIZE, 9, 0, "WM_SIZE type=9 size=0x0 -> 0"},
        {WM_VSCROLL, SB_THUMBTRACK, MAKELPARAM(42, 0),
         "WM_VSCROLL code=SB_THUMBTRACK pos=42 control=0x0000 -> 0"},
        {WM_VSCROLL, SB_LINEUP, MAKELPARAM(0, 3),
         "WM_VSCROLL code=SB_LINEUP pos=0 control=0x0003 -> 0"},
        {WM_HSCROLL, SB_PAGERIGHT, 0, "WM_HSCROLL code=SB_PAGERIGHT pos=0 control=0x0000 -> 0"},
        {WM_HSCROLL, SB_LEFT, MAKELPARAM(-2, 0),
         "WM_HSCROLL code=SB_LEFT pos=-2 control=0x0000 -> 0"},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(-3, 400),
         "WM_MOUSEMOVE keys=MK_LBUTTON|MK_CONTROL at=(-3, 400) -> 0"},
        {WM_RBUTTONDBLCLK, MK_RBUTTON | 0x40, MAKELPARAM(1, 2),
         "WM_RBUTTONDBLCLK keys=MK_RBUTTON|0x40 at=(1, 2) -> 0"},
        {WM_NCHITTEST, 0, MAKELPARAM(5, 6), "WM_NCHITTEST at=(5, 6) -> HTCAPTION"},
        {WM_NCLBUTTONDOWN, HTTOPLEFT, MAKELPARAM(100, 200),
         "WM_NCLBUTTONDOWN hit=HTTOPLEFT at=(100, 200) -> 0"},
        {WM_NCRBUTTONUP, static_cast<WPARAM>(HTERROR), 0,
         "WM_NCRBUTTONUP hit=HTERROR at=(0, 0) -> 0"},
        {WM_SETTEXT, 0, address(kTitle),
         "WM_SETTEXT text=\"say \\\"hi\\\" \\\\ caf\\xE9\\x0A\" -> 0"},
        {WM_SETTEXT, 0, address(long_text.c_str()),
         "WM_SETTEXT text=\"" + std::string(128, 'x') + "\"... -> 0"},
        {WM_SETTEXT, 0, 0, "WM_SETTEXT text=NULL -> 0"},
        {WM_GETTEXT, kDecodedGetTextSize, address(buffer), "WM_GETTEXT size=16 text=\"abc\" -> 3"},
        {WM_GETMINMAXINFO, 0, address(&minmax),
         "WM_GETMINMAXINFO MINMAXINFO{maxsize=648x488 maxpos=(-4, -4) mintrack=100x26 "
         "maxtrack=648x488} -> 0"},
        {WM_NCCALCSIZE, FALSE, address(&rect),
         "WM_NCCALCSIZE valid=FALSE rect=(-1, 2)-(300, 400) -> 0"},
        {WM_CREATE, 0, address(&child),
         "WM_CREATE CREATESTRUCT{class=\"Child\" title=\"say \\\"hi\\\" \\\\ caf\\xE9\\x0A\" "
         "at=(-6, 5) size=30x40 style=WS_CHILD|WS_VISIBLE|WS_BORDER|WS_TABSTOP|0x4 parent=0x0003 "
         "id=12 "
         "params} -> -1"},
        {WM_NCCREATE, 0, address(&atom),
         "WM_NCCREATE CREATESTRUCT{class=#49153 title=NULL at=(2, 1) size=20x10 "
         "style=WS_OVERLAPPED parent=0x0000} -> 1"},
        {WM_NCCREATE, 0, 0, "WM_NCCREATE CREATESTRUCT(NULL) -> 1"},
        {WM_SHOWWINDOW, FALSE, 1, "WM_SHOWWINDOW show=FALSE status=SW_PARENTCLOSING -> 0"},
        {WM_COMMAND, 101, MAKELPARAM(3, 2), "WM_COMMAND id=101 control=0x0003 notify=2 -> 0"},
        // Parameters a message does not have are still written, when set.
        {WM_PAINT, 9, 0, "WM_PAINT wParam=0x9 -> 0"},
        {WM_CLOSE, 0, 0, "WM_CLOSE -> 0"},
        {WM_USER + 5, 0, 0, "WM_USER+5 wParam=0x0 lParam=0x0 -> 0"},
        {0x0050, 1, -1, "0x0050 wParam=0x1 lParam=0xFFFFFFFF -> 0"},
    };
    if (std::getenv("TRACE_DECODING")) {
        const HWND w = decoding_host();
        ASSERT_EQ(w, 2);
        for (const Decoded& d : kDecoded) SendMessage(w, d.message, d.wParam, d.lParam);
        return;
    }
    std::string expected;
    for (const Decoded& d : kDecoded) expected += "0 msg 0x0002 Decoded " + d.line + "\n";
    const host::ChildRun run = host::run_in_child("Trace.ParametersAreWrittenByWhatTheyMean",
                                                  {"TRACE_DECODING=1", "WINSYS_TRACE=msg"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string marker = "0 msg 0x0002 Decoded WM_USER+256 wParam=0x0 lParam=0x0 -> 0\n";
    const size_t at = run.err.find(marker);
    // Has to stop the test here: adding the marker's length to npos would wrap to a small offset,
    // and the comparison below would run on the wrong text.
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(at + marker.size()), expected);
}

// A reset reads the variable again: a host may turn the trace on for a part of
// its run.  A wrong name is reported once.
TEST(Trace, AResetReadsTheSettingAgain) {
    if (std::getenv("TRACE_RESETS")) {
        // Set before the reset, which is what reads it. The third setting has the same wrong name,
        // but its report is expected once, at the top.
        setenv("WINSYS_TRACE", "msg,bad", 1);
        wsim_reset_numbered(64, 64);
        SendMessage(GetDesktopWindow(), WM_USER, 0, 0);
        setenv("WINSYS_TRACE", "", 1);
        wsim_reset_numbered(64, 64);
        SendMessage(GetDesktopWindow(), WM_USER, 0, 0);
        setenv("WINSYS_TRACE", "msg,bad", 1);
        wsim_reset_numbered(64, 64);
        // 0x400 + 0x7BFF is 0x7FFF, still written as an offset from WM_USER, here 31743. The next
        // number, 0x8000, is written bare.
        SendMessage(GetDesktopWindow(), WM_USER + 0x7BFF, 0, 0);
        SendMessage(GetDesktopWindow(), 0x8000, 0, 0);
        return;
    }
    const host::ChildRun run =
        host::run_in_child("Trace.AResetReadsTheSettingAgain", {"TRACE_RESETS=1"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, report("bad") +
                           "0 msg 0x0001 Desktop WM_USER wParam=0x0 lParam=0x0 -> 0\n"
                           "0 msg 0x0001 Desktop WM_USER+31743 wParam=0x0 lParam=0x0 -> 0\n"
                           "0 msg 0x0001 Desktop 0x8000 wParam=0x0 lParam=0x0 -> 0\n");
}

// Other applications' windows, as a desktop driver mirrors them, show only
// when the foreign channel is named: `all` leaves them out, and names such a
// window on its other channels without its class.
TEST(Trace, OtherApplicationsWindowsShowOnlyWhenNamed) {
    if (std::getenv("TRACE_FOREIGN")) {
        probe_driver_reset();
        ASSERT_TRUE(winsys_use_driver("probe")) << winsys_driver_error();
        const WinsysDriverCore& core = *probe_driver().core;
        WinsysDriverForeignWindow fw{7,    "Editor", "notes.txt \"draft\"", RECT{30, 20, 230, 120},
                                     TRUE, 0};
        const HWND w = core.foreign_created(&fw);
        ASSERT_NE(w, 0);
        const RECT moved{50, 60, 250, 160};
        core.foreign_moved(w, &moved);
        core.foreign_renamed(w, "notes.txt");
        // A press on it passes the hooks: the window is named, its class is not.
        ASSERT_NE(SetWindowsHookEx(WH_MOUSE, passing_hook, 0, 0), 0u);
        wsim_mouse_button_at(WSIM_LEFT, TRUE, 100, 100);
        // The hook runs as a message is taken from the queue, so the move and the press have to be
        // fetched before the window is hidden and destroyed. This also places the hook lines
        // between the two groups of foreign lines.
        for (MSG msg; PeekMessage(&msg, 0, 0, 0, PM_REMOVE);) DispatchMessage(&msg);
        core.foreign_shown(w, FALSE);
        core.foreign_destroyed(w);
        return;
    }
    // Under a driver the clock is the real one: the milliseconds are written as T.
    const std::string before =
        "T foreign 0x0002 Editor WM_CREATE shown=TRUE at=(30, 20) title=\"notes.txt "
        "\\\"draft\\\"\"\n"
        "T foreign 0x0002 Editor WM_MOVE at=(50, 60) title=\"notes.txt \\\"draft\\\"\"\n"
        "T foreign 0x0002 Editor WM_SETTEXT at=(50, 60) title=\"notes.txt\"\n";
    // The class is replaced by (foreign) even with the foreign channel on, as the case
    // "all,foreign" shows.
    const std::string hooks =
        "T hook 0x0002 (foreign) WM_MOUSEMOVE code=HC_ACTION at=(100, 100) -> 0\n"
        "T hook 0x0002 (foreign) WM_LBUTTONDOWN code=HC_ACTION at=(100, 100) -> 0\n";
    const std::string after =
        "T foreign 0x0002 Editor WM_SHOWWINDOW shown=FALSE at=(50, 60) title=\"notes.txt\"\n"
        "T foreign 0x0002 Editor WM_DESTROY at=(50, 60) title=\"notes.txt\"\n";
    struct Case {
        const char* setting;
        bool foreign, hook;
    };
    // Here -all undoes what all turns on and so leaves foreign alone: "foreign,-all" still writes
    // the foreign lines. Turning foreign off takes its own name, as in "all,foreign,-foreign",
    // which leaves the hook lines.
    for (const Case& c :
         {Case{"foreign", true, false}, Case{"all", false, true},
          Case{"capture,foreign", true, false}, Case{"all,foreign", true, true},
          Case{"foreign,-all", true, false}, Case{"all,foreign,-foreign", false, true}}) {
        SCOPED_TRACE(c.setting);
        const host::ChildRun run =
            host::run_in_child("Trace.OtherApplicationsWindowsShowOnlyWhenNamed",
                               {"TRACE_FOREIGN=1", std::string("WINSYS_TRACE=") + c.setting});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        // The pattern takes digits at the start of a line and puts back the line break it matched,
        // so the time becomes T and numbers further in stay.
        EXPECT_EQ(std::regex_replace(run.err, std::regex("(^|\n)[0-9]+ "), "$1T "),
                  (c.foreign ? before : "") + (c.hook ? hooks : "") + (c.foreign ? after : ""));
    }
}

// A driver's pointer grab is no message: its lines name the capture's window
// as noted when the grab was asked for, from whichever thread lets it go.
TEST(Trace, ADriversGrabWritesCaptureLines) {
    if (std::getenv("TRACE_GRAB")) {
        probe_driver_reset();
        ASSERT_TRUE(winsys_use_driver("probe")) << winsys_driver_error();
        WNDCLASS wc{};
        wc.lpfnWndProc = traced_proc;
        wc.lpszClassName = "Held";
        ASSERT_TRUE(RegisterClass(&wc));
        const HWND w = CreateWindow("Held", "h", WS_POPUP, 10, 10, 100, 100, 0, 0, 0, nullptr);
        ASSERT_NE(w, 0);
        SetCapture(w);
        const WinsysDriverCore& core = *probe_driver().core;
        core.trace_grab(w, "grab", "granted");
        std::thread([&] { core.trace_grab(w, "ungrab", "the host is 1200 ms behind"); }).join();
        // One above the window's handle is not the window noted for the grab, so the line has -
        // for the class. A null reason leaves out the brackets.
        core.trace_grab(static_cast<HWND>(w + 1), "regrab", nullptr);
        ReleaseCapture();
        return;
    }
    for (const char* setting : {"capture", "msg"}) {
        SCOPED_TRACE(setting);
        const host::ChildRun run =
            host::run_in_child("Trace.ADriversGrabWritesCaptureLines",
                               {"TRACE_GRAB=1", std::string("WINSYS_TRACE=") + setting});
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const std::string lines = std::regex_replace(run.err, std::regex("(^|\n)[0-9]+ "), "$1T ");
        if (std::strcmp(setting, "capture") == 0)
            EXPECT_EQ(lines, "T capture 0x0000 - WM_CAPTURECHANGED to=0x0002\n"
                             "T capture 0x0002 Held grab [granted]\n"
                             "T capture 0x0002 Held ungrab [the host is 1200 ms behind]\n"
                             "T capture 0x0003 - regrab\n"
                             "T capture 0x0002 Held WM_CAPTURECHANGED to=0x0000\n");
        else
            EXPECT_EQ(lines.find(" capture "), std::string::npos) << lines;
    }
}

} // namespace
