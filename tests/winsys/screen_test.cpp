// The composed screen: desktop, frames, captions, client pixels, z-order,
// clipping of children, window captures (with the pointer, or shrunk) and
// screenshots.
#include "gdi_pictures.h"
#include "host.h"

#include <winsys/png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Screen = host::Desktop;

// Owns one WsimImage and releases it in the destructor. Copying is deleted because two owners of
// the same pixels would free them twice. It also wraps failed captures, so the free call then runs
// with null pixels.
struct Image {
    WsimImage image{};
    explicit Image(WsimImage i) : image(i) {}
    ~Image() { wsim_free_image(&image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    // Rows are packed top to bottom with no padding: in an image 60 wide, (58, 22) is element 22 *
    // 60 + 58 = 1378. Nothing checks the range, so tests assert the image's size before they index
    // it.
    uint32_t at(int x, int y) const { return image.pixels[y * image.width + x]; }
    std::vector<uint32_t> pixels() const {
        return {image.pixels, image.pixels + static_cast<size_t>(image.width) * image.height};
    }
};

// Reads the desktop window's own pixel, not the composed screen, so the answer is right even while
// another window covers (0, 0), as in WideSurfaces.
uint32_t desktop_rgb() {
    return wsim_client_pixel(GetDesktopWindow(), 0, 0);
}

// The rectangle is far larger than the windows filled here and relies on the DC clipping it to the
// client area. A COLORREF keeps red in its low byte while pixels read back as 0xRRGGBB, so RGB(0,
// 0, 2) reads back as plain 2; the tests use such small blues as window tags.
void fill_client(HWND hwnd, COLORREF color) {
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(color);
    RECT all{0, 0, 10000, 10000};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}

TEST_F(Screen, AnEmptyScreenShowsTheDesktop) {
    Image screen(wsim_capture_screen());
    ASSERT_EQ(screen.image.width, 640);
    ASSERT_EQ(screen.image.height, 480);
    EXPECT_EQ(screen.pixels(), std::vector<uint32_t>(640 * 480, desktop_rgb()));
    // A desktop color other than zero keeps the comparison above from passing on a buffer that was
    // merely zeroed.
    EXPECT_NE(desktop_rgb(), 0u);
    EXPECT_EQ(wsim_screen_pixel(639, 479), desktop_rgb());
    // Outside the screen the answer is all ones, which no 0xRRGGBB color can equal because its top
    // byte is zero.
    EXPECT_EQ(wsim_screen_pixel(640, 0), 0xFFFFFFFFu);
    EXPECT_EQ(wsim_screen_pixel(0, -1), 0xFFFFFFFFu);
}

TEST_F(Screen, ACaptionedWindowHasAFrameACaptionWithItsTitleAndItsClient) {
    // Whole window (100, 50)-(200, 130); caption rows 51..68; client from (101, 69).
    host::recorder_window("Hi", WS_CAPTION | WS_VISIBLE, 100, 50, 100, 80);
    // The points sit on both sides of the edges. Right and bottom are exclusive: 100 + 100 = 200
    // makes column 199 the frame, and 50 + 80 = 130 makes row 129 the frame and row 130 desktop.
    struct Case {
        const char* what;
        int16_t x, y;
        uint32_t rgb;
    } cases[] = {
        {"outside", 99, 50, desktop_rgb()},
        {"frame top left", 100, 50, WSIM_FRAME_RGB},
        {"frame top", 150, 50, WSIM_FRAME_RGB},
        {"frame left", 100, 100, WSIM_FRAME_RGB},
        {"frame right", 199, 100, WSIM_FRAME_RGB},
        {"frame bottom", 150, 129, WSIM_FRAME_RGB},
        {"caption", 150, 60, WSIM_CAPTION_RGB},
        {"caption bottom", 101, 68, WSIM_CAPTION_RGB},
        {"client", 101, 69, 0xFFFFFF},
        {"client far", 198, 128, 0xFFFFFF},
        {"outside below", 150, 130, desktop_rgb()},
    };
    for (const Case& c : cases) EXPECT_EQ(wsim_screen_pixel(c.x, c.y), c.rgb) << c.what;

    // The title: the glyphs of the font, four pixels in, centred in the bar.
    HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    // The expected title is drawn by TextOut into a memory bitmap, so the test follows the font
    // instead of holding a table of its pixels.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // Each pixel of the 16 x 16 box is compared, background included, so the text needs the
    // caption's color behind it.
    SetBkColor(dc, RGB(0x30, 0x48, 0x78)); // the caption color as a COLORREF
    SetTextColor(dc, RGB(255, 255, 255));
    TextOut(dc, 0, 0, "Hi", 2);
    Image screen(wsim_capture_screen());
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t expected =
                GetPixel(dc, static_cast<int16_t>(x), static_cast<int16_t>(y));
            // GetPixel gives 0xBBGGRR and the capture 0xRRGGBB, so red and blue change places:
            // 0x784830 becomes 0x304878.
            const uint32_t rgb = ((expected & 0xFF) << 16) | (expected & 0xFF00) | (expected >> 16);
            // The bar starts at (101, 51), inside the one-pixel frame. Its 18 rows hold 16 rows of
            // text, which leaves (18 - 16) / 2 = 1 row above.
            EXPECT_EQ(screen.at(101 + 4 + x, 51 + 1 + y), rgb) << x << "," << y;
            ink += rgb == WSIM_CAPTION_TEXT_RGB;
        }
    // Two empty bars would also match pixel for pixel; counting text-colored pixels proves that a
    // title was really drawn.
    EXPECT_GT(ink, 10);
    // A bitmap must not be deleted while it is selected into a DC, so the old one goes back in
    // first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST_F(Screen, FramesFollowTheStyle) {
    // Point (10, 10) is the window's corner. Point (20, 12) lies two rows down, past a one-pixel
    // frame, and so tells a caption from client area. With a caption on rows 11 to 28, (30, 40) is
    // client in all three styles.
    struct Case {
        DWORD style;
        uint32_t corner, below_top;
    } cases[] = {
        {WS_POPUP | WS_VISIBLE, 0xFFFFFF, 0xFFFFFF},
        {WS_POPUP | WS_BORDER | WS_VISIBLE, WSIM_FRAME_RGB, 0xFFFFFF},
        {WS_POPUP | WS_CAPTION | WS_VISIBLE, WSIM_FRAME_RGB, WSIM_CAPTION_RGB},
    };
    for (const Case& c : cases) {
        HWND w = host::recorder_window("", c.style, 10, 10, 50, 50);
        EXPECT_EQ(wsim_screen_pixel(10, 10), c.corner) << std::hex << c.style;
        EXPECT_EQ(wsim_screen_pixel(20, 12), c.below_top) << std::hex << c.style;
        EXPECT_EQ(wsim_screen_pixel(30, 40), 0xFFFFFFu) << std::hex << c.style;
        // The cases share one position, so each window has to go before the next is probed.
        DestroyWindow(w);
    }
}

TEST_F(Screen, WindowsAreComposedInZOrderAndHiddenOnesNotAtAll) {
    // The windows overlap in (50, 50)-(100, 100). Point (75, 75) therefore shows which is on top,
    // while (25, 25) belongs to the first alone and (125, 125) to the second alone.
    HWND below = host::recorder_window("", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND above = host::recorder_window("", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
    fill_client(below, RGB(0, 0, 1));
    fill_client(above, RGB(0, 0, 2));
    EXPECT_EQ(wsim_screen_pixel(75, 75), 2u);
    EXPECT_EQ(wsim_screen_pixel(25, 25), 1u);
    // The test fills nothing again after this, so the later colors must come from composing the
    // pixels each window already has.
    BringWindowToTop(below);
    EXPECT_EQ(wsim_screen_pixel(75, 75), 1u);
    EXPECT_EQ(wsim_screen_pixel(125, 125), 2u);
    ShowWindow(below, SW_HIDE);
    EXPECT_EQ(wsim_screen_pixel(75, 75), 2u);
    EXPECT_EQ(wsim_screen_pixel(25, 25), desktop_rgb());
}

TEST_F(Screen, AChildShowsOnlyInsideItsParentsClientArea) {
    // Parent client (21, 39)-(99, 99); the child reaches past it on the right and below.
    HWND parent = host::recorder_window("P", WS_CAPTION | WS_VISIBLE, 20, 20, 80, 80);
    // A child's position counts from its parent's client origin: (21 + 60, 39 + 40) puts its
    // corner at (81, 79) on the screen. It would reach x = 131, but the parent's client ends
    // before 99.
    HWND child =
        host::recorder_window("", WS_CHILD | WS_BORDER | WS_VISIBLE, 60, 40, 50, 50, parent);
    fill_client(parent, RGB(0, 0, 1));
    fill_client(child, RGB(0, 0, 2));
    // Columns 98 and 99 are the pair that matters: the last one the child may use, then the
    // parent's frame, which the child must not paint over.
    struct Case {
        const char* what;
        int16_t x, y;
        uint32_t rgb;
    } cases[] = {
        {"child frame", 81, 79, WSIM_FRAME_RGB},
        {"child client", 90, 90, 2},
        {"child's last visible column", 98, 90, 2},
        {"parent frame over the child", 99, 90, WSIM_FRAME_RGB},
        {"beyond the parent", 105, 90, desktop_rgb()},
        {"below the parent", 90, 105, desktop_rgb()},
        {"parent client", 70, 70, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(wsim_screen_pixel(c.x, c.y), c.rgb) << c.what;
    // A grandchild is cut by both.
    HWND grandchild = host::recorder_window("", WS_CHILD | WS_VISIBLE, 10, 0, 100, 100, child);
    // The child's client starts at (82, 80), so the grandchild begins at x = 92. That is why (98,
    // 90) turns to 3 while (88, 90) keeps the child's 2.
    fill_client(grandchild, RGB(0, 0, 3));
    EXPECT_EQ(wsim_screen_pixel(98, 90), 3u);
    EXPECT_EQ(wsim_screen_pixel(99, 90), WSIM_FRAME_RGB);
    EXPECT_EQ(wsim_screen_pixel(88, 90), 2u);
}

TEST_F(Screen, CapturesAgreeWithSinglePixels) {
    // The first window hangs off the left edge and the last off the right and bottom edges, so the
    // comparison also covers clipping at the screen's border and negative window coordinates.
    HWND a = host::recorder_window("A", WS_CAPTION | WS_VISIBLE, -20, 300, 200, 100);
    host::recorder_window("B", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 10, 50, 20, a);
    host::recorder_window("C", WS_CAPTION | WS_VISIBLE, 600, 450, 100, 100);
    Image screen(wsim_capture_screen());
    // Every third pixel both ways still gives 160 * 214 points. ASSERT stops at the first
    // difference instead of reporting thousands.
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3)
            ASSERT_EQ(screen.at(x, y),
                      wsim_screen_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y)))
                << x << "," << y;
}

TEST_F(Screen, AWindowCaptureIsTheWindowAsShownWithoutWhatCoversIt) {
    // The client is (101, 119)-(159, 139) on the screen. The child starts at (151, 119) and loses
    // everything from x = 159 on; the cover starts at (120, 120) and hides most of the client.
    HWND w = host::recorder_window("W", WS_CAPTION | WS_VISIBLE, 100, 100, 60, 40);
    HWND child = host::recorder_window("", WS_CHILD | WS_VISIBLE, 50, 0, 20, 10, w);
    HWND cover = host::recorder_window("", WS_POPUP | WS_VISIBLE, 120, 120, 100, 100);
    fill_client(w, RGB(0, 0, 1));
    fill_client(child, RGB(0, 0, 2));
    fill_client(cover, RGB(0, 0, 3));
    Image shot(wsim_capture_window(w));
    ASSERT_EQ(shot.image.width, 60);
    ASSERT_EQ(shot.image.height, 40);
    EXPECT_EQ(shot.at(0, 0), WSIM_FRAME_RGB);
    EXPECT_EQ(shot.at(30, 5), WSIM_CAPTION_RGB);
    // Shot coordinates count from the window's corner, so (30, 30) is screen (130, 130), where the
    // screen itself shows the cover's 3, as checked below.
    EXPECT_EQ(shot.at(30, 30), 1u) << "under the cover";
    EXPECT_EQ(shot.at(58, 22), 2u) << "its child, cut at the client's edge";
    EXPECT_EQ(shot.at(59, 22), WSIM_FRAME_RGB);
    EXPECT_EQ(wsim_screen_pixel(130, 130), 3u);

    // A child's capture keeps its full 20 columns although only the first 8 are visible. Column 8
    // is screen x = 159, the parent's frame, and column 19 is x = 170 on the desktop; row 119 lies
    // just above the cover, so that does not interfere.
    Image child_shot(wsim_capture_window(child));
    ASSERT_EQ(child_shot.image.width, 20);
    EXPECT_EQ(child_shot.at(0, 0), 2u);
    EXPECT_EQ(child_shot.at(8, 0), WSIM_FRAME_RGB) << "the parent's frame over the clipped part";
    EXPECT_EQ(child_shot.at(19, 0), desktop_rgb()) << "and beyond it what lies below";

    // A hidden window and a handle that names no window both give an empty image, not an error of
    // another kind.
    ShowWindow(w, SW_HIDE);
    Image hidden(wsim_capture_window(w));
    EXPECT_EQ(hidden.image.width, 0);
    EXPECT_EQ(hidden.image.pixels, nullptr);
    Image none(wsim_capture_window(0x7777));
    EXPECT_EQ(none.image.width, 0);
}

// A packed copy of what a window's client should show, drawn alongside it.
struct Model {
    // The pixels are packed row by row as in a captured image, so the two vectors can be compared
    // directly.
    int width, height;
    std::vector<uint32_t> pixels;
    Model(int w, int h, uint32_t rgb)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, rgb) {}
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    // Visits the half-open rectangle cut to the model's bounds, as drawing is cut to the window.
    // Callers can thus pass the same oversized box to both: with width 1024, columns 1004 to 1074
    // visit only 1004 to 1023.
    template <class F> void each(int x0, int y0, int x1, int y1, F f) {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) f(at(x, y), x, y);
    }
    // Keeps the top left part common to both sizes and gives the rest the background color. What a
    // smaller size cuts off is lost, so growing again brings background, not the old pixels.
    Model resized(int w, int h, uint32_t rgb) const {
        Model out(w, h, rgb);
        for (int y = 0; y < std::min(h, height); ++y)
            for (int x = 0; x < std::min(w, width); ++x)
                out.at(x, y) = pixels[static_cast<size_t>(y) * width + x];
        return out;
    }
};

