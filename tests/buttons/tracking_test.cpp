// Presses, moves and releases injected through the message loop into a button
// window that forwards them, as a host does; observed as the host sees them.
#include "fixture.h"

namespace kv {
namespace {

// The button under test: (20, 20), 40 x 30, red released, blue pressed.
constexpr int16_t kX = 20, kY = 20, kW = 40, kH = 30;
// The button covers x 20 to 60 and y 20 to 50, so (30, 30) and (50, 40) are inside it while (100,
// 100) and (150, 120) are not. With two points on each side a step can move without crossing the
// border, which shows that only a crossing repaints.
constexpr POINT kIn{30, 30};
constexpr POINT kIn2{50, 40};
constexpr POINT kOut{100, 100};
constexpr POINT kOut2{150, 120};

class Tracking : public ButtonTest {
  protected:
    // Makes a one-button set, paints it and leaves it in forward_par, the set the window's
    // messages are forwarded with. The two bitmaps are created on the first call and reused, so a
    // test can call this once per table row.
    HGLOBAL button(WORD type, WORD enable, WORD id) {
        if (!bm_up) {
            bm_up = solid(kW, kH, kRed);
            bm_down = solid(kW, kH, kBlue);
        }
        const HGLOBAL c = child(type, enable, id, bm_up, bm_down, kX, kY, kW, kH);
        forward_par = set_of({c});
        qz.QZBROWSEBUTTONS(window, forward_par);
        // Drops what was recorded during the set-up, so that forwarded[0] is the answer to the
        // caller's first injected message.
        forwarded.clear();
        return c;
    }
    uint32_t look() const { return pixel(kX + kW / 2, kY + kH / 2); }
    HBITMAP bm_up = 0;
    HBITMAP bm_down = 0;
};

// One step of injected input.  Each becomes one forwarded message.
struct Step {
    // Only Move uses the point. The other kinds happen wherever the last move left the pointer,
    // which is why each row of the table starts with a move.
    enum Kind { Move, Down, Dbl, Up } kind;
    POINT at{};
};
Step M(POINT p) {
    return {Step::Move, p};
}
const Step D{Step::Down};
const Step B{Step::Dbl}; // a second press within the double-click time
const Step U{Step::Up};

// Gives the message a step must arrive as. Dbl is injected as an ordinary press, so expecting
// WM_LBUTTONDBLCLK here also checks that the message loop turned it into a double click.
UINT message_of(Step::Kind k) {
    switch (k) {
    case Step::Move:
        return WM_MOUSEMOVE;
    case Step::Down:
        return WM_LBUTTONDOWN;
    case Step::Dbl:
        return WM_LBUTTONDBLCLK;
    case Step::Up:
        return WM_LBUTTONUP;
    }
    return 0;
}

// One scripted gesture and its outcome. steps and results run in parallel, one answer per step. A
// command is the pair of button id and code; in the rows the code is 9000 minus the type when
// posted on the press (type 2 gives 8998) and 10000 minus the type when posted on the release
// (type 4 gives 9996).
struct Transition {
    const char* name;
    WORD type, enable, id;
    std::vector<Step> steps;
    std::vector<int16_t> results; // what each forwarded message answered
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    uint32_t look; // the button's pixels afterwards
    bool captured; // the window holds the capture afterwards
};

const std::vector<Transition>& transitions() {
    // In the rows a move answers 1 only while a pressed button is being followed, and a press or
    // release answers 1 even when it hits nothing. So "press outside, cross, release on it" gives
    // 0, 1, 0, 1: the press takes the capture but picks no button, and crossing the button later
    // does not pick one either.
    static const std::vector<Transition> table = {
        {"press inside", 1, 1, 7, {M(kIn), D}, {0, 1}, {}, kBlue, true},
        {"press and release inside", 1, 1, 7, {M(kIn), D, U}, {0, 1, 1}, {{7, 9999}}, kRed, false},
        {"leave", 1, 1, 7, {M(kIn), D, M(kOut)}, {0, 1, 1}, {}, kRed, true},
        {"leave and come back",
         1,
         1,
         7,
         {M(kIn), D, M(kOut), M(kOut2), M(kIn)},
         {0, 1, 1, 1, 1},
         {},
         kBlue,
         true},
        // The inversion would undo itself if a move inside painted twice.
        {"come back and stay inside",
         4,
         1,
         7,
         {M(kIn), D, M(kOut), M(kIn), M(kIn2)},
         {0, 1, 1, 1, 1},
         {},
         kCyan,
         true},
        {"stay inside",
         3,
         1,
         7,
         {M(kIn), D, M(kIn2), M(kIn)},
         {0, 1, 1, 1},
         {{7, 8997}},
         kCyan,
         true},
        {"release outside", 1, 1, 7, {M(kIn), D, M(kOut), U}, {0, 1, 1, 1}, {}, kRed, false},
        // The release cleared the shown-released flag, so leaving again repaints.
        {"press again after a release outside",
         1,
         1,
         7,
         {M(kIn), D, M(kOut), U, M(kIn), D, M(kOut)},
         {0, 1, 1, 1, 0, 1, 1},
         {},
         kRed,
         true},
        {"release after coming back",
         1,
         1,
         7,
         {M(kIn), D, M(kOut), M(kIn), U},
         {0, 1, 1, 1, 1},
         {{7, 9999}},
         kRed,
         false},
        {"press outside, cross, release on it",
         1,
         1,
         7,
         {M(kOut), D, M(kIn), U},
         {0, 1, 0, 1},
         {},
         kRed,
         false},
        {"press outside holds the capture", 1, 1, 7, {M(kOut), D}, {0, 1}, {}, kRed, true},
        {"type 2 fires on press", 2, 1, 7, {M(kIn), D}, {0, 1}, {{7, 8998}}, kBlue, true},
        {"type 2 release", 2, 1, 7, {M(kIn), D, U}, {0, 1, 1}, {{7, 8998}}, kRed, false},
        {"type 3 fires on press", 3, 1, 7, {M(kIn), D}, {0, 1}, {{7, 8997}}, kCyan, true},
        {"type 4 fires on release", 4, 1, 7, {M(kIn), D, U}, {0, 1, 1}, {{7, 9996}}, kRed, false},
        {"type 4 pressed", 4, 1, 7, {M(kIn), D}, {0, 1}, {}, kCyan, true},
        {"type 5 fires on press", 5, 1, 7, {M(kIn), D, U}, {0, 1, 1}, {{7, 8995}}, kRed, false},
        {"type 1 id 0 posts nothing", 1, 1, 0, {M(kIn), D, U}, {0, 1, 1}, {}, kRed, false},
        {"type 4 id 0 posts nothing", 4, 1, 0, {M(kIn), D, U}, {0, 1, 1}, {}, kRed, false},
        {"type 2 id 0 posts id 0", 2, 1, 0, {M(kIn), D, U}, {0, 1, 1}, {{0, 8998}}, kRed, false},
        {"type 5 id 0 posts id 0", 5, 1, 0, {M(kIn), D}, {0, 1}, {{0, 8995}}, kCyan, true},
        {"enable 0 is not hit", 1, 0, 7, {M(kIn), D, M(kOut), U}, {0, 1, 0, 1}, {}, kRed, false},
        {"enable 2 is not hit", 2, 2, 7, {M(kIn), D}, {0, 1}, {}, kRed, true},
        {"type 7 posts nothing", 7, 1, 7, {M(kIn), D}, {0, 1}, {}, kBlue, true},
        {"type 7 released", 7, 1, 7, {M(kIn), D, U}, {0, 1, 1}, {}, kRed, false},
        {"double click on type 2",
         2,
         1,
         7,
         {M(kIn), D, U, B, U},
         {0, 1, 1, 1, 1},
         {{7, 8998}, {7, 8998}},
         kRed,
         false},
        {"double click on type 1",
         1,
         1,
         7,
         {M(kIn), D, U, B, U},
         {0, 1, 1, 1, 1},
         {{7, 9999}, {7, 9999}},
         kRed,
         false},
        {"release with nothing pressed", 1, 1, 7, {M(kIn), U}, {0, 1}, {}, kRed, false},
    };
    return table;
}

TEST_F(Tracking, PressMoveAndReleaseTransitions) {
    for (const Transition& t : transitions()) {
        SCOPED_TRACE(t.name);
        // The rows share one window and one tracking state, so the state and the capture are reset
        // before each. Otherwise a button left held by one row would be followed in the next.
        qz.QZBUTTONINITVARIABELS();
        ReleaseCapture();
        button(t.type, t.enable, t.id);
        // Forgets the notifications of earlier rows, because the row's commands are compared as an
        // exact list.
        host::clear_received();
        std::vector<Forwarded> want;
        for (size_t i = 0; i < t.steps.size(); ++i) {
            const Step& s = t.steps[i];
            switch (s.kind) {
            case Step::Move:
                move(s.at.x, s.at.y);
                break;
            case Step::Down:
                wsim_advance_time(5000); // never a double click
                down();
                break;
            case Step::Dbl:
                // Ten milliseconds after the previous press is still within the double-click time,
                // so this press arrives as WM_LBUTTONDBLCLK.
                wsim_advance_time(10);
                down();
                break;
            case Step::Up:
                up();
                break;
            }
            // at() throws if a row has fewer results than steps, instead of reading past the end.
            want.push_back({message_of(s.kind), t.results.at(i)});
        }
        // Must stop the test on a mismatch, since the loop below indexes forwarded by the size of
        // want.
        ASSERT_EQ(forwarded.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(forwarded[i].message, want[i].message) << "message " << i;
            EXPECT_EQ(forwarded[i].result, want[i].result) << "message " << i;
        }
        EXPECT_EQ(commands(), t.commands);
        EXPECT_EQ(look(), t.look);
        EXPECT_EQ(GetCapture(), t.captured ? window : 0);
        // Rows that end with the button held are released here, after the checks. Whatever this
        // release posts is cleared at the start of the next row.
        if (GetCapture()) up();
    }
}

// Strictly inside: the edge row and column on every side are outside.  A
// press takes the capture and answers 1 whether or not it hits.
TEST_F(Tracking, TheInsideTestAtTheFourEdges) {
    struct Edge {
        const char* name;
        POINT at;
        bool hit;
    };
    // The inside columns are 21 to 59 and the inside rows 21 to 49: x = 20 and x = 60 miss, x = 21
    // and x = 59 hit. Each edge is tried with the other coordinate well inside, so that one
    // comparison decides the result.
    const Edge edges[] = {
        {"left edge", {kX, 35}, false},
        {"just right of it", {kX + 1, 35}, true},
        {"right edge", {kX + kW, 35}, false},
        {"just left of it", {kX + kW - 1, 35}, true},
        {"top edge", {40, kY}, false},
        {"just below it", {40, kY + 1}, true},
        {"bottom edge", {40, kY + kH}, false},
        {"just above it", {40, kY + kH - 1}, true},
        {"top-left corner inside", {kX + 1, kY + 1}, true},
        {"bottom-right corner inside", {kX + kW - 1, kY + kH - 1}, true},
    };
    // Type 2 posts on the press, so a hit can be seen at once in both the command and the look,
    // with no release needed.
    button(2, 1, 3);
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        host::clear_received();
        forwarded.clear();
        press(static_cast<int16_t>(e.at.x), static_cast<int16_t>(e.at.y));
        ASSERT_FALSE(forwarded.empty());
        EXPECT_EQ(forwarded.back().result, 1);
        EXPECT_EQ(GetCapture(), window);
        EXPECT_EQ(commands().size(), e.hit ? 1u : 0u);
        EXPECT_EQ(look(), e.hit ? kBlue : kRed);
        up();
        qz.QZBROWSEBUTTONS(window, forward_par);
        // Moves past the double-click time, so that the next point gets a plain press.
        wsim_advance_time(5000);
    }
}

// Coordinates a host can pass but the pointer cannot reach: signed values and
// far edges that wrap in 16-bit arithmetic.
TEST_F(Tracking, TheInsideTestIsSignedAndWraps) {
    // The button's rectangle and the pressed point, in the 16-bit range that a message can carry.
    struct Case {
        const char* name;
        int16_t x, y, width, height;
        int16_t px, py;
        bool hit;
    };
    // The far edge is origin plus size in 16 bits. 32760 + 10 wraps to -32766, so no x is both
    // right of 32760 and left of the edge, while 32750 + 17 is exactly 32767 and 32765 still hits.
    // Width 1 needs 10 < x < 11, which no whole number meets; width 2 leaves x = 11. Width -5 puts
    // the far edge at 5, left of the origin.
    const Case cases[] = {
        {"negative origin", -10, -10, 20, 20, -5, -5, true},
        {"negative point left of it", -10, -10, 20, 20, -11, 0, false},
        {"far edge wraps", 32760, 0, 10, 10, 32765, 5, false},
        {"far edge just fits", 32750, 0, 17, 10, 32765, 5, true},
        {"height wraps", 0, 32760, 10, 10, 5, 32765, false},
        {"width 1 has no inside", 10, 10, 1, 10, 10, 15, false},
        {"width 1, next column", 10, 10, 1, 10, 11, 15, false},
        {"width 2 has one column", 10, 10, 2, 10, 11, 15, true},
        {"negative width", 10, 10, -5, 10, 8, 15, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        host::clear_received();
        // The buttons have no bitmaps, so the notification of type 2 is the only sign of a hit.
        const HGLOBAL par = set_of({child(2, 1, 4, 0, 0, k.x, k.y, k.width, k.height)});
        // MAKELPARAM keeps the low 16 bits of each coordinate, so -5 travels as 0xFFFB and hits
        // only if it is read back as signed.
        const LPARAM at = MAKELPARAM(k.px, k.py);
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON, at, par), 1);
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONUP, 0, at, par), 1);
        // The notification is posted, not sent, so the queue has to be emptied before commands()
        // can show it.
        host::pump();
        EXPECT_EQ(commands().size(), k.hit ? 1u : 0u);
    }
}

