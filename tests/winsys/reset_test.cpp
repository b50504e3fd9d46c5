// A fresh desktop and the handles kept from before it: a stale handle names
// nothing after wsim_reset, unless a test asks for the same numbering again.
#include "host.h"

namespace {

LRESULT no_hook(int16_t code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(0, code, wParam, lParam);
}

struct Handles {
    HWND window;
    HGLOBAL block;
    HBITMAP bitmap;
    HHOOK hook;
    bool operator==(const Handles&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Handles& h) {
    return os << "{window " << h.window << ", block " << h.block << ", bitmap " << h.bitmap
              << ", hook 0x" << std::hex << h.hook << std::dec << "}";
}

Handles make_some() {
    Handles h{host::recorder_window("w", WS_VISIBLE, 0, 0, 50, 50), GlobalAlloc(GMEM_MOVEABLE, 16),
              CreateBitmap(4, 4, 1, 32, nullptr), SetWindowsHookEx(WH_MOUSE, no_hook, 0, 0)};
    EXPECT_NE(h.window, 0u);
    EXPECT_NE(h.block, 0u);
    EXPECT_NE(h.bitmap, 0u);
    EXPECT_NE(h.hook, 0u);
    return h;
}

using Reset = host::Desktop;

TEST_F(Reset, AStaleHookHandleCannotUnhookAHookInstalledAfterIt) {
    const Handles before = make_some();
    SetUp(); // a fresh desktop
    const Handles after = make_some();
    EXPECT_NE(after.hook, before.hook);
    EXPECT_FALSE(UnhookWindowsHookEx(before.hook));
    EXPECT_EQ(wsim_counters().hooks, 1);
    EXPECT_TRUE(UnhookWindowsHookEx(after.hook));
}

TEST_F(Reset, HandlesGoOnCountingFreshValuesAcrossIt) {
    const Handles before = make_some();
    SetUp();
    const Handles after = make_some();
    EXPECT_NE(after.window, before.window);
    EXPECT_NE(after.block, before.block);
    EXPECT_NE(after.bitmap, before.bitmap);
    EXPECT_FALSE(IsWindow(before.window));
    EXPECT_EQ(GlobalSize(before.block), 0u);
    EXPECT_FALSE(DeleteObject(before.bitmap));
}

// For a fuzzer or a script that compares handle values from run to run.
TEST_F(Reset, TheNumberedResetRepeatsTheSameNumbering) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Recorder";
    make_some(); // values a plain reset would count on from
    wsim_reset_numbered(640, 480);
    ASSERT_TRUE(RegisterClass(&wc));
    const HWND desktop = GetDesktopWindow();
    const Handles first = make_some();
    wsim_reset_numbered(640, 480);
    ASSERT_TRUE(RegisterClass(&wc));
    EXPECT_EQ(GetDesktopWindow(), desktop);
    EXPECT_EQ(make_some(), first);
}

} // namespace