// Widths whose rows are a multiple of 4 KiB are laid out differently inside;
// nothing of that may show through drawing, reading back, resizing or capture.
TEST(WideSurfaces, KeepTheirPixelsWhateverTheRowWidth) {
    // At four bytes a pixel, 1024 and 2048 give rows of 4096 and 8192 bytes, while 1023 gives 4092
    // and serves as the ordinary case.
    for (const int16_t width : {int16_t{1024}, int16_t{1023}, int16_t{2048}}) {
        SCOPED_TRACE(width);
        const int16_t height = 40;
        // The screen is 64 rows high and the window 40, later 45, so some desktop always stays
        // visible below it for the full-screen comparison.
        wsim_reset(width, 64);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Wide";
        ASSERT_TRUE(RegisterClass(&wc));
        HWND hwnd =
            CreateWindow("Wide", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0, 0, nullptr);
        ASSERT_NE(hwnd, 0);
        const uint32_t white = 0xFFFFFF, desktop = desktop_rgb();
        Model model(width, height, white);
        HDC dc = GetDC(hwnd);

        // A bitmap as wide as the window, its bits given and set across a row's end.
        const int16_t bitmap_height = 4;
        std::vector<uint32_t> bits(static_cast<size_t>(width) * bitmap_height);
        // Each pixel gets its own value, so a row that is shifted or read with the wrong stride
        // cannot match by chance.
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint32_t>(i + 1);
        HBITMAP bitmap = CreateBitmap(width, bitmap_height, 1, 32, bits.data());
        // Three pixels more than a row make the write end inside the second row. The values from
        // 0x100000 up cannot be confused with the bitmap's first ones, which stop at 8192.
        std::vector<uint32_t> patch(static_cast<size_t>(width) + 3);
        for (size_t i = 0; i < patch.size(); ++i) patch[i] = static_cast<uint32_t>(0x100000 + i);
        const LONG patch_bytes = static_cast<LONG>(patch.size() * 4);
        EXPECT_EQ(SetBitmapBits(bitmap, static_cast<DWORD>(patch_bytes), patch.data()),
                  patch_bytes);
        std::copy(patch.begin(), patch.end(), bits.begin());
        std::vector<uint32_t> back(bits.size());
        EXPECT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(back.size() * 4), back.data()),
                  static_cast<LONG>(back.size() * 4));
        EXPECT_EQ(back, bits);
        HDC memory = CreateCompatibleDC(0);
        HGDIOBJ previous = SelectObject(memory, bitmap);

        // FillRect running past the right edge.
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        RECT box{static_cast<int16_t>(width - 20), 2, static_cast<int16_t>(width + 50), 12};
        EXPECT_EQ(FillRect(dc, &box, brush), 1);
        DeleteObject(brush);
        model.each(width - 20, 2, width + 50, 12, [](uint32_t& p, int, int) { p = 0x010203; });

        // From the bitmap, its last columns.
        EXPECT_TRUE(BitBlt(dc, static_cast<int16_t>(width - 9), 14, 9, 3, memory,
                           static_cast<int16_t>(width - 9), 1, SRCCOPY));
        // Bitmap row 1 lands on window row 14, hence y - 13; the columns are the same on both
        // sides.
        model.each(width - 9, 14, width, 17, [&](uint32_t& p, int x, int y) {
            p = bits[static_cast<size_t>(y - 13) * width + x];
        });

        // Inverted, then moved down over itself.
        EXPECT_TRUE(
            BitBlt(dc, static_cast<int16_t>(width - 30), 0, 30, height, 0, 0, 0, DSTINVERT));
        // DSTINVERT uses only the destination, so the call needs no source DC. It flips the three
        // color bytes: 0x010203 becomes 0xFEFDFC.
        model.each(width - 30, 0, width, height, [](uint32_t& p, int, int) { p ^= 0xFFFFFF; });
        EXPECT_TRUE(BitBlt(dc, static_cast<int16_t>(width - 40), 5, 40, 20, dc,
                           static_cast<int16_t>(width - 40), 0, SRCCOPY));
        // Source rows 0 to 19 overlap target rows 5 to 24. The model reads from a copy, since
        // working downwards in place would make row 10 take a row 5 already overwritten by row 0.
        const Model before_move = model;
        model.each(width - 40, 5, width, 25, [&](uint32_t& p, int x, int y) {
            p = before_move.pixels[static_cast<size_t>(y - 5) * width + x];
        });

        // Text cut at the right edge, against the same text on a narrow bitmap.
        SetTextColor(dc, RGB(0, 0, 9));
        SetBkColor(dc, RGB(0, 0, 7));
        EXPECT_TRUE(TextOut(dc, static_cast<int16_t>(width - 13), 20, "Ok", 2));
        {
            pictures::Canvas text(16, 16, ' ');
            SetTextColor(text.dc(), RGB(0, 0, 9));
            SetBkColor(text.dc(), RGB(0, 0, 7));
            TextOut(text.dc(), 0, 0, "Ok", 2);
            const std::vector<uint32_t> glyphs = text.pixels();
            // The text is 16 columns wide but starts 13 before the edge, so only its columns 0 to
            // 12 are expected, and the last three must not wrap into the next row.
            model.each(width - 13, 20, width, 36, [&](uint32_t& p, int x, int y) {
                p = glyphs[static_cast<size_t>(y - 20) * 16 + (x - (width - 13))];
            });
        }

        // Back into the bitmap: its packed bits are the window's rows.
        EXPECT_TRUE(BitBlt(memory, 0, 0, width, bitmap_height, dc, 0, 10, SRCCOPY));
        EXPECT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(back.size() * 4), back.data()),
                  static_cast<LONG>(back.size() * 4));
        // The bitmap is four rows high and took window rows 10 to 13, which are elements 10 *
        // width up to 14 * width of the model.
        EXPECT_EQ(back, std::vector<uint32_t>(model.pixels.begin() + 10 * width,
                                              model.pixels.begin() + 14 * width));
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(bitmap);
        ReleaseDC(hwnd, dc);

        // Checks one model three ways: the window's capture, single client pixels down its last
        // column, and the whole screen. The screen keeps the outer width even when the window is
        // narrower. A failed ASSERT leaves only this lambda, not the test.
        auto expect_shown = [&](const Model& m) {
            Image shot(wsim_capture_window(hwnd));
            ASSERT_EQ(shot.image.width, m.width);
            ASSERT_EQ(shot.image.height, m.height);
            EXPECT_EQ(shot.pixels(), m.pixels);
            for (int y = 0; y < m.height; y += 7)
                EXPECT_EQ(wsim_client_pixel(hwnd, static_cast<int16_t>(m.width - 1),
                                            static_cast<int16_t>(y)),
                          m.pixels[static_cast<size_t>(y) * m.width + m.width - 1]);
            Image screen(wsim_capture_screen());
            ASSERT_EQ(screen.image.width, width);
            Model all(width, 64, desktop);
            all.each(0, 0, m.width, m.height, [&](uint32_t& p, int x, int y) {
                p = m.pixels[static_cast<size_t>(y) * m.width + x];
            });
            EXPECT_EQ(screen.pixels(), all.pixels);
        };
        expect_shown(model);

        // Narrower and taller, then back: kept where sizes overlap, background elsewhere.
        model = model.resized(width - 24, height + 5, white);
        ASSERT_TRUE(MoveWindow(hwnd, 0, 0, static_cast<int16_t>(width - 24), height + 5, FALSE));
        expect_shown(model);
        // This starts from the narrowed model, so the last 24 columns are expected white, although
        // they held drawing before.
        model = model.resized(width, height, white);
        ASSERT_TRUE(MoveWindow(hwnd, 0, 0, width, height, FALSE));
        expect_shown(model);
    }
}