TEST_F(Tracking, TheFirstEnabledButtonInChainOrderIsHit) {
    const HBITMAP red = solid(40, 30, kRed);
    // Three buttons share one rectangle, so only their order and enable flag can decide. Id 1
    // comes first but is disabled, so id 2 wins and id 3 is not notified.
    forward_par = set_of({
        child(2, 0, 1, red, red, kX, kY, kW, kH), // disabled, under the point
        child(2, 1, 2, red, red, kX, kY, kW, kH),
        child(2, 1, 3, red, red, kX, kY, kW, kH),
    });
    press(kIn.x, kIn.y);
    EXPECT_EQ(commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{2, 8998}}));
}

TEST_F(Tracking, OtherMessagesAnswerZeroAndChangeNothing) {
    button(1, 1, 7);
    press(kIn.x, kIn.y);
    // The button is held and the messages carry a point outside it. If one of them were taken for
    // a move, the look would turn red; if one were taken for a release, the final command would be
    // lost.
    for (UINT m : {UINT{WM_RBUTTONUP}, UINT{WM_RBUTTONDOWN}, UINT{WM_PAINT}, UINT{WM_COMMAND},
                   UINT{WM_NCMOUSEMOVE}})
        EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, m, 0, MAKELPARAM(kOut.x, kOut.y), forward_par),
                  0)
            << m;
    EXPECT_EQ(look(), kBlue);
    release(kIn.x, kIn.y);
    EXPECT_EQ(commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{7, 9999}}));
}

