// Cursors and icons as a host sees them: the stock set, cursors and icons made
// from masks, the cursor each part of a window asks for, hiding by SetCursor
// and ShowCursor's counter, and the confinement of the pointer.
#include "host.h"

#include <winsys/classic.h>

#include <string>

namespace {

class Cursors : public host::Desktop {};

int16_t shape() {
    return wsim_cursor().shape;
}

TEST_F(Cursors, TheStockSetComesFromInstanceZeroOnly) {
    struct Case {
        LPCSTR id;
        int16_t shape;
    };
    const Case cases[] = {
        {IDC_ARROW, WSIM_CURSOR_ARROW},       {IDC_IBEAM, WSIM_CURSOR_IBEAM},
        {IDC_WAIT, WSIM_CURSOR_WAIT},         {IDC_CROSS, WSIM_CURSOR_CROSS},
        {IDC_UPARROW, WSIM_CURSOR_UPARROW},   {IDC_SIZE, WSIM_CURSOR_SIZE},
        {IDC_ICON, WSIM_CURSOR_ICON},         {IDC_SIZENWSE, WSIM_CURSOR_SIZENWSE},
        {IDC_SIZENESW, WSIM_CURSOR_SIZENESW}, {IDC_SIZEWE, WSIM_CURSOR_SIZEWE},
        {IDC_SIZENS, WSIM_CURSOR_SIZENS},
    };
    for (const Case& c : cases) {
        const HCURSOR h = LoadCursor(0, c.id);
        ASSERT_NE(h, 0) << c.shape;
        EXPECT_EQ(LoadCursor(0, c.id), h) << "the same one every time";
        SetCursor(h);
        EXPECT_EQ(shape(), c.shape);
        EXPECT_EQ(wsim_cursor().cursor, h);
    }
    // Unknown ids, a module's resources, names: none.
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(32517)), 0);
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadCursor(7, IDC_ARROW), 0);
    EXPECT_EQ(LoadCursor(0, "arrow"), 0);
    const LPCSTR icons[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    for (LPCSTR id : icons) {
        const HICON icon = LoadIcon(0, id);
        ASSERT_NE(icon, 0);
        // An icon is no cursor: SetCursor refuses it and nothing changes.
        EXPECT_EQ(SetCursor(icon), 0);
        EXPECT_EQ(shape(), WSIM_CURSOR_SIZENS);
        EXPECT_FALSE(DestroyIcon(icon)) << "a stock icon stays";
    }
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(32517)), 0);
    EXPECT_FALSE(DestroyCursor(LoadCursor(0, IDC_ARROW)));
}

// A fresh desktop shows the arrow; a window's class cursor shows over its
// client area, the frame's edges ask for the sizing arrows, and a class with
// no cursor leaves the one the program set.
TEST_F(Cursors, EachPartOfAWindowAsksForItsCursor) {
    EXPECT_EQ(shape(), WSIM_CURSOR_ARROW);
    EXPECT_TRUE(wsim_cursor().shown);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(0, IDC_CROSS);
    wc.lpszClassName = "Crossed";
    ASSERT_TRUE(RegisterClass(&wc));
    wc.hCursor = 0;
    wc.lpszClassName = "Bare";
    ASSERT_TRUE(RegisterClass(&wc));
    // 300 x 200 at (100, 100) with a sizing border of 4 and a caption.
    CreateWindow("Crossed", "c", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, 0, 0, 0,
                 nullptr);
    CreateWindow("Bare", "b", WS_POPUP | WS_VISIBLE, 450, 100, 100, 100, 0, 0, 0, nullptr);
    host::pump();
    struct Case {
        int16_t x, y;
        int16_t shape;
        const char* where;
    };
    const Case cases[] = {
        {250, 200, WSIM_CURSOR_CROSS, "client area"},
        {101, 200, WSIM_CURSOR_SIZEWE, "left border"},
        {398, 200, WSIM_CURSOR_SIZEWE, "right border"},
        {250, 101, WSIM_CURSOR_SIZENS, "top border"},
        {250, 298, WSIM_CURSOR_SIZENS, "bottom border"},
        {101, 101, WSIM_CURSOR_SIZENWSE, "top-left corner"},
        {398, 298, WSIM_CURSOR_SIZENWSE, "bottom-right corner"},
        {398, 101, WSIM_CURSOR_SIZENESW, "top-right corner"},
        {101, 298, WSIM_CURSOR_SIZENESW, "bottom-left corner"},
        {200, 112, WSIM_CURSOR_ARROW, "caption"},
        {500, 150, WSIM_CURSOR_ARROW, "no class cursor: the last one stays"},
        {250, 200, WSIM_CURSOR_CROSS, "client area again"},
        {500, 150, WSIM_CURSOR_CROSS, "no class cursor, after the cross"},
        {600, 400, WSIM_CURSOR_ARROW, "the desktop"},
    };
    for (const Case& c : cases) {
        wsim_mouse_move(c.x, c.y);
        host::pump();
        EXPECT_EQ(shape(), c.shape) << c.where;
    }
}