TEST_F(Screen, ScreenshotsReadBackEqual) {
    HWND w = host::recorder_window("Shot", WS_CAPTION | WS_VISIBLE, 30, 40, 120, 90);
    fill_client(w, RGB(10, 200, 30));
    const std::string dir = ::testing::TempDir();
    // The names are appended without a separator, which relies on TempDir ending in one.
    const std::string screen_path = dir + "winsys_screen.png";
    const std::string window_path = dir + "winsys_window.png";
    ASSERT_TRUE(wsim_save_screenshot(screen_path.c_str(), 0));
    ASSERT_TRUE(wsim_save_screenshot(window_path.c_str(), w));
    // Nothing is drawn or moved between the saves and these captures; otherwise the files and the
    // captures could differ for good reason.
    Image screen(wsim_capture_screen());
    Image window(wsim_capture_window(w));
    Image screen_back(wsim_load_image(screen_path.c_str()));
    Image window_back(wsim_load_image(window_path.c_str()));
    ASSERT_EQ(screen_back.image.width, 640);
    ASSERT_EQ(screen_back.image.height, 480);
    EXPECT_EQ(screen_back.pixels(), screen.pixels());
    ASSERT_EQ(window_back.image.width, 120);
    ASSERT_EQ(window_back.image.height, 90);
    EXPECT_EQ(window_back.pixels(), window.pixels());
    // RGB(10, 200, 30) written out as 0xRRGGBB. The literal pins the channel order, which
    // comparing two images that share a swap would not.
    EXPECT_EQ(window_back.at(60, 60), 0x0AC81Eu);
    std::remove(screen_path.c_str());
    std::remove(window_path.c_str());

    ShowWindow(w, SW_HIDE);
    // Saving reports failure both when the capture is empty and when the file cannot be created.
    EXPECT_FALSE(wsim_save_screenshot(window_path.c_str(), w)) << "nothing to show";
    EXPECT_FALSE(wsim_save_screenshot("/nonexistent-dir/s.png", 0));
}

