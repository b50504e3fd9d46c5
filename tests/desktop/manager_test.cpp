// A host's top-level windows on a real X server, with and without a window
// manager: one frame, winsys's own; moved and sized by a drag on it; named
// for the program; under a manager, minimized through it, and minimized or
// restored by the user through it as from the caption's own boxes.
#include <gtest/gtest.h>

#include "host.h"
#include "summary.h"
#include "xserver.h"
#include "xvfb.h"

#include <winsys/classic.h>
#include <winsys/winsys.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using xtest::kWaitMs;

class OnTheServer : public host::Desktop {
  protected:
    explicit OnTheServer(bool with_manager, std::string mouse = "<mouse/>")
        : with_manager_(with_manager), mouse_(std::move(mouse)) {}
    void SetUp() override {
        alarm(120);
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        driver = std::make_unique<xtest::Driver>(server.display());
        if (with_manager_) start_manager();
        // The driver looks for a manager as it opens.
        setenv("DISPLAY", server.name().c_str(), 1);
        ASSERT_TRUE(winsys_use_driver("x11")) << winsys_driver_error();
        host::Desktop::SetUp();
        window =
            host::recorder_window("managed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        ASSERT_NE(window, 0);
        host::pump(); // the driver hears of the window as the host runs
        xw = driver->wait_mapped("managed");
        ASSERT_NE(xw, 0u);
        if (with_manager_) {
            ASSERT_TRUE(driver->wait_framed(xw)) << "openbox framed nothing";
        }
        XSelectInput(server.display(), xw,
                     PropertyChangeMask | StructureNotifyMask | LeaveWindowMask);
        host::pump();
        host::clear_received();
    }

    void start_manager() {
        char dir[] = "/tmp/wsmanaged.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        scratch = dir;
        // Once the manager has framed a window there before it, it takes new
        // ones: a window mapped while it starts up may be missed.
        Display* dpy = server.display();
        const ::Window probe =
            XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(dpy, probe);
        XSync(dpy, False);
        manager = std::make_unique<xvfb::Child>();
        ASSERT_TRUE(manager->start(
            {xtest::program("openbox"), "--config-file", summary::openbox_config(scratch, mouse_)},
            {"DISPLAY=" + server.name()}));
        ASSERT_TRUE(driver->wait_manager()) << "openbox did not start";
        ASSERT_TRUE(driver->wait_framed(probe)) << "openbox framed nothing";
        XDestroyWindow(dpy, probe);
    }

    void TearDown() override {
        winsys_use_driver("headless");
        manager.reset();
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
        alarm(0);
    }

    int wm_state() {
        Atom wm_state = XInternAtom(server.display(), "WM_STATE", False), actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        int state = -1;
        if (XGetWindowProperty(server.display(), xw, wm_state, 0, 2, False, wm_state, &actual,
                               &format, &count, &after, &data) == Success &&
            format == 32 && count >= 1)
            state = static_cast<int>(reinterpret_cast<long*>(data)[0]);
        if (data) XFree(data);
        return state;
    }

    // Runs the host until `done`; the host's and the test's connections hear
    // the same changes of the window, so each of those wakes the wait.
    bool host_until(const std::function<bool()>& done,
                    const std::function<void(const XEvent&)>& seen = nullptr) {
        Display* dpy = server.display();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            host::pump();
            if (done()) return true;
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 50);
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (seen) seen(e);
            }
        }
        return false;
    }

    // What a task list does to bring a window back.
    void activate_from_outside() {
        Display* dpy = server.display();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xw;
        e.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2; // from a pager
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, DefaultRootWindow(dpy), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(dpy);
    }

    std::vector<WPARAM> commands() {
        std::vector<WPARAM> out;
        for (const host::Received& r : host::received(window, WM_SYSCOMMAND))
            out.push_back(r.wParam);
        return out;
    }
    std::vector<WPARAM> size_kinds() {
        std::vector<WPARAM> out;
        for (const host::Received& r : host::received(window, WM_SIZE)) out.push_back(r.wParam);
        return out;
    }

    // A press at (x, y) on the screen dragged by (dx, dy).  Without a manager
    // the host follows the whole drag in its own loop once it runs; with one,
    // the pointer moves once the manager has taken it from the host.
    void drag(int x, int y, int dx, int dy) {
        driver->move(x, y);
        driver->button(1, true);
        if (with_manager_) {
            bool taken = false;
            ASSERT_TRUE(
                host_until([&] { return !host::received(window, WM_SYSCOMMAND).empty() && taken; },
                           [&](const XEvent& e) {
                               taken |= e.type == LeaveNotify && e.xcrossing.mode == NotifyGrab;
                           }))
                << "the manager never took the drag";
        }
        for (int step = 1; step <= 4; ++step) driver->move(x + dx * step / 4, y + dy * step / 4);
        driver->button(1, false);
        driver->sync();
    }

    // Waits until the host has the window at that rectangle and the server
    // shows it there.
    bool placed_at(const RECT& want) {
        return host_until([&] {
            RECT r{};
            GetWindowRect(window, &r);
            int x = 0, y = 0, fx = 0, fy = 0, width = 0, height = 0;
            return r.left == want.left && r.top == want.top && r.right == want.right &&
                   r.bottom == want.bottom && driver->origin(xw, &x, &y) && x == want.left &&
                   y == want.top && driver->geometry(xw, &fx, &fy, &width, &height) &&
                   width == want.right - want.left && height == want.bottom - want.top;
        });
    }

    // A property of the window as xprop prints it, its name and "=" left out.
    std::string xprop(::Window w, const char* property) {
        const std::string command = "xprop -display " + server.name() + " -id " +
                                    std::to_string(w) + " " + property + " 2>&1";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        const size_t eq = out.find(" = ");
        if (eq != std::string::npos) out = out.substr(eq + 3);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // A capture's drag from a window of the host's into one of the test's;
    // another client holds the pointer at the press when `held_by_another`.
    void capture_drag(bool held_by_another);

    const bool with_manager_;
    const std::string mouse_;
    xvfb::Server server;
    std::unique_ptr<xtest::Driver> driver;
    std::unique_ptr<xvfb::Child> manager;
    std::string scratch;
    HWND window = 0;
    ::Window xw = 0;
};