// During a capture the window under the pointer is not asked: the capture's
// cursor stays wherever the pointer goes.
TEST_F(Cursors, TheCaptureKeepsItsCursor) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    host::recorder_window("v", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 0, 200, 200);
    host::pump();
    SetCapture(w);
    SetCursor(LoadCursor(0, IDC_WAIT));
    host::clear_received();
    wsim_mouse_move(201, 100); // over the other window's sizing border
    host::pump();
    EXPECT_EQ(shape(), WSIM_CURSOR_WAIT);
    EXPECT_EQ(host::received(0, WM_SETCURSOR).size(), 0u);
    ReleaseCapture();
    wsim_mouse_move(201, 101);
    host::pump();
    EXPECT_EQ(shape(), WSIM_CURSOR_SIZEWE);
}

TEST_F(Cursors, SetCursorNullAndTheCounterHideIt) {
    const HCURSOR arrow = LoadCursor(0, IDC_ARROW), wait = LoadCursor(0, IDC_WAIT);
    EXPECT_EQ(SetCursor(wait), arrow);
    EXPECT_EQ(SetCursor(0), wait);
    EXPECT_FALSE(wsim_cursor().shown);
    EXPECT_EQ(wsim_cursor().shape, 0);
    EXPECT_EQ(SetCursor(wait), 0);
    EXPECT_TRUE(wsim_cursor().shown);
    // The old counter: shown while it is 0 or more, however unbalanced the calls.
    struct Step {
        BOOL show;
        int16_t count;
        bool shown;
    };
    const Step steps[] = {{FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false},
                          {TRUE, 0, true},    {TRUE, 1, true},    {TRUE, 2, true},
                          {FALSE, 1, true},   {FALSE, 0, true},   {FALSE, -1, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(ShowCursor(s.show), s.count);
        EXPECT_EQ(wsim_cursor().count, s.count);
        EXPECT_EQ(wsim_cursor().shown != FALSE, s.shown) << s.count;
        EXPECT_EQ(wsim_cursor().shape, WSIM_CURSOR_WAIT) << "the shape is kept while hidden";
    }
    // A fresh desktop starts over.
    wsim_reset(640, 480);
    EXPECT_EQ(wsim_cursor().count, 0);
    EXPECT_TRUE(wsim_cursor().shown);
}

// 16 x 2 masks, a row of two bytes: the four combinations, each on four pixels.
const BYTE kAnd[] = {0x0F, 0x0F, 0x0F, 0x0F};
const BYTE kXor[] = {0x33, 0x33, 0x33, 0x33};

TEST_F(Cursors, DrawIconCombinesTheMasksWithWhatIsThere) {
    const HICON icon = CreateIcon(0, 16, 2, 1, 1, kAnd, kXor);
    ASSERT_NE(icon, 0);
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    host::pump();
    HDC dc = GetDC(w);
    const RECT grey{0, 0, 100, 100};
    HBRUSH brush = CreateSolidBrush(RGB(0x40, 0x80, 0xC0));
    FillRect(dc, &grey, brush);
    DeleteObject(brush);
    EXPECT_TRUE(DrawIcon(dc, 10, 20, icon));
    ReleaseDC(w, dc);
    // AND 0: XOR 0 black, XOR 1 white; AND 1: XOR 0 the screen, XOR 1 the screen inverted.
    const uint32_t want[] = {0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x4080C0, 0x4080C0,
                             0xBF7F3F, 0xBF7F3F, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF};
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(wsim_client_pixel(w, int16_t(10 + x), int16_t(20 + y)), want[x]) << x;
    EXPECT_EQ(wsim_client_pixel(w, 26, 20), 0x4080C0u) << "nothing past its width";
    // A colour icon's XOR is its pixels; the stock hand is a red disc.
    const BYTE and_none[4] = {0, 0, 0, 0};
    const uint32_t colours[2] = {0x123456, 0xABCDEF};
    const HICON colour = CreateIcon(0, 2, 1, 1, 32, and_none, colours);
    dc = GetDC(w);
    EXPECT_TRUE(DrawIcon(dc, 50, 50, colour));
    EXPECT_TRUE(DrawIcon(dc, 60, 60, LoadIcon(0, IDI_HAND)));
    EXPECT_FALSE(DrawIcon(dc, 0, 0, 0));
    EXPECT_FALSE(DrawIcon(dc, 0, 0, LoadCursor(0, IDC_ARROW))) << "a shape, not a picture";
    ReleaseDC(w, dc);
    EXPECT_EQ(wsim_client_pixel(w, 50, 50), 0x123456u);
    EXPECT_EQ(wsim_client_pixel(w, 51, 50), 0xABCDEFu);
    EXPECT_EQ(wsim_client_pixel(w, 60 + 16, 60 + 2), 0xC00000u);
    EXPECT_EQ(wsim_client_pixel(w, 60, 60), 0x4080C0u) << "the disc's corner is clear";
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyCursor(colour)) << "an icon is destroyed as an icon";
}