// Captures with options: the pointer drawn on top, and the screen shrunk to a
// picture of its own size.
void move_pointer(int16_t x, int16_t y) {
    wsim_mouse_move(x, y);
    // Lets the queued move be handled before the caller takes its capture.
    wsim_run_until_idle();
}

TEST_F(Screen, ThePointerIsAnOutlinedArrowWithItsTipOnThePointer) {
    move_pointer(300, 200);
    // Both captures are of the same state, so the flag is the only reason for them to differ.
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

TEST_F(Screen, AWindowCaptureDrawsThePointerWhereItIsOverThatWindow) {
    HWND w = host::recorder_window("W", WS_CAPTION | WS_VISIBLE, 100, 50, 200, 150);
    move_pointer(150, 120);
    Image shot(wsim_capture(w, WSIM_CAPTURE_POINTER));
    ASSERT_EQ(shot.image.width, 200);
    // The tip is at screen (150, 120), less the window's corner (100, 50), so (50, 70) in the
    // shot. The fill lies 2 right and 6 down from the tip, as in the full-screen test.
    EXPECT_EQ(shot.at(50, 70), WSIM_POINTER_INK_RGB);
    EXPECT_EQ(shot.at(52, 76), WSIM_POINTER_FILL_RGB);
    Image plain(wsim_capture(w, 0));
    EXPECT_NE(plain.at(50, 70), WSIM_POINTER_INK_RGB);
}

TEST_F(Screen, TheShrunkScreenSamplesTheCentreOfEachCell) {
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
            const int sx = 10 * x + 5, sy = 10 * y + 5;
            // Centres 105 to 295 and 45 to 195 fall inside the window, so it shows as cells 10 to
            // 29 across and 4 to 19 down.
            const bool inside = sx >= 100 && sx < 300 && sy >= 40 && sy < 200;
            ASSERT_EQ(small.at(x, y), inside ? 0xC80A0Au : desktop_rgb()) << x << "," << y;
        }
    move_pointer(320, 240);
    Image pointed(wsim_capture_scaled(64, 48, WSIM_CAPTURE_POINTER));
    // The arrow keeps its own size and is put on the small picture at (320 / 10, 240 / 10). Had it
    // been shrunk with the screen, cell (33, 30) would sample (335, 305), well outside its
    // 20-pixel box.
    EXPECT_EQ(pointed.at(32, 24), WSIM_POINTER_INK_RGB);
    EXPECT_EQ(pointed.at(33, 30), WSIM_POINTER_FILL_RGB);
}

