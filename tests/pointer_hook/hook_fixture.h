// A host of the pointer-hook library: the library freshly loaded by its file
// name, its exports found by name, a control window that records what the
// library reports, and a captioned target window to move and click over.
#pragma once

#include "host.h"

#include <holmvera.h>

#include <memory>
#include <vector>

namespace hooktest {

// Screen layout on the 640x480 desktop.  The target's caption covers
// y 51..68 and its client area starts at y 69.
constexpr int16_t kTargetX = 50, kTargetY = 50, kTargetW = 300, kTargetH = 250;
constexpr POINT kInClient = {200, 200};
constexpr POINT kInCaption = {200, 58};
constexpr POINT kOnDesktop = {450, 350}; // covered by no window

// Makes the next `count` allocations of the program (the library's included)
// throw std::bad_alloc; returns how many of the earlier count were left.
int fail_allocations(int count);

class HookTest : public host::Desktop {
  protected:
    void SetUp() override {
        host::Desktop::SetUp();
        lib = std::make_unique<host::Library>(HOLMVERA_FILE_NAME);
        ASSERT_NE(lib->handle(), 0);
        // By the names a legacy host uses; the lookup ignores case.
        ASSERT_EQ(HolmveraImport(lib->handle(), &hv), nullptr);
        control = host::recorder_window("control", WS_VISIBLE, 500, 400, 120, 60);
        target = host::recorder_window("target", WS_CAPTION | WS_VISIBLE, kTargetX, kTargetY,
                                       kTargetW, kTargetH);
        ASSERT_TRUE(control && target);
    }

    // Leaves the module as the test found it, so that the next test in this
    // process loads it afresh.
    void TearDown() override {
        for (; outstanding > 0 && hv.UninstallMouseHook; --outstanding) hv.UninstallMouseHook();
        lib.reset();
    }

    void install(HWND hwnd) {
        hv.InstallMouseHook(hwnd);
        ++outstanding;
    }
    void uninstall() {
        hv.UninstallMouseHook();
        if (outstanding > 0) --outstanding;
    }
    HINSTANCE module() const { return lib->handle(); }

    // Input, retrieved and dispatched at once.
    static void move(POINT p) {
        wsim_mouse_move(p.x, p.y);
        host::pump();
    }
    // A press and a release at p, with these keys held; p other than the
    // pointer's position first queues a move there.
    static void click(int button, POINT p, const std::vector<int16_t>& keys = {}) {
        wsim_advance_time(1000); // never a double click
        for (int16_t key : keys) wsim_key(key, TRUE);
        wsim_mouse_button_at(button, TRUE, p.x, p.y);
        wsim_mouse_button_at(button, FALSE, p.x, p.y);
        for (int16_t key : keys) wsim_key(key, FALSE);
        host::pump();
    }

    // What the control window (or another) has received from the library.
    std::vector<LPARAM> steps(HWND to = 0) const {
        std::vector<LPARAM> out;
        for (const host::Received& r : host::received(to ? to : control, WM_HOLMVERA_STEP))
            out.push_back(r.lParam);
        return out;
    }
    std::vector<HWND> picks(HWND to = 0) const {
        std::vector<HWND> out;
        for (const host::Received& r : host::received(to ? to : control, WM_HOLMVERA_PICK))
            out.push_back(r.wParam);
        return out;
    }

    std::unique_ptr<host::Library> lib;
    HolmveraImports hv{};
    HWND control = 0;
    HWND target = 0;
    int outstanding = 0;
};

} // namespace hooktest
