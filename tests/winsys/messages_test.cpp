// Messages: sending, posting, the retrieval order, filters, the quit message,
// painting and the idle handler.
#include "host.h"

namespace {

using host::Received;

class Messages : public host::Desktop {};

// Keeps only the message numbers, in the order of the log, so a test can compare a whole sequence
// without spelling out handles and parameters.
std::vector<UINT> codes(const std::vector<Received>& log) {
    std::vector<UINT> out;
    for (const Received& r : log) out.push_back(r.message);
    return out;
}

// A class whose procedure records and answers without DefWindowProc, but for
// the TRUE that WM_NCCREATE needs to go on.
LRESULT silent_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Everything is logged, the messages of creation included, which is why tests clear the log
    // once the window exists.
    host::received().push_back({hwnd, message, wParam, lParam});
    if (message == WM_NCCREATE) return TRUE;
    // The doubled wParam proves that the answer travels back to the sender: 21 gives 42. The 0 for
    // everything else also refuses WM_ERASEBKGND and leaves a WM_PAINT unvalidated, and the paint
    // tests below depend on both.
    return message == WM_USER + 7 ? static_cast<LRESULT>(wParam) * 2 : 0;
}

// The default style is visible, so such a window has a paint pending from the start. Tests that
// need an empty queue pass WS_POPUP alone.
HWND silent_window(DWORD style = WS_POPUP | WS_VISIBLE) {
    WNDCLASS wc{};
    wc.lpfnWndProc = silent_proc;
    wc.lpszClassName = "Silent";
    RegisterClass(&wc); // refused once registered on this desktop
    return CreateWindow("Silent", "", style, 0, 0, 50, 50, 0, 0, 0, nullptr);
}

TEST_F(Messages, SendCallsTheProcedureAtOnce) {
    HWND w = silent_window();
    host::clear_received();
    EXPECT_EQ(SendMessage(w, WM_USER + 7, 21, 0), 42);
    // The log is read without a pump in between, so the procedure must have run inside
    // SendMessage.
    EXPECT_EQ(host::received(), (std::vector<Received>{{w, WM_USER + 7, 21, 0}}));
    // 0x7777 names no window here: the send answers 0 instead of 42, and neither send leaves
    // anything in the queue.
    EXPECT_EQ(SendMessage(0x7777, WM_USER + 7, 21, 0), 0);
    EXPECT_EQ(wsim_counters().queued_messages, 0);
}

TEST_F(Messages, PostedBeforeInputBeforePaint) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100); // paint pending
    // The move is made before the two posts, yet the posts must be delivered first.
    wsim_mouse_move(10, 10);
    PostMessage(w, WM_USER + 1, 1, 0);
    PostMessage(w, WM_USER + 2, 2, 0);
    host::clear_received();
    // Four messages are retrieved: two posts, the move and the paint. The log below holds six,
    // because WM_SETCURSOR and WM_ERASEBKGND are sent during the handling of the others and do not
    // pass through the queue.
    EXPECT_EQ(host::pump(), 4);
    EXPECT_EQ(codes(host::received()), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_SETCURSOR,
                                                          WM_MOUSEMOVE, WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(Messages, FiltersTakeMatchingMessagesOutOfOrder) {
    HWND a = silent_window();
    HWND b = silent_window();
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    PostMessage(a, WM_USER + 3, 0, 0);
    PostMessage(b, WM_USER + 4, 0, 0);
    MSG m{};
    // The filter on b passes over the message for a at the head of the queue, which stays in its
    // place.
    ASSERT_TRUE(GetMessage(&m, b, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 2u);
    // With no window given, the range alone decides: WM_USER + 1 is older but lies outside it, so
    // WM_USER + 3 comes out.
    ASSERT_TRUE(GetMessage(&m, 0, WM_USER + 3, WM_USER + 4));
    EXPECT_EQ(m.message, WM_USER + 3u);
    // WM_USER + 4 is still queued, but for b. Window and range must both match, so a gets nothing.
    ASSERT_TRUE(PeekMessage(&m, a, WM_USER + 4, WM_USER + 9, PM_REMOVE) == FALSE);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    // Four posted and two taken leaves two; the peek with PM_NOREMOVE took nothing, and the next
    // GetMessage returns the same message again.
    EXPECT_EQ(wsim_counters().queued_messages, 2);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 4u);
    EXPECT_EQ(m.hwnd, b);
}

TEST_F(Messages, PostReportsEveryRefusal) {
    HWND w = silent_window();
    wsim_set_queue_limit(3);
    // Fills the queue exactly to its limit, so the next two posts are refused for want of room.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(PostMessage(w, WM_USER, static_cast<WPARAM>(i), 0));
    EXPECT_FALSE(PostMessage(w, WM_USER, 3, 0));
    EXPECT_FALSE(PostMessage(w, WM_USER, 4, 0));
    EXPECT_FALSE(PostMessage(0x7777, WM_USER, 5, 0));
    WsimCounters c = wsim_counters();
    EXPECT_EQ(c.queued_messages, 3);
    // Three posts were refused but only two are counted: the one to a window that does not exist
    // is not a dropped post.
    EXPECT_EQ(c.dropped_posts, 2);

    // Empties the queue, so that the refusal below can come only from the injected fault and not
    // from the limit of 3, which still holds.
    host::pump();
    // Lets one post through and then fails one: 6 arrives, 7 is refused, and 8 arrives again
    // because the fault is used up.
    wsim_fail(WSIM_FAULT_POST_MESSAGE, 1, 1);
    EXPECT_TRUE(PostMessage(w, WM_USER, 6, 0));
    EXPECT_FALSE(PostMessage(w, WM_USER, 7, 0));
    EXPECT_TRUE(PostMessage(w, WM_USER, 8, 0));
    host::clear_received();
    host::pump();
    EXPECT_EQ(host::received(w, WM_USER),
              (std::vector<Received>{{w, WM_USER, 6, 0}, {w, WM_USER, 8, 0}}));
}

TEST_F(Messages, EmptyQueueAndQuit) {
    MSG m{};
    // A value other than WM_NULL, so the check below shows that GetMessage wrote to the structure
    // even though it had nothing to deliver.
    m.message = WM_USER;
    // With an empty queue and no idle handler GetMessage returns FALSE rather than waiting for
    // ever. WM_NULL tells this case from a real WM_QUIT.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_NULL);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));

    // Hidden, so no paint can come between the post and the quit message.
    HWND w = silent_window(WS_POPUP);
    // The quit is requested before the post but is delivered after it: posted messages are drained
    // first.
    PostQuitMessage(3);
    PostMessage(w, WM_USER, 0, 0);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 0u);
    // Peeking reports the quit with TRUE and leaves it there. GetMessage then takes it, returning
    // FALSE with the exit code 3, and the last peek finds it gone.
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT + 0u);
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT + 0u);
    EXPECT_EQ(m.wParam, 3);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_FALSE(GetMessage(nullptr, 0, 0, 0));
}