TEST_F(Screen, ASizeLargerThanTheScreenOrEmptyGivesNoImage) {
    // One past the width, one past the height, zero and negative: each must give null pixels, not
    // a size cut to what fits.
    for (auto [w, h] :
         std::vector<std::pair<int16_t, int16_t>>{{641, 10}, {10, 481}, {0, 5}, {5, -1}})
        EXPECT_EQ(Image(wsim_capture_scaled(w, h, 0)).image.pixels, nullptr) << w << "x" << h;
}

} // namespace

namespace {

// Resident memory of this process, in KiB.
long resident_kib() {
    // The second number in statm counts resident pages, so it is multiplied by the page size in
    // KiB, 4 for pages of 4096 bytes. If the file cannot be opened or parsed the result is 0.
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(Screen, TheLargestDesktopCostsNothingByItself) {
    // Measured before the desktop is made. At four bytes a pixel, 32767 x 32767 would take nearly
    // 4 GiB, so the 8 MiB allowed at the end leaves no room for a full surface.
    const long before = resident_kib();
    host::fresh_desktop(32767, 32767);
    int16_t width = 0, height = 0;
    wsim_screen_size(&width, &height);
    EXPECT_EQ(width, 32767);
    EXPECT_EQ(height, 32767);

    const HWND near = host::recorder_window("near", WS_VISIBLE | WS_CAPTION, 100, 100, 200, 150);
    const HWND far = host::recorder_window("far", WS_POPUP | WS_VISIBLE, 32500, 32600, 200, 150);
    ASSERT_NE(near, 0u);
    ASSERT_NE(far, 0u);
    host::pump();
    // Drops what creating the windows sent, so the counts below come from the mouse input alone.
    host::clear_received();
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 32600, 32700);
    wsim_mouse_button(WSIM_LEFT, FALSE);
    wsim_mouse_move(150, 150);
    // The far window ends at (32700, 32750), so this last move is over the desktop and adds
    // nothing to what the near window received.
    wsim_mouse_move(32766, 32766);
    host::pump();
    const auto presses = host::received(far, WM_LBUTTONDOWN);
    ASSERT_EQ(presses.size(), 1u);
    // The pop-up has no frame, so its client starts at its corner: 32600 - 32500 and 32700 - 32600
    // both give 100.
    EXPECT_EQ(presses[0].lParam, MAKELPARAM(100, 100));
    EXPECT_EQ(host::received(near, WM_MOUSEMOVE).size(), 1u);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 32766);

