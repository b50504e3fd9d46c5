// The screen as a device on the headless desktop: its context draws over every
// window until the window there repaints, and reads what the screen shows.
#include "host.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tests draw in screen coordinates and check the result both on the screen and in the window's
// own pixels. With the client area at (11, 29), screen point (20, 35) is client point (9, 6).
class ScreenDevice : public host::Desktop {
  protected:
    // A captioned window whose client area is 40x30 at (11, 29) on the screen.
    HWND window() { return host::recorder_window("W", WS_CAPTION | WS_VISIBLE, 10, 10, 42, 50); }
    // The brush lives for one call, so repeated fills leave no objects behind.
    static void fill(HDC dc, RECT r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
};

TEST_F(ScreenDevice, DrawingGoesOverEveryWindowFramesIncluded) {
    HWND w = window();
    host::pump();
    // Taken before the drawing and compared in the test's last line, to prove that the frame did
    // not already have the colour drawn.
    const uint32_t frame_before = wsim_screen_pixel(10, 10);
    HDC screen = GetDC(0);
    ASSERT_NE(screen, 0);
    // The right edge is exclusive, so column 30 is the first one not drawn. It is client column 30
    // - 11 = 19, in row 35 - 29 = 6.
    fill(screen, RECT{0, 0, 30, 40}, RGB(9, 8, 7));
    // Shown at once, before the context is given back.
    EXPECT_EQ(wsim_screen_pixel(10, 10), 0x090807u) << "the frame";
    EXPECT_EQ(wsim_screen_pixel(20, 35), 0x090807u) << "the client area";
    EXPECT_EQ(wsim_screen_pixel(5, 5), 0x090807u) << "the desktop";
    EXPECT_EQ(wsim_screen_pixel(30, 35), wsim_client_pixel(w, 19, 6)) << "outside what was drawn";
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    EXPECT_EQ(wsim_screen_pixel(20, 35), 0x090807u);
    // The window's own pixels are as they were: the drawing lies over them.
    EXPECT_EQ(wsim_client_pixel(w, 9, 6), 0xFFFFFFu);

    // It lasts until the window repaints; the desktop's part stays.
    InvalidateRect(w, nullptr, TRUE);
    // Paints the invalidated area at once, without pumping messages.
    UpdateWindow(w);
    EXPECT_EQ(wsim_screen_pixel(20, 35), 0xFFFFFFu);
    EXPECT_EQ(wsim_screen_pixel(5, 5), 0x090807u);
    // Moving the window repaints it and where it was.
    MoveWindow(w, 100, 100, 42, 50, TRUE);
    host::pump();
    // The vacated area is repainted and loses the drawing over it. Point (5, 5) was never under
    // the window and keeps its colour.
    EXPECT_EQ(wsim_screen_pixel(10, 10), 0x008080u) << "the desktop's colour where it was";
    EXPECT_EQ(wsim_screen_pixel(5, 5), 0x090807u);
    EXPECT_NE(frame_before, 0x090807u);
}

TEST_F(ScreenDevice, ReadingGivesTheComposedScreen) {
    window();
    host::pump();
    HDC screen = GetDC(0);
    // Made from the screen's context, the bitmap has 32 bits a pixel, so four bytes are read for
    // each one below.
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, 64, 64);
    HGDIOBJ old = SelectObject(memory, copy);
    ASSERT_TRUE(BitBlt(memory, 0, 0, 64, 64, screen, 0, 0, SRCCOPY));
    std::vector<uint32_t> got(64 * 64);
    GetBitmapBits(copy, static_cast<LONG>(got.size() * 4), got.data());
    // A second view of the same screen to compare with. The 64x64 corner takes in desktop, frame
    // and client area; the capture is indexed by its own width, the copy by 64.
    WsimImage shown = wsim_capture_screen();
    ASSERT_NE(shown.pixels, nullptr);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(got[static_cast<size_t>(y) * 64 + x], shown.pixels[y * shown.width + x])
                << x << "," << y;
    wsim_free_image(&shown);
    const uint32_t frame = wsim_screen_pixel(10, 10);
    // GetPixel returns red in the low byte while the screen pixel has it in the high one, so the
    // bytes are reordered.
    EXPECT_EQ(GetPixel(screen, 10, 10), RGB(frame >> 16, (frame >> 8) & 0xFF, frame & 0xFF));
    SelectObject(memory, old);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(0, screen);
}

