// The message box as a user meets it: its buttons found on the screen by their
// face, pressed with the mouse or chosen with Tab, Enter and Escape from
// inside the box's own loop (the idle handler stands in for the user), its
// owner disabled meanwhile and painting on, and the answers.
#include "host.h"

#include <winsys/classic.h>

#include <deque>
#include <functional>
#include <string>

namespace {

constexpr uint32_t kFace = 0xC0C0C0; // a button's face

// The user: one step each time the box's loop finds nothing to do.
std::deque<std::function<void()>> steps;
BOOL next_step(void*) {
    if (steps.empty()) return FALSE;
    auto step = steps.front();
    steps.pop_front();
    step();
    return TRUE;
}

class MessageBoxes : public host::Desktop {
  protected:
    void SetUp() override {
        host::Desktop::SetUp();
        steps.clear();
        wsim_set_idle_handler(next_step, nullptr);
    }
    void TearDown() override { wsim_set_idle_handler(nullptr, nullptr); }
};

struct Face {
    int16_t x, y; // the centre, on the screen
};

// Runs of a button's face at least 40 pixels long along one row of the screen.
std::vector<Face> runs(const RECT& r, int y) {
    std::vector<Face> found;
    int start = -1;
    for (int x = r.left; x <= r.right; ++x) {
        const bool face = x < r.right && wsim_screen_pixel(int16_t(x), int16_t(y)) == kFace;
        if (face && start < 0) start = x;
        if (!face && start >= 0) {
            if (x - start >= 40) found.push_back(Face{int16_t((start + x) / 2), int16_t(y)});
            start = -1;
        }
    }
    return found;
}

// The buttons of the box, left to right: the row just above their bottom
// edges, where neither their labels nor the default's second frame line cut
// their faces, found from the bottom of the box upwards.
std::vector<Face> buttons_of(HWND box) {
    RECT r;
    GetWindowRect(box, &r);
    for (int y = r.bottom - 1; y > r.top + 4; --y) {
        if (runs(r, y).empty()) continue;
        std::vector<Face> best;
        for (int up = 0; up < 4; ++up)
            if (std::vector<Face> row = runs(r, y - up); row.size() > best.size()) best = row;
        for (Face& f : best) f.y = int16_t(y - 10); // the middle of 24 rows
        return best;
    }
    return {};
}

void click(Face f) {
    wsim_mouse_button_at(WSIM_LEFT, TRUE, f.x, f.y);
    wsim_mouse_button(WSIM_LEFT, FALSE);
}

void key(int16_t vk) {
    wsim_key(vk, TRUE);
    wsim_key(vk, FALSE);
}

HWND owner_window() {
    HWND w = host::recorder_window("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300);
    host::pump();
    return w;
}

// Each set of buttons, each button clicked: it answers its own id.
TEST_F(MessageBoxes, EachButtonOfEachSetAnswersItsId) {
    struct Set {
        UINT type;
        std::vector<int16_t> answers; // left to right
    };
    const Set sets[] = {{MB_OK, {IDOK}},
                        {MB_OKCANCEL, {IDOK, IDCANCEL}},
                        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
                        {MB_YESNO, {IDYES, IDNO}},
                        {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
                        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}}};
    HWND owner = owner_window();
    for (const Set& s : sets)
        for (size_t i = 0; i < s.answers.size(); ++i) {
            SCOPED_TRACE(std::to_string(s.type) + " button " + std::to_string(i));
            size_t seen = 0;
            steps.push_back([&] {
                const HWND box = GetActiveWindow();
                EXPECT_NE(box, owner);
                EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner is disabled meanwhile";
                const std::vector<Face> faces = buttons_of(box);
                seen = faces.size();
                if (faces.size() > i) click(faces[i]);
            });
            EXPECT_EQ(MessageBox(owner, "Go on?", "Question", s.type), s.answers[i]);
            EXPECT_EQ(seen, s.answers.size());
            EXPECT_TRUE(IsWindowEnabled(owner));
            EXPECT_EQ(GetActiveWindow(), owner) << "the activation goes back";
        }
    EXPECT_EQ(wsim_counters().windows, 2) << "every box is gone";
}

// A press that leaves its button before the release answers nothing; the box
// stays until a real click.
TEST_F(MessageBoxes, AReleaseOffTheButtonAnswersNothing) {
    steps.push_back([] {
        const Face ok = buttons_of(GetActiveWindow())[0];
        wsim_mouse_button_at(WSIM_LEFT, TRUE, ok.x, ok.y);
        wsim_mouse_button_at(WSIM_LEFT, FALSE, int16_t(ok.x + 200), ok.y);
    });
    steps.push_back([] { click(buttons_of(GetActiveWindow())[1]); });
    EXPECT_EQ(MessageBox(0, "Save the changes?", "Editor", MB_OKCANCEL), IDCANCEL);
}

// The keys from the default button: Enter chooses the focused button, Tab and
// Shift+Tab move the focus round, Escape is Cancel where there is one.
TEST_F(MessageBoxes, TheKeysChooseFromTheDefaultButton) {
    struct Case {
        UINT type;
        std::vector<int16_t> keys;
        int16_t answer;
    };
    const int16_t shift_tab = -1; // Shift held around a Tab
    const Case cases[] = {
        {MB_YESNOCANCEL, {VK_RETURN}, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
        {MB_YESNOCANCEL, {VK_TAB, VK_RETURN}, IDNO},
        {MB_YESNOCANCEL, {VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, IDYES},
        {MB_YESNOCANCEL, {shift_tab, VK_RETURN}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {VK_SPACE}, IDRETRY},
        {MB_OKCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDOK}, // no third: the first
        {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_RETRYCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_ESCAPE}, IDCANCEL},
        {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES}, // no Cancel: Escape does nothing
        {MB_ABORTRETRYIGNORE, {VK_ESCAPE, VK_RIGHT, VK_RETURN}, IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + ", " + std::to_string(c.keys.size()) + " keys");
        for (int16_t k : c.keys)
            steps.push_back([k] {
                if (k == shift_tab) {
                    wsim_key(VK_SHIFT, TRUE);
                    key(VK_TAB);
                    wsim_key(VK_SHIFT, FALSE);
                } else {
                    key(k);
                }
            });
        EXPECT_EQ(MessageBox(0, "Choose", "Keys", c.type), c.answer);
        steps.clear();
    }
}

// The owner goes on painting behind its box, and input to it is refused with
// a beep; the caption is "Error" when none is given.
TEST_F(MessageBoxes, TheOwnerPaintsOnAndRefusesInput) {
    HWND owner = owner_window();
    std::string caption;
    int beeps = 0;
    steps.push_back([&] {
        host::clear_received();
        InvalidateRect(owner, nullptr, TRUE);
        char text[32] = "";
        GetWindowText(GetActiveWindow(), text, sizeof text);
        caption = text;
        beeps = wsim_counters().beeps;
        wsim_mouse_button_at(WSIM_LEFT, TRUE, 40, 250); // the owner's client area, clear of the box
        wsim_mouse_button(WSIM_LEFT, FALSE);
    });
    steps.push_back([&] {
        EXPECT_EQ(host::received(owner, WM_PAINT).size(), 1u);
        EXPECT_EQ(host::received(owner, WM_LBUTTONDOWN).size(), 0u);
        EXPECT_EQ(wsim_counters().beeps, beeps + 1);
        key(VK_RETURN);
    });
    EXPECT_EQ(MessageBox(owner, "The file is gone.", nullptr, MB_OK | MB_ICONHAND), IDOK);
    EXPECT_EQ(caption, "Error");
}

// The icon of each kind is drawn, in its colour, at the box's left.
TEST_F(MessageBoxes, EachKindShowsItsIcon) {
    struct Kind {
        UINT type;
        uint32_t colour; // found in the box
    };
    const Kind kinds[] = {{MB_ICONHAND, 0xC00000},
                          {MB_ICONQUESTION, 0x2050C0},
                          {MB_ICONEXCLAMATION, 0xF0D000},
                          {MB_ICONASTERISK, 0x0070D0}};
    auto count = [](uint32_t colour) {
        RECT r;
        GetWindowRect(GetActiveWindow(), &r);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += wsim_screen_pixel(int16_t(x), int16_t(y)) == colour;
        return n;
    };
    for (const Kind& k : kinds) {
        int found = 0, others = 0;
        steps.push_back([&] {
            found = count(k.colour);
            for (const Kind& other : kinds)
                if (other.colour != k.colour) others += count(other.colour);
            key(VK_RETURN);
        });
        EXPECT_EQ(MessageBox(0, "Look", "Icon", MB_OK | k.type), IDOK);
        EXPECT_GT(found, 100) << std::hex << k.colour;
        EXPECT_EQ(others, 0) << std::hex << k.colour;
    }
    int none = 0;
    steps.push_back([&] {
        for (const Kind& k : kinds) none += count(k.colour);
        key(VK_RETURN);
    });
    EXPECT_EQ(MessageBox(0, "Plain", "No icon", MB_OK), IDOK);
    EXPECT_EQ(none, 0);
}

// A long text wraps: the box stays within five eighths of the screen and grows
// down, a line of the font for each line of text.
TEST_F(MessageBoxes, ALongTextWrapsIntoLines) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "wrapping ";
    RECT one{}, many{};
    steps.push_back([&] {
        GetWindowRect(GetActiveWindow(), &one);
        key(VK_RETURN);
    });
    MessageBox(0, "One line", "Short", MB_OK);
    steps.push_back([&] {
        GetWindowRect(GetActiveWindow(), &many);
        key(VK_RETURN);
    });
    MessageBox(0, words.c_str(), "Long", MB_OK);
    EXPECT_LE(many.right - many.left, 640 * 5 / 8 + 64);
    const int lines = (many.bottom - many.top - (one.bottom - one.top)) / 16 + 1;
    EXPECT_GE(lines, 6) << "360 characters in lines of at most 50";
    // Line ends in the text are kept.
    RECT three{};
    steps.push_back([&] {
        GetWindowRect(GetActiveWindow(), &three);
        key(VK_RETURN);
    });
    MessageBox(0, "one\ntwo\nthree", "Lines", MB_OK);
    EXPECT_EQ((three.bottom - three.top) - (one.bottom - one.top), 2 * 16);
}

TEST_F(MessageBoxes, BadInputAnswersZeroOrStillWorks) {
    HWND owner = owner_window();
    const int windows = wsim_counters().windows;
    HWND gone = host::recorder_window("gone", WS_POPUP, 0, 0, 10, 10);
    DestroyWindow(gone);
    EXPECT_EQ(MessageBox(gone, "x", "y", MB_OK), 0) << "a destroyed owner";
    EXPECT_EQ(MessageBox(owner, "x", "y", 0x0F), 0) << "no such set of buttons";
    EXPECT_EQ(wsim_counters().windows, windows) << "no box was made";
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Headless with nothing left to do, the box cannot wait: 0, and it is gone.
    EXPECT_EQ(MessageBox(owner, "Nobody answers", "Alone", MB_OKCANCEL), 0);
    EXPECT_EQ(wsim_counters().windows, windows);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // A null text is an empty one.
    steps.push_back([] { key(VK_RETURN); });
    EXPECT_EQ(MessageBox(owner, nullptr, "Empty", MB_OK), IDOK);
    // MB_SYSTEMMODAL and MB_TASKMODAL hold as MB_APPLMODAL: only the owner waits.
    HWND other = host::recorder_window("other", WS_POPUP | WS_VISIBLE, 500, 400, 50, 50);
    bool other_enabled = false;
    steps.push_back([&] {
        other_enabled = IsWindowEnabled(other) && !IsWindowEnabled(owner);
        key(VK_ESCAPE);
    });
    EXPECT_EQ(MessageBox(owner, "All stop", "System", MB_OKCANCEL | MB_SYSTEMMODAL), IDCANCEL);
    EXPECT_TRUE(other_enabled);
    // WM_QUIT ends the box with 0 and is posted again for the program's own loop.
    steps.push_back([] { PostQuitMessage(3); });
    EXPECT_EQ(MessageBox(owner, "Quitting", "Quit", MB_OK), 0);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3);
    // The owner destroyed under its box takes the box with it: 0.
    steps.push_back([&] { DestroyWindow(owner); });
    EXPECT_EQ(MessageBox(owner, "Closing", "Gone", MB_OK), 0);
    EXPECT_FALSE(IsWindow(owner));
}