class Managed : public OnTheServer {
  protected:
    Managed() : OnTheServer(true) {}
};

class ManagedClickToFocus : public OnTheServer {
  protected:
    ManagedClickToFocus() : OnTheServer(true, summary::kClickToFocus) {}
};

class Unmanaged : public OnTheServer {
  protected:
    Unmanaged() : OnTheServer(false) {}
};

TEST_F(Managed, AMinimizedWindowIsIconifiedThroughTheManagerAndComesBackWhereItWas) {
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(driver->geometry(xw, &x, &y, &width, &height));
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window));
    ASSERT_TRUE(host_until([&] { return wm_state() == IconicState; })) << "never iconified";
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(server.display(), xw, &a));
    EXPECT_EQ(a.map_state, IsUnmapped);
    EXPECT_EQ(a.width, 300) << "the real window keeps its size, not the icon box's";

    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsIconic(window));
    ASSERT_TRUE(host_until([&] { return wm_state() == NormalState; })) << "never restored";
    ASSERT_TRUE(driver->wait_mapped("managed"));
    int x2 = 0, y2 = 0, width2 = 0, height2 = 0;
    ASSERT_TRUE(driver->geometry(xw, &x2, &y2, &width2, &height2));
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    EXPECT_EQ(width2, width);
    EXPECT_EQ(height2, height);
    // Asked for by the host itself, nothing came back as the user's.
    EXPECT_TRUE(commands().empty());
}

