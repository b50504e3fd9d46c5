// A host's window under a window manager: minimized, it is iconified through
// the manager; minimized or restored by the user through the manager, the
// host hears it as from its own caption's boxes.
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

class Managed : public host::Desktop {
  protected:
    void SetUp() override {
        alarm(120);
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        driver = std::make_unique<xtest::Driver>(server.display());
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
            {xtest::program("openbox"), "--config-file", summary::openbox_config(scratch)},
            {"DISPLAY=" + server.name()}));
        ASSERT_TRUE(driver->wait_manager()) << "openbox did not start";
        ASSERT_TRUE(driver->wait_framed(probe)) << "openbox framed nothing";
        XDestroyWindow(dpy, probe);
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
        ASSERT_TRUE(driver->wait_framed(xw)) << "openbox framed nothing";
        XSelectInput(server.display(), xw, PropertyChangeMask | StructureNotifyMask);
        host::pump();
        host::clear_received();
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
    bool host_until(const std::function<bool()>& done) {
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

    xvfb::Server server;
    std::unique_ptr<xtest::Driver> driver;
    std::unique_ptr<xvfb::Child> manager;
    std::string scratch;
    HWND window = 0;
    ::Window xw = 0;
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

} // namespace
