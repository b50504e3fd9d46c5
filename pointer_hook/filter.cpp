// The mouse hook filter: step measuring, picking with the right button, and
// the top-level window of a window.
//
// Runs for every mouse message of the system, so it allocates nothing and
// logs nothing.  It never discards a message and, for a non-negative code
// with a message, never calls the next hook.
#include "hook_state.h"

#include <cmath>

namespace holmvera {
namespace {

constexpr int16_t kStepReport = 3;
constexpr int16_t kPickReport = 1;

bool is_move(WPARAM message) {
    return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE;
}

bool is_right_release(WPARAM message) {
    return message == WM_RBUTTONUP || message == WM_NCRBUTTONUP;
}

// The step length by its angle rather than by a square root: hosts compare the
// numbers this gives.  Axis-parallel steps measure 0, and a whole-number length
// can come out one less.  Out of line: a kept length needs none of its registers.
[[gnu::noinline]] int32_t diagonal(double dx3, double dy3) {
    if (dx3 == 0) return 0;
    const double dAngle = std::atan(dy3 / dx3);
    if (dAngle == 0) return 0;
    return static_cast<int32_t>(dy3 / std::sin(dAngle));
}

// Pointer steps are mostly short, and the same few come again and again: the
// length of a short step is kept once computed, the very same number for far
// less than atan and sin cost on every move.
constexpr int kShort = 64;
int32_t short_steps[kShort][kShort]; // length + 1; 0 = not computed yet

void calculate_diagonal() {
    const int dx3 = g.gix2 > g.gix1 ? g.gix2 - g.gix1 : g.gix1 - g.gix2;
    const int dy3 = g.giy2 > g.giy1 ? g.giy2 - g.giy1 : g.giy1 - g.giy2;
    if (dx3 < kShort && dy3 < kShort) {
        int32_t& known = short_steps[dx3][dy3];
        if (known == 0) known = diagonal(dx3, dy3) + 1;
        g.glDiagonal = known - 1;
        return;
    }
    g.glDiagonal = diagonal(dx3, dy3);
}

void report_step() {
    if (g.glDiagonal != 0) SendMessage(g.ghWndControl, WM_USER + kStepReport, 0, g.glDiagonal);
}

void measure_move(POINT pt) {
    if (g.giMeasureFlag == 1) {
        g.gix2 = pt.x;
        g.giy2 = pt.y;
        calculate_diagonal();
        g.gix1 = g.gix2;
        g.giy1 = g.giy2;
    } else {
        g.gix1 = pt.x;
        g.giy1 = pt.y;
        g.giMeasureFlag = 1;
    }
    report_step();
}

bool held(int16_t key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// Each mode wants one set of modifiers; keys are tested in this order and the
// first that does not match ends the test.
struct KeyTest {
    int16_t key;
    bool down;
};
constexpr KeyTest kRules[4][3] = {
    {{VK_SHIFT, false}, {VK_CONTROL, false}, {VK_MENU, false}},
    {{VK_SHIFT, true}, {VK_CONTROL, false}, {VK_MENU, false}},
    {{VK_CONTROL, true}, {VK_SHIFT, false}, {VK_MENU, false}},
    {{VK_MENU, true}, {VK_SHIFT, false}, {VK_CONTROL, false}},
};

bool key_rule_allows(int16_t mode) {
    if (mode < 1 || mode > 4) return false;
    for (const KeyTest& test : kRules[mode - 1])
        if (held(test.key) != test.down) return false;
    return true;
}

void send_wm(HWND hwnd, int16_t offset, LONG lparam) {
    HWND report = hwnd;
    if (offset == kPickReport) {
        report = FETCHTOPPARENT(hwnd);
        // Suppressed before the report is queued: a release that comes before
        // the host has seen it is ignored.
        set_choose(1);
    }
    PostMessage(g.ghWndControl, WM_USER + offset, report, lparam);
}

// Out of line, so that a move, the message that comes most, keeps no registers
// for what it never does.
[[gnu::noinline]] void not_a_move(WPARAM message, HWND hwnd) {
    // Every other message seen while measuring repeats the last length.
    if (g.giCM == 1) report_step();

    if (g.gbChoosenBefore != 0) return;
    if (!is_right_release(message)) return;
    if (key_rule_allows(g.giCRight)) send_wm(hwnd, kPickReport, 0);
}

} // namespace
} // namespace holmvera

using namespace holmvera;

LRESULT MOUSEHOOK(int16_t nCode, WPARAM wParam, LPARAM lParam) {
    // A negative code is not ours to handle, and a call without a message
    // gives nothing to measure: both go on down the chain.
    if (nCode < 0 || lParam == 0) return CallNextHookEx(g.ghHookThis2, nCode, wParam, lParam);

    // Read through our own argument: the control window may run a message loop
    // while it handles the step report, and a nested call replaces gmhsThisp.
    const auto* mhs = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    g.gmhsThisp = mhs;

    // A move is never the right button's release: once it is measured, and
    // reported, nothing is left to do.
    if (is_move(wParam)) {
        if (g.giCM == 1) measure_move(mhs->pt);
        return 0;
    }
    not_a_move(wParam, mhs->hwnd);
    return 0;
}

HWND FETCHTOPPARENT(HWND hWnd) {
    if (hWnd == GetDesktopWindow()) return hWnd;
    HWND child = hWnd;
    for (;;) {
        if (static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)) & WS_POPUP) return child;
        const HWND parent = GetParent(child);
        if (parent == 0) return child;
        child = parent;
    }
}