TEST_F(Managed, TheUserMinimizesAndRestoresThroughTheManagerAsWithTheCaptionsBoxes) {
    XIconifyWindow(server.display(), xw, DefaultScreen(server.display()));
    XFlush(server.display());
    ASSERT_TRUE(host_until([&] { return IsIconic(window) != FALSE; })) << "the host never heard";
    EXPECT_EQ(commands(), std::vector<WPARAM>{SC_MINIMIZE});
    EXPECT_EQ(size_kinds(), std::vector<WPARAM>{SIZEICONIC});
    EXPECT_EQ(wm_state(), IconicState);

    host::clear_received();
    activate_from_outside();
    ASSERT_TRUE(host_until([&] { return !IsIconic(window); })) << "the host never heard";
    EXPECT_EQ(commands(), std::vector<WPARAM>{SC_RESTORE});
    EXPECT_EQ(size_kinds(), std::vector<WPARAM>{SIZENORMAL});
    ASSERT_TRUE(host_until([&] { return wm_state() == NormalState; }));
}

// Both ways, a caption drag moves the window and a corner drag sizes it, to
// exactly where the pointer went.
TEST_F(Managed, ACaptionDragMovesTheWindowAndACornerDragSizesIt) {
    const int caption_y = 100 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    drag(250, caption_y, 40, 30);
    EXPECT_TRUE(placed_at(RECT{140, 130, 440, 330}));
    EXPECT_EQ(host::received(window, WM_SYSCOMMAND).at(0).wParam, WPARAM(SC_MOVE | HTCAPTION));
    host::clear_received();
    drag(439, 329, 30, 20);
    EXPECT_TRUE(placed_at(RECT{140, 130, 470, 350}));
    EXPECT_EQ(host::received(window, WM_SYSCOMMAND).at(0).wParam, WPARAM(SC_SIZE | 8));
}

TEST_F(Unmanaged, ACaptionDragMovesTheWindowAndACornerDragSizesIt) {
    const int caption_y = 100 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    drag(250, caption_y, 40, 30);
    EXPECT_TRUE(placed_at(RECT{140, 130, 440, 330}));
    host::clear_received();
    drag(439, 329, 30, 20);
    EXPECT_TRUE(placed_at(RECT{140, 130, 470, 350}));
}