TEST_F(Cursors, CreateCursorRefusesWhatCannotBeAPicture) {
    EXPECT_EQ(CreateCursor(0, 0, 0, 0, 16, kAnd, kXor), 0);
    EXPECT_EQ(CreateCursor(0, 0, 0, 16, 65, kAnd, kXor), 0);
    EXPECT_EQ(CreateCursor(0, 0, 0, 16, 2, nullptr, kXor), 0);
    EXPECT_EQ(CreateCursor(0, 0, 0, 16, 2, kAnd, nullptr), 0);
    EXPECT_EQ(CreateIcon(0, 16, 2, 1, 8, kAnd, kXor), 0) << "8 bits a pixel";
    EXPECT_EQ(CreateIcon(0, 16, 2, 2, 1, kAnd, kXor), 0) << "two planes";
    const HCURSOR made = CreateCursor(0, 3, 1, 16, 2, kAnd, kXor);
    ASSERT_NE(made, 0);
    SetCursor(made);
    EXPECT_EQ(shape(), WSIM_CURSOR_IMAGE);
    // Destroying the one in use leaves the arrow.
    EXPECT_TRUE(DestroyCursor(made));
    EXPECT_EQ(shape(), WSIM_CURSOR_ARROW);
    EXPECT_FALSE(DestroyCursor(made));
    EXPECT_EQ(SetCursor(made), 0);
    EXPECT_EQ(shape(), WSIM_CURSOR_ARROW);
}

TEST_F(Cursors, ClipCursorConfinesThePointer) {
    RECT r;
    GetClipCursor(&r);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_FALSE(wsim_cursor().clipped);
    wsim_mouse_move(10, 10);
    const RECT box{100, 100, 200, 150};
    ClipCursor(&box);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 100) << "moved inside at once";
    EXPECT_EQ(p.y, 100);
    GetClipCursor(&r);
    EXPECT_TRUE(EqualRect(&r, &box));
    struct Move {
        int16_t x, y, want_x, want_y;
    };
    const Move moves[] = {{150, 120, 150, 120},
                          {300, 120, 199, 120},
                          {0, 0, 100, 100},
                          {150, 400, 150, 149},
                          {-50, 149, 100, 149}};
    for (const Move& m : moves) {
        wsim_mouse_move(m.x, m.y);
        GetCursorPos(&p);
        EXPECT_EQ(p.x, m.want_x) << m.x << ", " << m.y;
        EXPECT_EQ(p.y, m.want_y) << m.x << ", " << m.y;
    }
    // A press elsewhere happens at the edge, too.
    wsim_mouse_button_at(WSIM_LEFT, TRUE, 500, 300);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 199);
    EXPECT_EQ(p.y, 149);
    wsim_mouse_button(WSIM_LEFT, FALSE);
    // Partly off the screen: what lies on it.
    const RECT corner{600, 400, 900, 900};
    ClipCursor(&corner);
    GetClipCursor(&r);
    EXPECT_EQ(r.left, 600);
    EXPECT_EQ(r.top, 400);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    // Empty, or wholly off the screen: nothing to confine to, so the pointer is free.
    const RECT frees[] = {
        {300, 300, 300, 400}, {300, 300, 200, 400}, {700, 500, 800, 600}, {-100, -100, 0, 0}};
    for (const RECT& f : frees) {
        ClipCursor(&corner);
        ClipCursor(&f);
        EXPECT_FALSE(wsim_cursor().clipped) << f.left << ", " << f.top;
        GetClipCursor(&r);
        EXPECT_EQ(r.right, 640);
        wsim_mouse_move(5, 5);
        GetCursorPos(&p);
        EXPECT_EQ(p.x, 5);
    }
    ClipCursor(&box);
    ClipCursor(nullptr);
    wsim_mouse_move(5, 5);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 5);
    GetClipCursor(nullptr); // nothing to write: nothing happens
}

} // namespace
