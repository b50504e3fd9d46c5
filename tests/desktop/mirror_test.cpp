// Other applications' windows as a host sees them under the x11 driver:
// found, named and measured, moved for real, never painted or destroyed, their
// mouse messages through the hooks and then dropped, their keys never seen.
#include <gtest/gtest.h>

#include "host.h"
#include "xserver.h"
#include "xvfb.h"

#include <winsys/display.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using xtest::kWaitMs;

constexpr int kLogoX = 600, kLogoY = 300, kLogoOuter = 202; // 200 square, a border of 1
// The host's own window, where the pointer goes to see the host catch up.
constexpr int16_t kHostX = 20, kHostY = 20;

struct Hooked {
    UINT message;
    HWND hwnd;
    POINT pt;
};
std::vector<Hooked> g_hooked;

LRESULT record_hook(int16_t code, WPARAM wParam, LPARAM lParam) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    if (code >= 0) g_hooked.push_back({static_cast<UINT>(wParam), info->hwnd, info->pt});
    return 0;
}

class Mirror : public host::Desktop {
  protected:
    void SetUp() override {
        alarm(120); // a host that never sees the pointer again ends the test, not the suite
        std::string why;
        ASSERT_TRUE(server.start(&why)) << why;
        driver = std::make_unique<xtest::Driver>(server.display());
        logo_window = start_logo(logo, "200x200+600+300");
        ASSERT_NE(logo_window, 0u);
        setenv("DISPLAY", server.name().c_str(), 1);
        ASSERT_TRUE(winsys_use_driver("x11")) << winsys_driver_error();
        host::Desktop::SetUp();
        host_window = host::recorder_window("host", WS_VISIBLE, kHostX, kHostY, 200, 100);
        ASSERT_NE(host_window, 0);
        hook = SetWindowsHookEx(WH_MOUSE, record_hook, 0, 0);
        g_hooked.clear();
        settle();
    }
    void TearDown() override {
        UnhookWindowsHookEx(hook);
        winsys_use_driver("headless");
        alarm(0);
    }

    ::Window start_logo(std::unique_ptr<xvfb::Child>& slot, const char* geometry,
                        const char* title = "xlogo") {
        slot = std::make_unique<xvfb::Child>();
        EXPECT_TRUE(slot->start({xtest::program("xlogo"), "-geometry", geometry, "-title", title},
                                {"DISPLAY=" + server.name()}));
        return driver->wait_mapped(title);
    }

    // Moves the pointer onto the host's window and runs the host's message
    // loop until that move arrives, and on until the queue is dry: everything
    // the server said before it has been taken in by then, and what changed
    // has been presented.
    // `corner`: where the host's window stands on the server (default: where
    // the host has it).
    void settle(const POINT* corner = nullptr) {
        marker = marker == 10 ? 11 : 10; // never where the pointer already is
        const size_t before = host::received().size();
        RECT r{};
        GetWindowRect(host_window, &r);
        POINT c = corner ? *corner : POINT{r.left, r.top};
        driver->move(c.x + marker, c.y + 20);
        const LPARAM at = MAKELPARAM(marker, 20);
        for (;;) {
            const auto& log = host::received();
            for (size_t i = before; i < log.size(); ++i)
                if (log[i].hwnd == host_window && log[i].message == WM_MOUSEMOVE &&
                    log[i].lParam == at) {
                    host::pump(); // and on until the queue is dry: what changed is shown
                    return;
                }
            MSG msg;
            ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
            retrieved.push_back(msg);
            DispatchMessage(&msg);
        }
    }