    EXPECT_EQ(WindowFromPoint(POINT{32600, 32700}), far);
    EXPECT_EQ(WindowFromPoint(POINT{150, 150}), near);
    EXPECT_EQ(WindowFromPoint(POINT{20000, 20000}), GetDesktopWindow());
    EXPECT_EQ(wsim_screen_pixel(20000, 20000), 0x008080u);
    EXPECT_EQ(wsim_screen_pixel(32766, 32766), 0x008080u);
    EXPECT_EQ(wsim_screen_pixel(32600, 32700), 0xFFFFFFu);
    EXPECT_EQ(wsim_screen_pixel(100, 100), WSIM_FRAME_RGB);
    EXPECT_EQ(wsim_client_pixel(GetDesktopWindow(), 32766, 32766), 0x008080u);
    EXPECT_EQ(wsim_screen_pixel(32767, 0), 0xFFFFFFFFu); // outside

    EXPECT_LT(resident_kib() - before, 8 * 1024) << "KiB resident grew by";
}

} // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false; // the sanitizer's shadow needs terabytes of addresses
#else
constexpr bool kAddressLimitWorks = true;
#endif

// In a child with 256 MiB of address space: every call that needs more fails
// with its failure value, and nothing throws out of winsys.
TEST(OutOfMemory, CallsFailWithTheirFailureValue) {
    if (!kAddressLimitWorks) GTEST_SKIP() << "an address-space limit stops a sanitized process";
    // The limit is set in a forked child because lowering the hard limit cannot be undone by an
    // ordinary process, and the other tests need their memory.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{256u << 20, 256u << 20};
        // The child reports through exit codes, since a gtest failure recorded in its copy of the
        // process would never reach the parent. _exit also skips exit handlers and output buffers
        // inherited from the parent.
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(10);
        wsim_reset(32767, 32767);
        HDC dc = GetDC(GetDesktopWindow());
        HBRUSH brush = CreateSolidBrush(0x0000FF);
        RECT all{0, 0, 32767, 32767};
        FillRect(dc, &all, brush); // the desktop's pixels cannot be made: nothing drawn
        if (wsim_screen_pixel(30000, 30000) != 0x008080u) _exit(11);
        ReleaseDC(GetDesktopWindow(), dc);
        HDC screen = GetDC(0);
        FillRect(screen, &all, brush); // nor the screen's
        if (wsim_screen_pixel(30000, 30000) != 0x008080u) _exit(17);
        ReleaseDC(0, screen);
        WsimImage image = wsim_capture_screen();
        if (image.pixels || image.width || image.height) _exit(12);
        // 16384 * 16384 pixels of four bytes are 1 GiB, four times the limit. The window of that
        // size below fails for the same reason.
        if (CreateBitmap(16384, 16384, 1, 32, nullptr) != 0) _exit(13);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "Big";
        if (!RegisterClass(&wc)) _exit(14);
        if (CreateWindow("Big", "big", WS_VISIBLE, 0, 0, 16384, 16384, 0, 0, 0, nullptr)) _exit(15);
        // A small window must still succeed after the failures, which shows that they left the
        // library usable.
        if (!CreateWindow("Big", "small", WS_VISIBLE, 0, 0, 20, 20, 0, 0, 0, nullptr)) _exit(16);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exception that escapes would end the child by a signal, and the exit status has a meaning
    // only after a normal exit, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed, counted from 10";
}

} // namespace
