// A type-6 button dragging the windows of the group list, observed as window
// positions and the end-of-drag message.
#include "fixture.h"

#include <array>
#include <sys/mman.h>
#include <unistd.h>

namespace kv {
namespace {

// The drag handle: (20, 20), 40 x 30, id 9.
constexpr int16_t kHx = 30, kHy = 30; // a point inside it

class GroupDrag : public ButtonTest {
  protected:
    void SetUp() override {
        ButtonTest::SetUp();
        const HBITMAP red = solid(40, 30, kRed);
        handle = child(6, 1, 9, red, red, 20, 20, 40, 30);
        forward_par = set_of({handle});
        a = host::recorder_window("a", WS_POPUP | WS_VISIBLE, 400, 50, 60, 40);
        b = host::recorder_window("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 200, 100, 80);
        host::pump();
        host::clear_received();
    }
    void group(std::initializer_list<HWND> windows) {
        std::array<HWND, QZ_GROUP_SIZE> list{};
        size_t i = 0;
        for (HWND w : windows) list[i++] = w;
        qz.QZBUTTONMULTIPLEWINDOW(list.data());
    }
    // Screen position of a window's top-left corner.
    static POINT at(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return {r.left, r.top};
    }
    // Moves the pointer by (dx, dy) on the screen from where it is.
    static void pointer_by(int16_t dx, int16_t dy) {
        POINT p{};
        GetCursorPos(&p);
        wsim_mouse_move(static_cast<int16_t>(p.x + dx), static_cast<int16_t>(p.y + dy));
        host::pump();
    }
    size_t ends() const { return host::received(window, QZM_GROUPMOVEEND).size(); }

    HGLOBAL handle = 0;
    HWND a = 0;
    HWND b = 0;
};

bool operator==(POINT l, POINT r) {
    return l.x == r.x && l.y == r.y;
}
POINT plus(POINT p, int16_t dx, int16_t dy) {
    return {static_cast<int16_t>(p.x + dx), static_cast<int16_t>(p.y + dy)};
}

// With the button window in the group, the group follows the pointer: a drag
// of 10 pixels moves every window 10 pixels, in one move or in several.
TEST_F(GroupDrag, WithTheButtonWindowInTheGroupEveryWindowFollowsThePointer) {
    const std::vector<std::vector<int16_t>> ways = {
        {10}, {3, 4, 3}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    for (const std::vector<int16_t>& steps : ways) {
        SCOPED_TRACE(std::to_string(steps.size()) + " moves");
        group({window, a, b});
        const POINT w0 = at(window), a0 = at(a), b0 = at(b);
        press(kHx, kHy);
        for (int16_t dx : steps) pointer_by(dx, 2 * dx);
        EXPECT_TRUE(at(window) == plus(w0, 10, 20));
        EXPECT_TRUE(at(a) == plus(a0, 10, 20));
        EXPECT_TRUE(at(b) == plus(b0, 10, 20));
        // The handle moved along, so the pointer is still over it.
        up();
        const std::vector<host::Received> end = host::received(window, QZM_GROUPMOVEEND);
        ASSERT_EQ(end.size(), 1u);
        EXPECT_EQ(end[0].wParam, 0);
        EXPECT_EQ(end[0].lParam, 0);
        pointer_by(5, 5);
        EXPECT_TRUE(at(a) == plus(a0, 10, 20)) << "the drag has ended";
        host::clear_received();
        wsim_advance_time(5000);
    }
}

// With the button window fixed, each move shifts the group by the whole
// travel since the press: 10, 20 and 30 pixels, 60 in all.
TEST_F(GroupDrag, WithTheButtonWindowFixedTheGroupRunsAhead) {
    group({a, b});
    const POINT w0 = at(window), a0 = at(a), b0 = at(b);
    press(kHx, kHy);
    int16_t total = 0;
    for (int16_t step : {10, 20, 30}) {
        const POINT before = at(a);
        move(static_cast<int16_t>(kHx + step), kHy);
        total = static_cast<int16_t>(total + step);
        EXPECT_EQ(at(a).x - before.x, step);
        EXPECT_TRUE(at(a) == plus(a0, total, 0));
        EXPECT_TRUE(at(b) == plus(b0, total, 0));
    }
    EXPECT_EQ(total, 60);
    EXPECT_TRUE(at(window) == w0);
    release(kHx, kHy);
    EXPECT_EQ(ends(), 1u);
}

TEST_F(GroupDrag, TheHandleKeepsItsPressedLookAndIsNotFollowed) {
    const HBITMAP blue = solid(40, 30, kBlue);
    ASSERT_EQ(qz.QZINITCHILD(handle, 6, 1, 9, solid(40, 30, kRed), blue, 20, 20, 40, 30, 0), 1);
    group({a});
    press(kHx, kHy);
    EXPECT_EQ(pixel(kHx, kHy), kBlue);
    move(150, 120); // off the handle
    EXPECT_EQ(forwarded.back().result, 1);
    EXPECT_EQ(pixel(kHx, kHy), kBlue);
    move(kHx, kHy);
    release(kHx, kHy);
    EXPECT_EQ(pixel(kHx, kHy), kRed);
}

// A release outside the handle does not end the drag: later moves that reach
// the button window move the group although no button is held, until the
// handle is pressed and released inside itself.
TEST_F(GroupDrag, AReleaseOutsideTheHandleLetsTheDragGoOn) {
    group({a});
    const POINT a0 = at(a);
    press(kHx, kHy);
    release(100, 100); // outside the handle: the group moved 70 and 70
    EXPECT_EQ(ends(), 0u);
    EXPECT_EQ(GetCapture(), 0);
    const POINT after = at(a);
    EXPECT_TRUE(after == plus(a0, 70, 70));
    move(110, 100); // no button held
    EXPECT_EQ(forwarded.back().result, 1);
    EXPECT_FALSE(at(a) == after) << "the group still moves";
    wsim_advance_time(5000);
    press(kHx, kHy);
    release(kHx, kHy);
    EXPECT_EQ(ends(), 1u);
    const POINT ended = at(a);
    move(120, 120);
    EXPECT_TRUE(at(a) == ended);
}

// While a drag goes on, other buttons still press, follow and notify, and
// neither their presses nor their releases end the drag.
TEST_F(GroupDrag, OtherButtonsWorkWhileADragGoesOn) {
    const HGLOBAL press_button = child(2, 1, 21, 0, 0, 100, 20, 30, 30);
    const HGLOBAL release_button = child(1, 1, 22, 0, 0, 150, 20, 30, 30);
    ASSERT_EQ(qz.QZADDCHILD(forward_par, press_button), 1);
    ASSERT_EQ(qz.QZADDCHILD(forward_par, release_button), 1);
    group({a});
    press(kHx, kHy);
    release(kHx + 50, kHy + 50); // outside the handle: the drag goes on
    wsim_advance_time(5000);
    press(110, 30);
    release(110, 30);
    wsim_advance_time(5000);
    press(160, 30);
    release(160, 30);
    EXPECT_EQ(commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{21, 8998}, {22, 9999}}));
    EXPECT_EQ(ends(), 0u);
    const POINT before = at(a);
    move(165, 30);
    EXPECT_NE(at(a).x, before.x) << "the drag still runs";
    // A new press on the handle takes the anchors afresh and its release ends it.
    wsim_advance_time(5000);
    press(kHx, kHy);
    const POINT restart = at(a);
    move(kHx + 2, kHy);
    EXPECT_EQ(at(a).x, restart.x + 2);
    release(kHx + 2, kHy);
    EXPECT_EQ(ends(), 1u);
}

TEST_F(GroupDrag, AHandleWithIdZeroNeverEndsTheDrag) {
    ASSERT_EQ(qz.QZINITCHILD(handle, 6, 1, 0, 0, 0, 20, 20, 40, 30, 0), 1);
    group({a});
    press(kHx, kHy);
    release(kHx, kHy);
    EXPECT_EQ(ends(), 0u);
    const POINT before = at(a);
    move(kHx + 5, kHy);
    EXPECT_EQ(at(a).x, before.x + 5);
}

TEST_F(GroupDrag, TheGroupEndsAtTheFirstEmptyEntry) {
    group({a, 0, b});
    const POINT a0 = at(a), b0 = at(b);
    press(kHx, kHy);
    move(kHx + 10, kHy);
    EXPECT_TRUE(at(a) == plus(a0, 10, 0));
    EXPECT_TRUE(at(b) == b0);
    release(kHx, kHy);
}

// A list whose first entry is 0 counts no window, whatever stands behind it.
TEST_F(GroupDrag, AGroupWhoseFirstEntryIsEmptyStillStartsAndEndsADrag) {
    group({0, a});
    const POINT a0 = at(a);
    press(kHx, kHy);
    move(100, 100);
    EXPECT_EQ(forwarded.back().result, 1);
    EXPECT_TRUE(at(a) == a0);
    release(kHx, kHy);
    EXPECT_EQ(ends(), 1u);
}

TEST_F(GroupDrag, AHundredWindowsAreDraggedAndNoHundredAndFirstIsRead) {
    std::array<HWND, QZ_GROUP_SIZE + 1> list{};
    for (size_t i = 0; i < list.size(); ++i) {
        list[i] = host::recorder_window("g", WS_POPUP | WS_VISIBLE, static_cast<int16_t>(i * 5),
                                        400, 4, 4);
        ASSERT_NE(list[i], 0);
    }
    qz.QZBUTTONMULTIPLEWINDOW(list.data());
    press(kHx, kHy);
    move(kHx, kHy + 7);
    for (size_t i = 0; i < QZ_GROUP_SIZE; ++i) EXPECT_EQ(at(list[i]).y, 407) << i;
    EXPECT_EQ(at(list[QZ_GROUP_SIZE]).y, 400);
    release(kHx, kHy);
}

// The second entry converts through the origin that the first shift left, so
// a window named twice runs ahead of the rest.
TEST_F(GroupDrag, AWindowNamedTwiceIsShiftedTwice) {
    group({a, b, a});
    const POINT a0 = at(a), b0 = at(b);
    press(kHx, kHy);
    move(kHx + 10, kHy);
    EXPECT_EQ(at(b).x, b0.x + 10);
    EXPECT_EQ(at(a).x, a0.x + 30);
    release(kHx, kHy);
}

TEST_F(GroupDrag, AWindowMovedByOthersKeepsThatOffsetOnTop) {
    group({window, a});
    const POINT a0 = at(a);
    press(kHx, kHy);
    pointer_by(5, 0);
    MoveWindow(a, static_cast<int16_t>(at(a).x + 20), at(a).y, 60, 40, TRUE);
    pointer_by(5, 0);
    EXPECT_EQ(at(a).x, a0.x + 10 + 20 + 20);
    up();
}

// MoveWindow is handed the screen position, with no conversion into a
// parent's client coordinates: a child window in the list jumps by its
// parent's client origin at every move.
TEST_F(GroupDrag, AChildWindowIsPlacedAtItsScreenPositionWithinItsParent) {
    const HWND kid = host::recorder_window("kid", WS_CHILD | WS_VISIBLE, 5, 6, 20, 20, a);
    POINT origin{0, 0};
    ClientToScreen(a, &origin);
    group({window, kid});
    const POINT k0 = at(kid);
    press(kHx, kHy);
    pointer_by(10, 0);
    EXPECT_TRUE(at(kid) == plus(k0, static_cast<int16_t>(origin.x + 10), origin.y));
    up();
    EXPECT_EQ(ends(), 1u);
}

TEST_F(GroupDrag, ANewListCountsFromTheNextMoveAndANullListChangesNothing) {
    group({a});
    const POINT a0 = at(a), b0 = at(b);
    press(kHx, kHy);
    move(kHx + 10, kHy);
    qz.QZBUTTONMULTIPLEWINDOW(nullptr);
    move(kHx + 20, kHy);
    EXPECT_EQ(at(a).x, a0.x + 30) << "the null list left the group as it was";
    group({b});
    move(kHx + 25, kHy);
    EXPECT_EQ(at(a).x, a0.x + 30);
    EXPECT_NE(at(b).x, b0.x);
    release(kHx, kHy);
}

TEST_F(GroupDrag, InitVariablesEndsTheDragSilentlyAndEmptiesTheList) {
    group({a});
    const POINT a0 = at(a);
    press(kHx, kHy);
    qz.QZBUTTONINITVARIABELS();
    move(kHx + 10, kHy);
    EXPECT_TRUE(at(a) == a0);
    release(kHx, kHy);
    EXPECT_EQ(ends(), 0u);
    wsim_advance_time(5000);
    press(kHx, kHy); // a new drag moves nothing until a list is given
    move(kHx + 10, kHy);
    EXPECT_TRUE(at(a) == a0);
    release(kHx, kHy);
    EXPECT_EQ(ends(), 1u);
}

TEST_F(GroupDrag, ANewDragStartsFromFreshAnchors) {
    group({a});
    const POINT a0 = at(a);
    press(kHx, kHy);
    move(kHx + 10, kHy);
    move(kHx, kHy);
    release(kHx, kHy); // the fixed window: +10, then -10 + ... back by the travel since the press
    const POINT first = at(a);
    wsim_advance_time(5000);
    press(kHx, kHy);
    move(kHx + 4, kHy);
    EXPECT_EQ(at(a).x, first.x + 4);
    release(kHx, kHy);
    (void)a0;
}

// Ending a drag, or resetting the library, clears every anchor: a window
// added to the list during the next drag starts from anchor (0, 0), so its
// first shift is its own client origin plus the point.
TEST_F(GroupDrag, EndingADragClearsEveryAnchor) {
    for (bool by_reset : {false, true}) {
        SCOPED_TRACE(by_reset ? "QZBUTTONINITVARIABELS" : "release inside the handle");
        group({a, b});
        press(kHx, kHy);
        move(kHx + 3, kHy);
        if (by_reset) {
            release(150, 120); // outside the handle: only the reset ends the drag
            qz.QZBUTTONINITVARIABELS();
        } else {
            move(kHx, kHy);
            release(kHx, kHy);
        }
        wsim_advance_time(5000);
        group({}); // a drag of no window anchors nothing
        press(kHx, kHy);
        group({b, a});
        struct Before {
            HWND w;
            POINT at, origin;
        };
        std::vector<Before> before;
        for (HWND w : {b, a}) {
            POINT origin{0, 0};
            ClientToScreen(w, &origin);
            before.push_back({w, at(w), origin});
        }
        move(kHx + 1, kHy + 2);
        for (const Before& k : before) {
            EXPECT_EQ(at(k.w).x, k.origin.x + kHx + 1 + k.at.x) << k.w;
            EXPECT_EQ(at(k.w).y, k.origin.y + kHy + 2 + k.at.y) << k.w;
        }
        release(kHx, kHy);
        qz.QZBUTTONINITVARIABELS();
        MoveWindow(a, 400, 50, 60, 40, TRUE);
        MoveWindow(b, 400, 200, 100, 80, TRUE);
        host::pump();
    }
}

TEST_F(GroupDrag, ADestroyedWindowInTheListIsPassedOver) {
    group({a, b});
    const POINT b0 = at(b);
    ASSERT_TRUE(DestroyWindow(a));
    press(kHx, kHy);
    move(kHx + 10, kHy);
    EXPECT_EQ(at(b).x, b0.x + 10);
    release(kHx, kHy);
    EXPECT_EQ(ends(), 1u);
}

// A list ends at its first 0, however short the host made it: nothing past
// that entry is read (here the page behind it is inaccessible), and no entry
// of an earlier, longer list survives behind it.
TEST_F(GroupDrag, AListEndingEarlyIsReadNoFurtherThanItsEnd) {
    group({a, b, window});
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* pages =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    HWND* list = reinterpret_cast<HWND*>(static_cast<char*>(pages) + page) - 3;
    list[0] = a;
    list[1] = 0;
    list[2] = b;
    qz.QZBUTTONMULTIPLEWINDOW(list);
    const POINT a0 = at(a), b0 = at(b), w0 = at(window);
    press(kHx, kHy);
    move(kHx + 10, kHy);
    EXPECT_TRUE(at(a) == plus(a0, 10, 0));
    EXPECT_TRUE(at(b) == b0) << "behind the end of the list";
    EXPECT_TRUE(at(window) == w0) << "an entry of the earlier list";
    release(kHx, kHy);
    EXPECT_EQ(ends(), 1u);
    munmap(pages, 2 * page);
}

} // namespace
} // namespace kv