    HWND mirror_at(int x, int y) {
        return WindowFromPoint(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    }

    xvfb::Server server;
    std::unique_ptr<xtest::Driver> driver;
    std::unique_ptr<xvfb::Child> logo, second;
    ::Window logo_window = 0;
    HWND host_window = 0;
    HHOOK hook = 0;
    int marker = 0;
    std::vector<MSG> retrieved;
};

TEST_F(Mirror, AnotherClientsWindowAnswersTheCallsThatRead) {
    HWND logo_hwnd = mirror_at(kLogoX + 100, kLogoY + 100);
    ASSERT_NE(logo_hwnd, GetDesktopWindow());
    ASSERT_NE(logo_hwnd, host_window);
    EXPECT_TRUE(IsWindow(logo_hwnd));
    EXPECT_TRUE(IsWindowVisible(logo_hwnd));
    EXPECT_EQ(winsys_foreign_id(logo_hwnd), logo_window);
    EXPECT_EQ(winsys_foreign_id(host_window), 0u);
    char text[64] = {};
    EXPECT_EQ(GetWindowText(logo_hwnd, text, sizeof text), 5);
    EXPECT_STREQ(text, "xlogo");
    EXPECT_EQ(GetClassName(logo_hwnd, text, sizeof text), 5);
    EXPECT_STREQ(text, "XLogo");
    RECT r{};
    GetWindowRect(logo_hwnd, &r);
    EXPECT_EQ(r.left, kLogoX);
    EXPECT_EQ(r.top, kLogoY);
    EXPECT_EQ(r.right, kLogoX + kLogoOuter);
    EXPECT_EQ(r.bottom, kLogoY + kLogoOuter);
    EXPECT_EQ(GetParent(logo_hwnd), 0);
    POINT inside{kLogoX + 5, kLogoY + 5};
    EXPECT_EQ(ChildWindowFromPoint(GetDesktopWindow(), inside), logo_hwnd);
    EXPECT_EQ(ChildWindowFromPoint(logo_hwnd, POINT{5, 5}), logo_hwnd);
    EXPECT_EQ(ChildWindowFromPoint(logo_hwnd, POINT{kLogoOuter, 5}), 0);
    EXPECT_EQ(GetClassName(host_window, text, sizeof text), 8);
    EXPECT_STREQ(text, "Recorder");
}

// Every call that would change or paint it fails as for a window that is not
// there, and leaves it as it was.
TEST_F(Mirror, EveryCallThatWouldChangeOrPaintItFails) {
    HWND w = mirror_at(kLogoX + 100, kLogoY + 100);
    ASSERT_TRUE(IsWindow(w));
    struct Refusal {
        const char* call;
        std::function<bool()> refused;
    };
    const Refusal refusals[] = {
        {"DestroyWindow", [&] { return !DestroyWindow(w); }},
        {"ShowWindow", [&] { return !ShowWindow(w, SW_HIDE) && IsWindowVisible(w); }},
        {"BringWindowToTop", [&] { return !BringWindowToTop(w); }},
        {"PostMessage", [&] { return !PostMessage(w, WM_USER, 0, 0); }},
        {"SendMessage", [&] { return SendMessage(w, WM_USER, 0, 0) == 0; }},
        {"GetDC", [&] { return GetDC(w) == 0; }},
        {"BeginPaint",
         [&] {
             PAINTSTRUCT ps{};
             return BeginPaint(w, &ps) == 0;
         }},
        {"SetCapture", [&] { return SetCapture(w) == 0 && GetCapture() == 0; }},
        {"SetFocus",
         [&] {
             const HWND before = GetFocus();
             return SetFocus(w) == 0 && GetFocus() == before;
         }},
        {"SetWindowText",
         [&] {
             SetWindowText(w, "renamed");
             char text[16] = {};
             GetWindowText(w, text, sizeof text);
             return std::string(text) == "xlogo";
         }},
        {"GetWindowLong", [&] { return GetWindowLong(w, GWL_STYLE) == 0; }},
    };
    for (const Refusal& r : refusals) EXPECT_TRUE(r.refused()) << r.call;
    settle();
    EXPECT_TRUE(IsWindow(w));
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(driver->geometry(logo_window, &x, &y, &width, &height));
    EXPECT_EQ(x, kLogoX);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(server.display(), logo_window, &a));
    EXPECT_EQ(a.map_state, IsViewable);
}