// The window says whose it is and asks the manager for no frame of its own;
// an owned pop-up without a caption stays with its owner as a utility.
TEST_F(Managed, AHostWindowIsNamedForItsProgramAndDrawsTheOnlyFrame) {
    EXPECT_EQ(xprop(xw, "WM_CLASS"), "\"desktop_tests\", \"Desktop_tests\"");
    EXPECT_EQ(xprop(xw, "_NET_WM_PID"), std::to_string(getpid()));
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(xprop(xw, "WM_CLIENT_MACHINE"), "\"" + std::string(host) + "\"");
    EXPECT_EQ(xprop(xw, "_MOTIF_WM_HINTS"), "0x2, 0x0, 0x0, 0x0, 0x0");
    EXPECT_EQ(xprop(xw, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_NE(xprop(xw, "WM_PROTOCOLS").find("protocols  WM_DELETE_WINDOW"), std::string::npos);
    // The manager put no decoration around it: its frame is the window's size.
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(driver->geometry(xw, &x, &y, &width, &height));
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);

    HWND palette = host::recorder_window("palette", WS_POPUP | WS_BORDER | WS_VISIBLE, 500, 100, 80,
                                         120, window);
    ASSERT_NE(palette, 0);
    host::pump();
    const ::Window px = driver->wait_mapped("palette");
    ASSERT_NE(px, 0u);
    EXPECT_EQ(xprop(px, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_UTILITY");
    char owner[32];
    std::snprintf(owner, sizeof owner, "0x%lx", static_cast<unsigned long>(xw));
    EXPECT_NE(xprop(px, "WM_TRANSIENT_FOR").find(owner), std::string::npos)
        << xprop(px, "WM_TRANSIENT_FOR");

    // A class with an icon names its windows by it (the manager gives the
    // others an icon of its own, 48 x 48).
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.lpszClassName = "WithIcon";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND iconic = CreateWindow("WithIcon", "with icon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 400,
                               200, 100, 0, 0, 0, nullptr);
    ASSERT_NE(iconic, 0);
    host::pump();
    const ::Window ix = driver->wait_mapped("with icon");
    ASSERT_NE(ix, 0u);
    EXPECT_NE(xprop(ix, "_NET_WM_ICON").find("Icon (32 x 32)"), std::string::npos)
        << xprop(ix, "_NET_WM_ICON");
}

// The host's capture drags from its window at (100, 300) into a window of
// the test's: the drag goes on outside, unseen by that window, and ends where
// it was released.
void OnTheServer::capture_drag(bool held_by_another) {
    Display* dpy = server.display();
    xtest::Driver& x = *driver;
    XSetWindowAttributes a{};
    a.event_mask = PointerMotionMask | ButtonReleaseMask;
    a.override_redirect = True;
    const ::Window other =
        XCreateWindow(dpy, DefaultRootWindow(dpy), 600, 100, 200, 200, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWEventMask | CWOverrideRedirect, &a);
    XMapWindow(dpy, other);
    XSync(dpy, False);
    HWND captor = host::window_with_proc(
        "Captor",
        [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            host::received().push_back({hwnd, message, wParam, lParam});
            if (message == WM_LBUTTONDOWN) SetCapture(hwnd);
            if (message == WM_LBUTTONUP) ReleaseCapture();
            return DefWindowProc(hwnd, message, wParam, lParam);
        },
        100, 300, 200, 150);
    ASSERT_NE(captor, 0);
    host::pump();
    const ::Window cx = x.wait_mapped("Captor");
    ASSERT_NE(cx, 0u);
    ASSERT_TRUE(x.wait_framed(cx));
    host::pump();
    host::clear_received();
    auto pointer_held = [&] {
        const int status = XGrabPointer(dpy, DefaultRootWindow(dpy), False, 0, GrabModeAsync,
                                        GrabModeAsync, None, None, CurrentTime);
        if (status == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
        XSync(dpy, False);
        return status == AlreadyGrabbed;
    };
    x.move(200, 375);
    if (held_by_another) {
        ASSERT_EQ(XGrabPointer(dpy, DefaultRootWindow(dpy), False,
                               ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                               GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
                  GrabSuccess);
    }
    x.button(1, true);
    ASSERT_TRUE(host_until([&] { return GetCapture() == captor; }));
    if (held_by_another) {
        XUngrabPointer(dpy, CurrentTime);
        XSync(dpy, False);
    }
    // Each move is a chance for the host to take the pointer (a probe of ours
    // that held it for a moment may have refused it once more).
    int nudge = 0;
    ASSERT_TRUE(host_until([&] {
        if (pointer_held()) return true;
        x.move(200 + (++nudge % 2), 375);
        return false;
    })) << "the host never took the pointer";
    int seen = 0;
    auto count = [&](const XEvent& e) {
        if (e.xany.window == other && (e.type == MotionNotify || e.type == ButtonRelease)) ++seen;
    };
    for (int step = 1; step <= 4; ++step) x.move(200 + step * 130, 375 - step * 60);
    x.button(1, false);
    x.sync();
    ASSERT_TRUE(host_until([&] { return !host::received(captor, WM_LBUTTONUP).empty(); }, count));
    const host::Received up = host::received(captor, WM_LBUTTONUP).back();
    POINT client{0, 0};
    ClientToScreen(captor, &client);
    EXPECT_EQ(GET_X_LPARAM(up.lParam) + client.x, 720);
    EXPECT_EQ(GET_Y_LPARAM(up.lParam) + client.y, 135);
    EXPECT_EQ(GetCapture(), 0);
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        count(e);
    }
    EXPECT_EQ(seen, 0) << "the window under the drag saw it";
    EXPECT_FALSE(pointer_held()) << "the grab outlived the capture";
}

// Under a manager that focuses and raises on a press, through a passive grab
// of the button, a capture's drag goes on outside the window.
TEST_F(ManagedClickToFocus, ACaptureDragGoesOnOutsideTheWindow) {
    capture_drag(false);
}

// A capture taken while another client holds the pointer (a manager's grab
// of the press, which another client may hold as long as it likes) takes the
// pointer once that client lets go: never refused for good.
TEST_F(Managed, ACaptureRefusedTheGrabTakesItOnceTheOtherClientLetsGo) {
    capture_drag(true);
}

} // namespace