TEST_F(ScreenDevice, InvertingTwiceRestoresWhatTheScreenShowed) {
    window();
    host::pump();
    WsimImage before = wsim_capture_screen();
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, 0);
    // DSTINVERT reads no source, so a null source context is accepted. The square from (5, 5) to
    // (64, 64) covers the whole window and some desktop around it.
    ASSERT_TRUE(BitBlt(screen, 5, 5, 60, 60, 0, 0, 0, DSTINVERT));
    EXPECT_EQ(wsim_screen_pixel(20, 35), 0x000000u) << "the white client area inverted";
    EXPECT_EQ(wsim_screen_pixel(5, 5), 0x008080u ^ 0xFFFFFFu);
    ASSERT_TRUE(BitBlt(screen, 5, 5, 60, 60, 0, 0, 0, DSTINVERT));
    WsimImage after = wsim_capture_screen();
    // Both captures must exist before the vectors read 640 * 480 pixels from them.
    ASSERT_TRUE(before.pixels && after.pixels);
    EXPECT_EQ(std::vector<uint32_t>(before.pixels, before.pixels + 640 * 480),
              std::vector<uint32_t>(after.pixels, after.pixels + 640 * 480));
    wsim_free_image(&before);
    wsim_free_image(&after);
    // The refused release leaves the context alive, so the DeleteDC after it still succeeds.
    EXPECT_EQ(ReleaseDC(0, screen), 0) << "a created context is deleted, not released";
    EXPECT_TRUE(DeleteDC(screen));
}

TEST_F(ScreenDevice, OnlyTheDisplayIsADevice) {
    for (const char* name : {"DISPLAY", "display"}) {
        HDC dc = CreateDC(name, nullptr, nullptr, nullptr);
        EXPECT_NE(dc, 0) << name;
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 480);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
        DeleteDC(dc);
    }
    // The name is matched without regard to case but as a whole, so "DISPLAY2" is refused.
    for (const char* name : {"PRINTER", "", "DISPLAY2"})
        EXPECT_EQ(CreateDC(name, nullptr, nullptr, nullptr), 0) << name;
    EXPECT_EQ(CreateDC(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(wsim_counters().display_dcs, 0);
}

TEST_F(ScreenDevice, TheScreenContextCountsAmongTheCachedOnes) {
    std::vector<HDC> taken;
    // Five screen contexts can be out at once, and the sixth request gets null.
    for (int i = 0; i < 5; ++i) taken.push_back(GetDC(0));
    EXPECT_EQ(GetDC(0), 0);
    HDC created = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_NE(created, 0) << "CreateDC is not limited";
    DeleteDC(created);
    for (HDC dc : taken) EXPECT_EQ(ReleaseDC(0, dc), 1);
    EXPECT_EQ(wsim_counters().display_dcs, 0);
}

TEST_F(ScreenDevice, StretchingTheScreenIntoAWindowMagnifiesIt) {
    HWND w = window();
    host::pump();
    HDC screen = GetDC(0);
    // Two 2x2 blocks side by side make a 4x2 source, placed clear of the window. Enlarged four
    // times, red fills client columns 0 to 7 and blue 8 to 15.
    fill(screen, RECT{200, 200, 202, 202}, RGB(255, 0, 0));
    fill(screen, RECT{202, 200, 204, 202}, RGB(0, 0, 255));
    HDC dc = GetDC(w);
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 16, 8, screen, 200, 200, 4, 2, SRCCOPY));
    ReleaseDC(w, dc);
    ReleaseDC(0, screen);
    EXPECT_EQ(wsim_client_pixel(w, 0, 0), 0xFF0000u);
    EXPECT_EQ(wsim_client_pixel(w, 7, 7), 0xFF0000u);
    EXPECT_EQ(wsim_client_pixel(w, 8, 0), 0x0000FFu);
    EXPECT_EQ(wsim_client_pixel(w, 15, 7), 0x0000FFu);
    // Column 16 is the first past the stretch and keeps the white background.
    EXPECT_EQ(wsim_client_pixel(w, 16, 0), 0xFFFFFFu);
}

} // namespace
