// Captures with options: the pointer drawn on top, and the screen shrunk to a
// picture of its own size.
#include "host.h"

#include <winsys/sim.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Capture = host::Desktop;

// Owns the pixels of one capture and frees them when it goes out of scope. Copying is deleted
// because two owners would free the same pixels twice.
struct Image {
    WsimImage image{};
    explicit Image(WsimImage i) : image(i) {}
    ~Image() { wsim_free_image(&image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    // Pixels lie row by row: (300, 200) in a 640-wide image is index 128300. Coordinates are not
    // checked, so tests assert the size first or stay within it.
    uint32_t at(int x, int y) const { return image.pixels[y * image.width + x]; }
};

// Reads the background colour from the desktop itself, so the expected values need no fixed
// colour.
uint32_t desktop_rgb() {
    return wsim_client_pixel(GetDesktopWindow(), 0, 0);
}

// Drains pending work after the move, so a capture that follows sees the pointer settled.
void move_pointer(int16_t x, int16_t y) {
    wsim_mouse_move(x, y);
    wsim_run_until_idle();
}

TEST_F(Capture, ThePointerIsAnOutlinedArrowWithItsTipOnThePointer) {
    move_pointer(300, 200);
    // Both captures are taken with the pointer in the same place, so just the flag can make them
    // differ.
    Image plain(wsim_capture(0, 0)), shown(wsim_capture(0, WSIM_CAPTURE_POINTER));
    ASSERT_EQ(shown.image.width, 640);
    struct Case {
        const char* what;
        int x, y;
        uint32_t rgb;
    } cases[] = {
        {"tip", 300, 200, WSIM_POINTER_INK_RGB},
        {"left edge", 300, 210, WSIM_POINTER_INK_RGB},
        {"inside", 302, 206, WSIM_POINTER_FILL_RGB},
        {"above the tip", 300, 199, desktop_rgb()},
        {"left of the tip", 299, 200, desktop_rgb()},
        {"right of the head", 312, 205, desktop_rgb()},
    };
    for (const Case& c : cases) EXPECT_EQ(shown.at(c.x, c.y), c.rgb) << c.what;
    EXPECT_EQ(plain.at(300, 200), desktop_rgb());
    // Only the arrow's box differs.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (x < 300 || x >= 320 || y < 200 || y >= 220) {
                ASSERT_EQ(shown.at(x, y), plain.at(x, y)) << x << "," << y;
            }
}

TEST_F(Capture, AWindowCaptureDrawsThePointerWhereItIsOverThatWindow) {
    HWND w = host::recorder_window("W", WS_CAPTION | WS_VISIBLE, 100, 50, 200, 150);
    move_pointer(150, 120);
    Image shot(wsim_capture(w, WSIM_CAPTURE_POINTER));
    ASSERT_EQ(shot.image.width, 200);
    // Window captures count from the window's corner: the pointer at (150, 120) less (100, 50) is
    // (50, 70).
    EXPECT_EQ(shot.at(50, 70), WSIM_POINTER_INK_RGB);
    EXPECT_EQ(shot.at(52, 76), WSIM_POINTER_FILL_RGB);
    Image plain(wsim_capture(w, 0));
    EXPECT_NE(plain.at(50, 70), WSIM_POINTER_INK_RGB);
}

TEST_F(Capture, TheShrunkScreenSamplesTheCentreOfEachCell) {
    HWND w = host::recorder_window("W", WS_POPUP | WS_VISIBLE, 100, 40, 200, 160);
    HDC dc = GetDC(w);
    HBRUSH brush = CreateSolidBrush(RGB(200, 10, 10));
    RECT all{0, 0, 200, 160};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(w, dc);
    Image small(wsim_capture_scaled(64, 48, 0));
    ASSERT_EQ(small.image.width, 64);
    ASSERT_EQ(small.image.height, 48);
    // Cell (x, y) covers screen pixels 10x..10x+9: its centre is at 10x+5.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Cell 9 samples x = 95, outside the window, and cell 10 samples 105, inside; the last
            // column inside is 29, at 295.
            const int sx = 10 * x + 5, sy = 10 * y + 5;
            const bool inside = sx >= 100 && sx < 300 && sy >= 40 && sy < 200;
            // Pixels read as 0xRRGGBB, so RGB(200, 10, 10) is 0xC80A0A.
            ASSERT_EQ(small.at(x, y), inside ? 0xC80A0Au : desktop_rgb()) << x << "," << y;
        }
    move_pointer(320, 240);
    Image pointed(wsim_capture_scaled(64, 48, WSIM_CAPTURE_POINTER));
    // The tip scales to (320 / 10, 240 / 10), but the arrow keeps its full size: fill is found one
    // pixel right and six down, where a shrunken arrow would not reach.
    EXPECT_EQ(pointed.at(32, 24), WSIM_POINTER_INK_RGB);
    EXPECT_EQ(pointed.at(33, 30), WSIM_POINTER_FILL_RGB);
}

TEST_F(Capture, ASizeLargerThanTheScreenOrEmptyGivesNoImage) {
    // One past the width, one past the height, a zero and a negative side of a 640 by 480 screen.
    for (auto [w, h] :
         std::vector<std::pair<int16_t, int16_t>>{{641, 10}, {10, 481}, {0, 5}, {5, -1}})
        EXPECT_EQ(Image(wsim_capture_scaled(w, h, 0)).image.pixels, nullptr) << w << "x" << h;
}

} // namespace