// A box opened from inside a box (a window procedure the outer box's loop
// dispatches to): the inner one has the outer as its owner, answers first and
// gives the outer its input back.
int16_t inner_answer = 0;
bool outer_was_disabled = false;
LRESULT opener_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_USER) return DefWindowProc(hwnd, message, wParam, lParam);
    const HWND outer = GetActiveWindow();
    steps.push_front([outer] {
        outer_was_disabled = !IsWindowEnabled(outer);
        key(VK_TAB);
        key(VK_RETURN);
    });
    inner_answer = MessageBox(outer, "Really?", "Inner", MB_YESNO);
    EXPECT_EQ(GetActiveWindow(), outer);
    EXPECT_TRUE(IsWindowEnabled(outer));
    return 0;
}

TEST_F(MessageBoxes, ABoxInsideABox) {
    HWND owner = owner_window();
    HWND opener = host::window_with_proc("Opener", opener_proc, 500, 400, 50, 50);
    inner_answer = 0;
    outer_was_disabled = false;
    steps.push_back([opener] { PostMessage(opener, WM_USER, 0, 0); });
    steps.push_back([] { key(VK_ESCAPE); });
    EXPECT_EQ(MessageBox(owner, "Stop?", "Outer", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(inner_answer, IDNO);
    EXPECT_TRUE(outer_was_disabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

} // namespace