TEST_F(Mirror, ItsMouseMessagesPassTheHooksAndAreThenDropped) {
    HWND w = mirror_at(kLogoX + 100, kLogoY + 100);
    g_hooked.clear();
    retrieved.clear();
    driver->move(kLogoX + 40, kLogoY + 50);
    driver->button(1, true);
    driver->button(1, false);
    settle();
    std::vector<UINT> seen;
    for (const Hooked& h : g_hooked)
        if (h.hwnd == w) {
            seen.push_back(h.message);
            EXPECT_EQ(h.pt.x, kLogoX + 40);
            EXPECT_EQ(h.pt.y, kLogoY + 50);
        }
    EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    for (const MSG& m : retrieved) EXPECT_NE(m.hwnd, w) << "message 0x" << std::hex << m.message;
}

TEST_F(Mirror, MoveWindowAndSetWindowPosMoveTheRealWindowExactly) {
    HWND w = mirror_at(kLogoX + 100, kLogoY + 100);
    ASSERT_TRUE(MoveWindow(w, 650, 320, kLogoOuter, kLogoOuter, TRUE));
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 650);
    EXPECT_EQ(r.top, 320);
    EXPECT_TRUE(driver->wait_at(logo_window, 650, 320));
    ASSERT_TRUE(SetWindowPos(w, 0, 610, 330, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_TRUE(driver->wait_at(logo_window, 610, 330));
    // Moved to its own rectangle, it stays where it is.
    GetWindowRect(w, &r);
    ASSERT_TRUE(MoveWindow(w, r.left, r.top, static_cast<int16_t>(r.right - r.left),
                           static_cast<int16_t>(r.bottom - r.top), TRUE));
    settle();
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(driver->geometry(logo_window, &x, &y, &width, &height));
    EXPECT_EQ(x, 610);
    EXPECT_EQ(y, 330);
    EXPECT_EQ(width, kLogoOuter);
    EXPECT_EQ(height, kLogoOuter);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 610);
    EXPECT_EQ(r.right, 610 + kLogoOuter);
}

// The window system answers for the server: a window that goes is invalid as
// soon as the host has heard of it, one that comes is found at once, and
// renames and restacking follow.
TEST_F(Mirror, TheMirrorFollowsWindowsComingGoingRenamedAndRestacked) {
    HWND first = mirror_at(kLogoX + 100, kLogoY + 100);
    ::Window other = start_logo(second, "100x100+650+350", "second");
    ASSERT_NE(other, 0u);
    settle();
    HWND above = mirror_at(kLogoX + 60, kLogoY + 60);
    EXPECT_NE(above, first);
    EXPECT_EQ(winsys_foreign_id(above), other);
    XStoreName(server.display(), other, "renamed logo");
    XRaiseWindow(server.display(), logo_window);
    driver->sync();
    settle();
    char text[32] = {};
    GetWindowText(above, text, sizeof text);
    EXPECT_STREQ(text, "renamed logo");
    EXPECT_EQ(mirror_at(kLogoX + 60, kLogoY + 60), first); // raised over the other
    logo.reset();
    ASSERT_TRUE(driver->wait_gone("xlogo"));
    settle();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetWindowText(first, text, sizeof text), 0);
    EXPECT_EQ(mirror_at(kLogoX + 60, kLogoY + 60), above);
    EXPECT_EQ(mirror_at(kLogoX + 10, kLogoY + 10), GetDesktopWindow());
}

