// The keyboard and the program's pointer under the x11 driver: keys typed into
// the host's window come in the server's order among the pointer's events,
// with the characters the server's keymap makes; SetCursorPos moves the real
// pointer once, and the hooks see that move as a step.
#include <gtest/gtest.h>

#include "host.h"
#include "xserver.h"
#include "xvfb.h"

#include <winsys/classic.h>
#include <winsys/display.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int16_t kHostX = 40, kHostY = 40;

std::vector<MOUSEHOOKSTRUCT> g_hooked;

LRESULT record_hook(int16_t code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == WM_MOUSEMOVE)
        g_hooked.push_back(*reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam));
    return 0;
}

class Keys : public host::Desktop {
  protected:
    void SetUp() override {
        alarm(120);
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        d = server.display();
        driver = std::make_unique<xtest::Driver>(d);
        setenv("DISPLAY", server.name().c_str(), 1);
        ASSERT_TRUE(winsys_use_driver("x11")) << winsys_driver_error();
        host::Desktop::SetUp();
        host_window = host::recorder_window("host", WS_VISIBLE, kHostX, kHostY, 300, 200);
        ASSERT_NE(host_window, 0);
        host::pump();
        // Shown, it has the focus, and the server's follows it.
        ASSERT_TRUE(loop_until([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(d, &focus, &revert);
            return focus == driver->find("host");
        }));
        hook = SetWindowsHookEx(WH_MOUSE, record_hook, 0, 0);
        g_hooked.clear();
        host::clear_received();
    }
    void TearDown() override {
        UnhookWindowsHookEx(hook);
        winsys_use_driver("headless");
        alarm(0);
    }

    // Runs the host's classic loop until `done`; false when the host quit.
    template <class F> bool loop_until(F done) {
        MSG msg;
        while (!done()) {
            if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && done()) break;
            if (!GetMessage(&msg, 0, 0, 0)) return false;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return true;
    }
    // Runs the loop until the host's window has the release of F12, the end of
    // what a test typed; what it received, the mouse moves and the key and
    // character messages only.
    std::vector<host::Received> until_f12() {
        EXPECT_TRUE(loop_until([&] {
            for (const host::Received& r : host::received(host_window, WM_KEYUP))
                if (r.wParam == VK_F12) return true;
            return false;
        }));
        std::vector<host::Received> out;
        for (const host::Received& r : host::received(host_window, 0))
            if (r.message == WM_MOUSEMOVE ||
                (r.message >= WM_KEYFIRST && r.message <= WM_KEYLAST && r.wParam != VK_F12))
                out.push_back(r);
        host::clear_received();
        return out;
    }
    void fake_key(KeySym sym, bool down) {
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
    }
    void end_with_f12() {
        fake_key(XK_F12, true);
        fake_key(XK_F12, false);
        XSync(d, False);
    }

    xvfb::Server server;
    Display* d = nullptr;
    std::unique_ptr<xtest::Driver> driver;
    HWND host_window = 0;
    HHOOK hook = 0;
};

LPARAM at(int x, int y) {
    return MAKELPARAM(x, y);
}

// One burst, in one millisecond of the server's or a few: the recording of the
// moves arrives after the keys, yet the host gets them in the order they happened.
TEST_F(Keys, KeysComeInTheServersOrderAmongThePointersMoves) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int x0 = kHostX + 10 + round;
        XTestFakeMotionEvent(d, -1, x0, kHostY + 10, CurrentTime);
        fake_key(XK_a, true);
        XTestFakeMotionEvent(d, -1, x0 + 10, kHostY + 10, CurrentTime);
        fake_key(XK_a, false);
        XTestFakeMotionEvent(d, -1, x0 + 20, kHostY + 10, CurrentTime);
        fake_key(XK_b, true);
        fake_key(XK_b, false);
        end_with_f12();
        const int cx = x0 - kHostX;
        const std::vector<host::Received> expected{
            {host_window, WM_MOUSEMOVE, 0, at(cx, 10)},
            {host_window, WM_KEYDOWN, 'A', 0x001E0001},
            {host_window, WM_CHAR, 'a', 0x001E0001},
            {host_window, WM_MOUSEMOVE, 0, at(cx + 10, 10)},
            {host_window, WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u)},
            {host_window, WM_MOUSEMOVE, 0, at(cx + 20, 10)},
            {host_window, WM_KEYDOWN, 'B', 0x00300001},
            {host_window, WM_CHAR, 'b', 0x00300001},
            {host_window, WM_KEYUP, 'B', static_cast<LPARAM>(0xC0300001u)},
        };
        EXPECT_EQ(until_f12(), expected);
    }
}