TEST_F(Messages, MessagesCarryTheirTime) {
    HWND w = silent_window(WS_POPUP);
    // The clock is set by hand, so the expected times are exact: the post is made at 100, the move
    // at 150, and both are read at 200. Each message keeps the time it arrived, not the time it
    // was retrieved.
    wsim_set_time(100);
    PostMessage(w, WM_USER, 0, 0);
    wsim_advance_time(50);
    wsim_mouse_move(1, 1);
    wsim_advance_time(50);
    MSG m{};
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.time, 100u);
    EXPECT_EQ(GetMessageTime(), 100u);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_MOUSEMOVE + 0u);
    EXPECT_EQ(m.time, 150u);
    EXPECT_EQ(GetMessageTime(), 150u);
}

TEST_F(Messages, OnePaintForAnyNumberOfInvalidations) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Uses up the first paint, so that only the two invalidations below are pending.
    host::pump();
    host::clear_received();
    // Apart from each other on purpose: the update is the one rectangle around both, with left 10,
    // top 5, right 60 and bottom 20.
    RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    static PAINTSTRUCT seen;
    MSG m{};
    // The message is retrieved but not dispatched, so the window's own procedure does not paint
    // and the test can look at the PAINTSTRUCT itself.
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_PAINT + 0u);
    EXPECT_EQ(m.hwnd, w);
    BeginPaint(w, &seen);
    EXPECT_EQ(seen.rcPaint.left, 10);
    EXPECT_EQ(seen.rcPaint.top, 5);
    EXPECT_EQ(seen.rcPaint.right, 60);
    EXPECT_EQ(seen.rcPaint.bottom, 20);
    // Neither invalidation asked for an erase, so none is reported here and no WM_ERASEBKGND is in
    // the log.
    EXPECT_FALSE(seen.fErase);
    EndPaint(w, &seen);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(host::received(w, WM_ERASEBKGND).size(), 0u);
}

TEST_F(Messages, PaintLeftUnvalidatedDoesNotLoop) {
    HWND w = silent_window();
    host::clear_received();
    // silent_proc answers WM_PAINT without BeginPaint or ValidateRect. The pump must still come to
    // an end, after a single paint.
    EXPECT_EQ(host::pump(), 1);
    EXPECT_EQ(codes(host::received()), (std::vector<UINT>{WM_PAINT}));
    InvalidateRect(w, nullptr, TRUE);
    ValidateRect(w, nullptr);
    EXPECT_EQ(host::pump(), 0);
}