TEST_F(Tracking, AMoveIsFollowedWhateverItsWParamSays) {
    button(1, 1, 7);
    press(kIn.x, kIn.y);
    // A wParam of 0 says that no mouse button is down, yet the move is followed: the handler goes
    // by its own record of the press, not by MK_LBUTTON.
    EXPECT_EQ(
        qz.QZBUTTONMANAGEMESSAGE(window, WM_MOUSEMOVE, 0, MAKELPARAM(kOut.x, kOut.y), forward_par),
        1);
    EXPECT_EQ(look(), kRed);
}

TEST_F(Tracking, EveryReleaseResetsAndReleasesTheCapture) {
    const HWND other = host::recorder_window("other", WS_POPUP | WS_VISIBLE, 400, 300, 50, 50);
    SetCapture(other);
    // Nothing is pressed, the set handle is 0 and the capture belongs to another window. The
    // release still answers 1 and drops the capture, so that part depends on neither a set nor a
    // followed button.
    EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONUP, 0, 0, 0), 1);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Tracking, ADisabledHeldButtonIsStillFollowedAndFires) {
    button(1, 1, 7);
    press(kIn.x, kIn.y);
    // The enable flag matters when a press looks for a button, not afterwards. Disabling id 7
    // while it is held changes neither its repainting on moves nor its command on release.
    qz.QZSETCHILDENABLEDISABLE(forward_par, 7, 0);
    move(kOut.x, kOut.y);
    EXPECT_EQ(look(), kRed);
    move(kIn.x, kIn.y);
    EXPECT_EQ(look(), kBlue);
    up();
    EXPECT_EQ(commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{7, 9999}}));
}