// The characters are the server's keymap's, through XLookupString: control
// characters with Ctrl, Latin-1 beyond ASCII, system characters with Alt.
TEST_F(Keys, CharactersAreWhatTheServersKeymapMakes) {
    // An e acute on a key of its own, bound for the test.
    int low = 0, high = 0;
    XDisplayKeycodes(d, &low, &high);
    int spare = 0;
    for (int code = high; code >= low && !spare; --code) {
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(code), 1, &per);
        bool empty = true;
        for (int i = 0; i < per; ++i) empty = empty && syms[i] == NoSymbol;
        XFree(syms);
        if (empty) spare = code;
    }
    ASSERT_NE(spare, 0);
    KeySym eacute = XK_eacute;
    XChangeKeyboardMapping(d, spare, 1, &eacute, 1);
    XSync(d, False);
    xvfb::Child xdotool;
    ASSERT_TRUE(xdotool.start({xtest::program("xdotool"), "key", "shift+a", "ctrl+c", "Return",
                               "BackSpace", "Escape", "alt+x"},
                              {"DISPLAY=" + server.name()}));
    ASSERT_EQ(xdotool.wait_exit(xtest::kWaitMs), 0);
    XTestFakeKeyEvent(d, static_cast<KeyCode>(spare), True, CurrentTime);
    XTestFakeKeyEvent(d, static_cast<KeyCode>(spare), False, CurrentTime);
    end_with_f12();
    std::vector<std::pair<UINT, WPARAM>> chars;
    for (const host::Received& r : until_f12())
        if (r.message == WM_CHAR || r.message == WM_SYSCHAR) chars.push_back({r.message, r.wParam});
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_CHAR, 'A'},  {WM_CHAR, 0x03},   {WM_CHAR, 0x0D}, {WM_CHAR, 0x08},
        {WM_CHAR, 0x1B}, {WM_SYSCHAR, 'x'}, {WM_CHAR, 0xE9},
    };
    EXPECT_EQ(chars, expected);
}

// A key held while the focus goes to another client, and released there: the
// host hears it let go when its window loses the focus, so it stays down in
// no key state.
TEST_F(Keys, AKeyHeldAsTheFocusLeavesIsLetGo) {
    Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 500, 400, 100, 100, 0, 0, 0);
    XSelectInput(d, other, StructureNotifyMask | FocusChangeMask);
    XMapWindow(d, other);
    ASSERT_TRUE(xvfb::wait_event(d, xtest::kWaitMs, [&](const XEvent& e) {
        return e.type == MapNotify && e.xmap.window == other;
    }));
    fake_key(XK_k, true);
    XSync(d, False);
    ASSERT_TRUE(loop_until([&] { return !host::received(host_window, WM_KEYDOWN).empty(); }));
    EXPECT_LT(GetAsyncKeyState('K'), 0);
    XSetInputFocus(d, other, RevertToPointerRoot, CurrentTime);
    fake_key(XK_k, false);
    XSync(d, False);
    ASSERT_TRUE(loop_until([&] { return !host::received(host_window, WM_KEYUP).empty(); }));
    EXPECT_EQ(host::received(host_window, WM_KEYUP),
              (std::vector<host::Received>{
                  {host_window, WM_KEYUP, 'K', static_cast<LPARAM>(0xC0250001u)}}));
    EXPECT_EQ(GetAsyncKeyState('K'), 0);
    EXPECT_EQ(GetKeyState('K') & 0x8000, 0);
}

// SetCursorPos warps the real pointer; RECORD reports the warp as a motion,
// which the hooks see once as a step and the window under it gets once.
TEST_F(Keys, SetCursorPosIsOneRealMoveTheHookMeasures) {
    XTestFakeMotionEvent(d, -1, kHostX + 10, kHostY + 10, CurrentTime);
    XSync(d, False);
    ASSERT_TRUE(loop_until([&] { return !host::received(host_window, WM_MOUSEMOVE).empty(); }));
    g_hooked.clear();
    host::clear_received();
    // The test hears the server's motion too, to type F12 once the warp is done.
    const Window xw = driver->find("host");
    XSelectInput(d, xw, PointerMotionMask);
    XSync(d, False);
    SetCursorPos(kHostX + 110, kHostY + 60);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, kHostX + 110);
    EXPECT_EQ(p.y, kHostY + 60);
    ASSERT_TRUE(xvfb::wait_event(d, xtest::kWaitMs, [&](const XEvent& e) {
        return e.type == MotionNotify && e.xmotion.x_root == kHostX + 110 &&
               e.xmotion.y_root == kHostY + 60;
    }));
    end_with_f12();
    const std::vector<host::Received> moves = until_f12();
    EXPECT_EQ(moves, (std::vector<host::Received>{{host_window, WM_MOUSEMOVE, 0, at(110, 60)}}));
    ASSERT_EQ(g_hooked.size(), 1u);
    EXPECT_EQ(g_hooked[0].pt.x, kHostX + 110);
    EXPECT_EQ(g_hooked[0].pt.y, kHostY + 60);
    EXPECT_EQ(g_hooked[0].hwnd, host_window);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    EXPECT_EQ(rx, kHostX + 110);
    EXPECT_EQ(ry, kHostY + 60);
}

} // namespace