// The title is _NET_WM_NAME while there is one, whatever WM_NAME says, and
// WM_NAME again once it goes.
TEST_F(Mirror, TheTitleIsTheUtf8NameWhileThereIsOne) {
    Display* d = server.display();
    const Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const HWND w = mirror_at(kLogoX + 100, kLogoY + 100);
    auto title = [&] {
        char text[32] = {};
        GetWindowText(w, text, sizeof text);
        return std::string(text);
    };
    const char name[] = "Gr\xC3\xBC\xC3\x9F"
                        "e"; // "Grüße"
    XChangeProperty(d, logo_window, net_name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    driver->sync();
    settle();
    EXPECT_EQ(title(), name);
    XStoreName(d, logo_window, "plain");
    driver->sync();
    settle();
    EXPECT_EQ(title(), name);
    XDeleteProperty(d, logo_window, net_name);
    driver->sync();
    settle();
    EXPECT_EQ(title(), "plain");
}

// A thousand windows of another client created, mapped, moved, renamed and
// some destroyed as fast as it can: the mirror misses none of it.
TEST_F(Mirror, TheMirrorEqualsTheServerAfterAThousandWindowsOfAnotherClient) {
    Display* other = XOpenDisplay(server.name().c_str());
    ASSERT_NE(other, nullptr);
    constexpr int kCount = 1000, kColumns = 40, kPitch = 12, kSize = 8;
    struct Made {
        ::Window id;
        int x, y;
        std::string name;
        bool alive = true;
    };
    std::vector<Made> made;
    for (int i = 0; i < kCount; ++i) {
        int x = 250 + (i % kColumns) * kPitch, y = 550 + (i / kColumns) * kPitch;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        ::Window w =
            XCreateWindow(other, DefaultRootWindow(other), x, y, kSize, kSize, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect, &a);
        // Appended, not "w" + ...: GCC 12's -O3 warns on that (-Wrestrict).
        std::string name = "w";
        name += std::to_string(i);
        XStoreName(other, w, name.c_str());
        XMapWindow(other, w);
        made.push_back({w, x, y, name});
    }
    for (int i = 0; i < kCount; ++i) {
        Made& m = made[static_cast<size_t>(i)];
        if (i % 2) XMoveWindow(other, m.id, m.x += 2, m.y += 2);
        if (i % 3 == 0) XStoreName(other, m.id, (m.name += " renamed").c_str());
        if (i % 5 == 0) {
            XDestroyWindow(other, m.id);
            m.alive = false;
        }
    }
    XSync(other, False);
    settle();
    int wrong = 0;
    for (const Made& m : made) {
        HWND h = mirror_at(m.x + 1, m.y + 1);
        if (!m.alive) {
            wrong += h != GetDesktopWindow();
            continue;
        }
        char text[32] = {};
        GetWindowText(h, text, sizeof text);
        RECT r{};
        GetWindowRect(h, &r);
        bool same = winsys_foreign_id(h) == m.id && m.name == text && r.left == m.x &&
                    r.top == m.y && r.right == m.x + kSize && r.bottom == m.y + kSize;
        if (!same)
            ADD_FAILURE() << m.name << " mirrored as \"" << text << "\" at " << r.left << ","
                          << r.top;
        wrong += !same;
    }
    EXPECT_EQ(wrong, 0);
    XCloseDisplay(other);
}

// A thousand changes that move another client's overlapping windows in the
// stacking (made, destroyed, mapped, unmapped, raised, lowered, put above a
// sibling, moved), in bursts of a hundred; after each burst, the window that
// the host finds at every point of their area is the one that the server's
// own stacking (XQueryTree, bottom first) shows there.  winsys has no walk of
// the top-level windows: its hit test is what a host sees of the stacking.
TEST_F(Mirror, ItsStackingFollowsTheServersThroughAThousandRandomChanges) {
    Display* other = XOpenDisplay(server.name().c_str());
    ASSERT_NE(other, nullptr);
    constexpr unsigned kSeed = 20261231;
    constexpr int kLeft = 250, kTop = 560, kWidth = 400, kHeight = 300;
    std::mt19937 random(kSeed);
    auto among = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    struct Made {
        ::Window id;
        bool mapped;
    };
    std::vector<Made> live;
    int made = 0;
    auto make = [&] {
        const int w = 40 + among(100), h = 40 + among(100);
        ::Window id = XCreateSimpleWindow(other, DefaultRootWindow(other),
                                          kLeft + among(kWidth - w), kTop + among(kHeight - h),
                                          static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0,
                                          WhitePixel(other, DefaultScreen(other)));
        XStoreName(other, id, ("stacked " + std::to_string(made++)).c_str());
        const bool mapped = among(5) != 0;
        if (mapped) XMapWindow(other, id);
        live.push_back({id, mapped});
    };
    for (int i = 0; i < 30; ++i) make();
    for (int burst = 1; burst <= 10; ++burst) {
        for (int change = 0; change < 100; ++change) {
            Made& m = live[static_cast<size_t>(among(static_cast<int>(live.size())))];
            switch (among(8)) {
            case 0:
                if (live.size() < 60) make();
                break;
            case 1:
                if (live.size() > 10) {
                    XDestroyWindow(other, m.id);
                    m = live.back();
                    live.pop_back();
                }
                break;
            case 2:
                XMapWindow(other, m.id);
                m.mapped = true;
                break;
            case 3:
                XUnmapWindow(other, m.id);
                m.mapped = false;
                break;
            case 4:
                XRaiseWindow(other, m.id);
                break;
            case 5:
                XLowerWindow(other, m.id);
                break;
            case 6: {
                const Made& sibling =
                    live[static_cast<size_t>(among(static_cast<int>(live.size())))];
                if (sibling.id == m.id) break;
                XWindowChanges c{};
                c.sibling = sibling.id;
                c.stack_mode = Above;
                XConfigureWindow(other, m.id, CWSibling | CWStackMode, &c);
                break;
            }
            default:
                XMoveWindow(other, m.id, kLeft + among(kWidth - 60), kTop + among(kHeight - 60));
            }
        }
        XSync(other, False);
        settle();

        // The server's top-level windows that show, bottom first.
        Display* dpy = server.display();
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        ASSERT_TRUE(XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n));
        struct Shown {
            ::Window id;
            int x, y, right, bottom;
        };
        std::vector<Shown> order;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
                order.push_back({children[i], a.x, a.y, a.x + a.width + 2 * a.border_width,
                                 a.y + a.height + 2 * a.border_width});
        }
        if (children) XFree(children);
        int wrong = 0;
        for (int y = kTop + 1; y < kTop + kHeight; y += 4)
            for (int x = kLeft + 1; x < kLeft + kWidth; x += 4) {
                ::Window expected = 0;
                std::ostringstream under; // the server's windows at the point, top first
                for (size_t i = order.size(); i-- > 0;) {
                    const Shown& s = order[i];
                    if (x < s.x || x >= s.right || y < s.y || y >= s.bottom) continue;
                    if (!expected) expected = s.id;
                    under << " 0x" << std::hex << s.id;
                }
                const ::Window seen = winsys_foreign_id(mirror_at(x, y));
                if (seen != expected && ++wrong <= 5)
                    ADD_FAILURE() << "after " << burst * 100 << " changes (seed " << kSeed
                                  << ") at (" << x << ", " << y << ") the host finds 0x" << std::hex
                                  << seen << "; the server has, top first:" << under.str();
            }
        ASSERT_EQ(wrong, 0) << "points where the host's stacking is not the server's, after "
                            << burst * 100 << " changes";
    }
    XCloseDisplay(other);
}