// A second press with no release in between keeps the shown-released flag:
// the newly hit button, painted pressed, counts as shown released.
TEST_F(Tracking, ASecondPressKeepsTheShownReleasedFlag) {
    const HBITMAP red = solid(20, 20, kRed);
    const HBITMAP blue = solid(20, 20, kBlue);
    // The two buttons span x 10 to 30 and x 60 to 80, so (15, 15) is in the first, (65, 15) in the
    // second and (100, 100) in neither.
    forward_par = set_of(
        {child(1, 1, 1, red, blue, 10, 10, 20, 20), child(1, 1, 2, red, blue, 60, 10, 20, 20)});
    qz.QZBROWSEBUTTONS(window, forward_par);
    press(15, 15);
    move(100, 100); // the first button shows released
    ASSERT_EQ(pixel(15, 15), kRed);
    EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(65, 15),
                                       forward_par),
              1);
    EXPECT_EQ(pixel(65, 15), kBlue);
    EXPECT_EQ(pixel(15, 15), kRed) << "the earlier button is not repainted";
    // The pointer leaves the second button, but the flag set when it left the first still says the
    // released look is showing, so nothing is painted.
    move(100, 100);
    EXPECT_EQ(pixel(65, 15), kBlue) << "counted as shown released: no released look";
    up();
    EXPECT_EQ(commands(), (std::vector<std::pair<WPARAM, LPARAM>>{}));
}