TEST_F(Messages, ValidateRectShrinksTheUpdate) {
    HWND w = host::recorder_window("w", WS_POPUP, 0, 0, 100, 100);
    RECT all{0, 0, 100, 100}, top_band{0, 0, 100, 40}, middle{10, 10, 20, 20};
    InvalidateRect(w, &all, FALSE);
    // The band has the full width of the window, so taking it away leaves a rectangle: rows 0 to
    // 100 less 0 to 40 are 40 to 100.
    ValidateRect(w, &top_band);
    ValidateRect(w, &middle); // a hole cannot be cut out of one rectangle
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    EXPECT_EQ(ps.rcPaint.top, 40);
    EXPECT_EQ(ps.rcPaint.bottom, 100);
}

TEST_F(Messages, HiddenWindowsWaitForTheirPaint) {
    HWND w = host::recorder_window("w", WS_POPUP, 0, 0, 100, 100);
    InvalidateRect(w, nullptr, TRUE);
    // Sends nothing while the window is hidden, but the update is kept and is painted once the
    // window is shown.
    UpdateWindow(w);
    host::pump();
    EXPECT_EQ(host::received(w, WM_PAINT).size(), 0u);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    // The whole log since creation. It ends with WM_PAINT though no pump has run since the window
    // was shown: UpdateWindow delivers it directly, and nothing is left for the pump below.
    EXPECT_EQ(
        codes(host::received(w, 0)),
        (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                           WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(host::pump(), 0);
}

TEST_F(Messages, EraseIsLeftToThePainterWhenRefused) {
    HWND w = silent_window(WS_POPUP);
    InvalidateRect(w, nullptr, TRUE);
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    // silent_proc answered 0 to WM_ERASEBKGND, so fErase stays TRUE and tells the painter that the
    // background is still its own to fill.
    EXPECT_TRUE(ps.fErase);
    // The desktop's default procedure erases with its own colour.
    InvalidateRect(GetDesktopWindow(), nullptr, TRUE);
    BeginPaint(GetDesktopWindow(), &ps);
    EndPaint(GetDesktopWindow(), &ps);
    EXPECT_FALSE(ps.fErase);
}

TEST_F(Messages, CloseDestroysByDefault) {
    HWND w = host::recorder_window("w", WS_POPUP, 0, 0, 10, 10);
    PostMessage(w, WM_CLOSE, 0, 0);
    host::pump();
    EXPECT_FALSE(IsWindow(w));
    // The desktop window answers the same message with 0 and survives it.
    EXPECT_EQ(SendMessage(GetDesktopWindow(), WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST_F(Messages, DefaultHitTestAndText) {
    HWND w = host::recorder_window("title", WS_CAPTION, 10, 10, 100, 100);
    struct Case {
        int16_t x, y;
        LRESULT code;
    };
    // The window covers 10 to 110 on both axes, in screen coordinates. Row 15 is in the caption,
    // column 10 is the outermost one and so the border, and 5,5 lies outside the window.
    const Case cases[] = {
        {50, 50, HTCLIENT}, {50, 15, HTCAPTION}, {10, 50, HTBORDER}, {5, 5, HTNOWHERE}};
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.code)
            << c.x << "," << c.y;
    char buffer[16];
    // The length returned leaves out the terminating null: 5 for "title".
    EXPECT_EQ(SendMessage(w, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "title");
}

struct Feeder {
    int calls = 0;
    int events = 0;
};

TEST_F(Messages, IdleHandlerFeedsTheLoop) {
    HWND w = host::recorder_window("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    host::pump();
    host::clear_received();
    Feeder feeder{0, 3};
    // A lambda without captures converts to the plain function pointer needed here, so its state
    // comes through the context. That points to a local, so the handler must be replaced before
    // this test returns.
    wsim_set_idle_handler(
        [](void* context) -> BOOL {
            auto* f = static_cast<Feeder*>(context);
            ++f->calls;
            if (f->events == 0) return FALSE;
            --f->events;
            // Each move goes to a new place: with 3 events x is 12, then 11, then 10.
            wsim_mouse_move(static_cast<int16_t>(10 + f->events), 10);
            return TRUE;
        },
        &feeder);
    EXPECT_EQ(host::pump(), 3);
    EXPECT_EQ(host::received(w, WM_MOUSEMOVE).size(), 3u);
    // Three calls that each add a move, and a fourth that returns FALSE and ends the pump.
    EXPECT_EQ(feeder.calls, 4);

    // One that claims more but adds nothing ends the wait.
    wsim_set_idle_handler([](void*) -> BOOL { return TRUE; }, nullptr);
    MSG m{};
    // TRUE with nothing added must not make GetMessage ask again for ever.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    wsim_set_idle_handler(nullptr, nullptr);
}

} // namespace