// The host's window shows its pixels on the X server, and what the host
// paints shows there once the queue runs dry.
TEST_F(Mirror, TheHostsWindowShowsWhatItPaints) {
    Display* dpy = server.display();
    ::Window xw = driver->find("host");
    ASSERT_NE(xw, 0u);
    auto pixel = [&](int x, int y) {
        XImage* image = XGetImage(dpy, xw, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xDEADul;
        unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    };
    EXPECT_EQ(pixel(150, 60), 0xFFFFFFul); // the class's white background
    HDC dc = GetDC(host_window);
    RECT square{100, 40, 140, 80};
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(host_window, dc);
    settle();
    EXPECT_EQ(pixel(120, 60), 0x000000ul);
    EXPECT_EQ(pixel(150, 60), 0xFFFFFFul);
}

// Another client (a window manager, say) moving the host's window: the host's
// window takes that rectangle and hears WM_MOVE.
TEST_F(Mirror, AMoveOfTheHostsWindowByAnotherClientComesBackAsItsRectangle) {
    ::Window xw = driver->find("host");
    ASSERT_NE(xw, 0u);
    host::clear_received();
    XMoveWindow(server.display(), xw, 300, 210);
    driver->sync();
    // Told before the pointer comes, the host has it there when the pointer does.
    const POINT there{300, 210};
    settle(&there);
    RECT r{};
    GetWindowRect(host_window, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 210);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 310);
    EXPECT_FALSE(host::received(host_window, WM_MOVE).empty());
}