// A press that hits nothing while a button is held keeps the held id, so a
// repaint still leaves that button out until the release.
TEST_F(Tracking, APressThatHitsNothingKeepsTheHeldId) {
    button(1, 1, 7);
    press(kIn.x, kIn.y);
    // The held id and the followed button are separate state. This missed press clears the second
    // and keeps the first, which the two checks on the look tell apart.
    EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON,
                                       MAKELPARAM(kOut.x, kOut.y), forward_par),
              1);
    qz.QZBROWSEBUTTONS(window, forward_par);
    EXPECT_EQ(look(), kBlue) << "still left out of the repaint";
    release(kIn.x, kIn.y);
    EXPECT_EQ(look(), kBlue) << "no button followed: the release paints nothing";
    EXPECT_TRUE(commands().empty());
    // The release has cleared the held id, so this repaint includes the button again and shows it
    // red.
    qz.QZBROWSEBUTTONS(window, forward_par);
    EXPECT_EQ(look(), kRed);
}

TEST_F(Tracking, APressedRecordDeletedBeforeItsRelease) {
    const HGLOBAL c = button(1, 1, 7);
    press(kIn.x, kIn.y);
    // Both calls are asserted because the checks below mean something only if the record is really
    // gone while the press is still being tracked.
    ASSERT_EQ(qz.QZINITPAR(forward_par, 0, 0, 0, 0), 1);
    ASSERT_EQ(qz.QZDELETECHILD(c), 1);
    forwarded.clear();
    move(kOut.x, kOut.y);
    release(kIn.x, kIn.y);
    // The three messages are the move out, the move that release() makes to its point, and the
    // button going up.
    ASSERT_EQ(forwarded.size(), 3u);
    for (const Forwarded& f : forwarded) EXPECT_EQ(f.result, 1) << f.message;
    EXPECT_EQ(look(), kBlue) << "nothing painted";
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Tracking, APressOnASetThatCannotBeLockedHitsNothing) {
    button(2, 1, 7);
    // forward_par keeps the handle of the deleted set, so the press is forwarded with a set that
    // cannot be locked. The capture and the answer 1 do not depend on finding a button.
    ASSERT_EQ(qz.QZDELETEPAR(forward_par), 1);
    press(kIn.x, kIn.y);
    EXPECT_EQ(forwarded.back().result, 1);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(look(), kRed);
    up();
}