// With the focus in another client's window, what is typed there makes no key
// message in the host, passes no hook and changes no key state; the host's
// own window holds the host's focus all along.
TEST_F(Mirror, KeysTypedIntoAnotherClientNeverReachTheHost) {
    SetFocus(host_window);
    driver->move(kLogoX + 50, kLogoY + 50);
    XSetInputFocus(server.display(), logo_window, RevertToPointerRoot, CurrentTime);
    driver->key("Shift_L", true);
    driver->type_text("secret");
    driver->key("Shift_L", false);
    driver->key("Control_L", true);
    driver->key("c", true);
    driver->key("c", false);
    driver->key("Control_L", false);
    host::clear_received();
    g_hooked.clear();
    retrieved.clear();
    settle();
    for (const MSG& m : retrieved)
        EXPECT_TRUE(m.message < WM_KEYDOWN || m.message > WM_KEYUP)
            << "0x" << std::hex << m.message;
    for (const host::Received& r : host::received())
        EXPECT_TRUE(r.message < WM_KEYDOWN || r.message > WM_KEYUP) << r;
    for (const Hooked& h : g_hooked) EXPECT_GE(h.message, static_cast<UINT>(WM_MOUSEMOVE));
    for (int16_t key : {int16_t{'S'}, int16_t{'E'}, int16_t{'C'}, int16_t{'R'}, int16_t{'T'},
                        int16_t{VK_SHIFT}, int16_t{VK_CONTROL}})
        EXPECT_EQ(GetAsyncKeyState(key), 0) << key;
}

// Shift held during a pointer move: the move says so and the key state follows
// it.  The key itself, pressed while the host's window has the focus, makes
// one WM_KEYDOWN and one WM_KEYUP, none more for the moves that tell it.
TEST_F(Mirror, AModifierHeldDuringAMoveIsOneKeyAndTheMovesSayIt) {
    SetFocus(host_window);
    driver->key("Shift_L", true);
    host::clear_received();
    settle();
    int16_t during = GetKeyState(VK_SHIFT);
    driver->key("Shift_L", false);
    std::vector<host::Received> moves = host::received(host_window, WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_TRUE(moves.back().wParam & MK_SHIFT);
    EXPECT_TRUE(during & 0x8000);
    settle();
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_FALSE(host::received(host_window, WM_MOUSEMOVE).back().wParam & MK_SHIFT);
    std::vector<UINT> keys;
    for (const host::Received& r : host::received(host_window, 0))
        if (r.message >= WM_KEYDOWN && r.message <= WM_KEYUP) {
            EXPECT_EQ(r.wParam, VK_SHIFT) << r;
            keys.push_back(r.message);
        }
    EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

// A double click is timed by when the clicks happened on the server, not by when
// a busy host took them in: the second click held back 600 ms is a click of its own.
TEST_F(Mirror, ADoubleClickIsTimedByWhenTheClicksHappened) {
    Display* dpy = server.display();
    for (unsigned delay_ms : {0u, 600u}) {
        host::clear_received();
        driver->button(1, true);
        driver->button(1, false);
        // The host takes nothing in meanwhile: both clicks arrive together.
        XTestFakeButtonEvent(dpy, 1, True, delay_ms);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
        settle();
        const size_t doubles = host::received(host_window, WM_LBUTTONDBLCLK).size();
        const size_t presses = host::received(host_window, WM_LBUTTONDOWN).size();
        EXPECT_EQ(doubles, delay_ms == 0 ? 1u : 0u) << "second click " << delay_ms << " ms later";
        EXPECT_EQ(presses + doubles, 2u) << "second click " << delay_ms << " ms later";
    }
}

// The server's keyboard focus follows the host's: a window shown takes it, and
// SetFocus moves it back.
TEST_F(Mirror, TheServersFocusFollowsTheHostsFocus) {
    Display* dpy = server.display();
    // Runs the host until the server's focus is on w; a focus change wakes the wait.
    auto focus_comes_to = [&](::Window w) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (std::chrono::steady_clock::now() < deadline) {
            host::pump();
            ::Window now = 0;
            int revert = 0;
            XGetInputFocus(dpy, &now, &revert);
            if (now == w) return true;
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 20);
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
            }
        }
        return false;
    };
    const ::Window first = driver->find("host");
    ASSERT_NE(first, 0u);
    XSelectInput(dpy, first, FocusChangeMask);
    HWND other = host::recorder_window("other", WS_VISIBLE, 300, 20, 200, 100);
    ASSERT_NE(other, 0);
    settle();
    const ::Window shown = driver->find("other");
    ASSERT_NE(shown, 0u);
    XSelectInput(dpy, shown, FocusChangeMask);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_TRUE(focus_comes_to(shown));
    SetFocus(host_window);
    EXPECT_TRUE(focus_comes_to(first));
}

// A host that falls behind its input loses none of it, and says how far behind it was.
TEST_F(Mirror, AHostBehindThePointerSaysHowFarAndLosesNothing) {
    host::clear_received();
    ::testing::internal::CaptureStderr();
    const auto moved = std::chrono::steady_clock::now();
    for (int i = 1; i <= 5; ++i) driver->move(kHostX + 50 + i, kHostY + 50);
    // Not retrieving input for a while: the moves wait in the server meanwhile.
    std::this_thread::sleep_until(moved + std::chrono::milliseconds(1500));
    settle();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ms behind the pointer"), std::string::npos) << said;
    std::vector<LPARAM> at;
    for (const host::Received& r : host::received(host_window, WM_MOUSEMOVE))
        at.push_back(r.lParam);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NE(std::find(at.begin(), at.end(), MAKELPARAM(50 + i, 50)), at.end()) << i;
}

// The capture grabs the pointer: another client cannot take it until the host
// lets it go, and a host that stops retrieving input holds it for a second at most.
TEST_F(Mirror, TheCaptureIsAPointerGrabThatABusyHostLosesAfterASecond) {
    Display* dpy = server.display();
    ::Window root = DefaultRootWindow(dpy);
    auto try_grab = [&] {
        int status = XGrabPointer(dpy, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                  None, None, CurrentTime);
        if (status == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
        XSync(dpy, False);
        return status;
    };
    ASSERT_EQ(try_grab(), GrabSuccess);
    SetCapture(host_window);
    EXPECT_EQ(try_grab(), AlreadyGrabbed);
    ReleaseCapture();
    EXPECT_EQ(try_grab(), GrabSuccess);

    // A window of ours under the pointer hears the grab end (EnterNotify, NotifyUngrab).
    XSetWindowAttributes a{};
    a.event_mask = EnterWindowMask | LeaveWindowMask;
    a.override_redirect = True;
    ::Window watcher = XCreateWindow(dpy, root, 900, 700, 50, 50, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWEventMask | CWOverrideRedirect, &a);
    XMapWindow(dpy, watcher);
    driver->move(920, 720);
    settle();
    driver->move(920, 720);
    const auto grabbed_at = std::chrono::steady_clock::now();
    SetCapture(host_window);
    ASSERT_EQ(try_grab(), AlreadyGrabbed);
    bool released = xvfb::wait_event(dpy, kWaitMs, [&](const XEvent& e) {
        return e.type == EnterNotify && e.xcrossing.window == watcher &&
               e.xcrossing.mode == NotifyUngrab;
    });
    EXPECT_TRUE(released);
    EXPECT_GE(std::chrono::steady_clock::now() - grabbed_at, std::chrono::milliseconds(950));
    EXPECT_EQ(try_grab(), GrabSuccess);
    EXPECT_EQ(GetCapture(), host_window); // still the host's own capture
    ReleaseCapture();
}

} // namespace