TEST_F(Tracking, ALockFailingDuringAPressOrAMove) {
    const HGLOBAL first = button(2, 1, 7);
    (void)first;
    // The last two arguments are how many calls to let through and how many to fail after them.
    wsim_fail(WSIM_FAULT_GLOBAL_LOCK, 1, 1); // the set locks, its first button does not
    press(kIn.x, kIn.y);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(look(), kRed);
    up();
    wsim_advance_time(5000);
    // The fault was used up by the first press, so the same press now hits.
    press(kIn.x, kIn.y);
    EXPECT_EQ(look(), kBlue);
    wsim_fail(WSIM_FAULT_GLOBAL_LOCK, 0, 1); // the held button cannot be locked on a move
    move(kOut.x, kOut.y);
    EXPECT_EQ(forwarded.back().result, 1);
    EXPECT_EQ(look(), kBlue);
    // Also outside the button. The failed move did not mark the released look as shown, so this
    // move paints it; had the flag been set, the button would have stayed blue.
    move(kOut2.x, kOut2.y);
    EXPECT_EQ(look(), kRed) << "the flag was left as it was";
    up();
}

TEST_F(Tracking, ALostNotificationChangesNothingElse) {
    button(2, 1, 7);
    // Type 2 posts on the press, so the failure falls in the middle of press handling. The pressed
    // look, the later repaint and the end of the capture must not depend on the post succeeding.
    wsim_fail(WSIM_FAULT_POST_MESSAGE, 0, 1);
    press(kIn.x, kIn.y);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(look(), kBlue);
    release(kIn.x, kIn.y);
    EXPECT_EQ(look(), kRed);
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(Tracking, TheCaptureBringsMovesFromBeyondTheWindow) {
    button(1, 1, 7);
    press(kIn.x, kIn.y);
    wsim_mouse_move(600, 450); // far outside the button window
    host::pump();
    EXPECT_EQ(forwarded.back().message, UINT{WM_MOUSEMOVE});
    EXPECT_EQ(look(), kRed);
    // The release also arrives through the capture. It is outside the button, so a type 1 button
    // posts nothing.
    wsim_mouse_button_at(WSIM_LEFT, FALSE, 600, 450);
    host::pump();
    EXPECT_TRUE(commands().empty());
}

} // namespace
} // namespace kv
