// The keyboard as a classic host's loop sees it: the order of key and
// character messages, the old lParam, the characters of the assumed US layout,
// the key state; and the pointer moved by the program, and the beep.
#include "host.h"

#include <winsys/classic.h>

#include <string>

namespace {

using host::Received;

class Keyboard : public host::Desktop {
  protected:
    void SetUp() override {
        host::Desktop::SetUp();
        w = host::recorder_window("w", WS_VISIBLE, 10, 10, 100, 100);
        SetFocus(w);
        host::pump();
        host::clear_received();
    }
    // Keys in, through the classic loop: GetMessage, TranslateMessage, DispatchMessage.
    std::vector<Received> typed(std::initializer_list<std::pair<int16_t, bool>> keys) {
        for (auto [vk, down] : keys) wsim_key(vk, down);
        MSG m{};
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        std::vector<Received> out;
        for (const Received& r : host::received(w, 0))
            if (r.message >= WM_KEYFIRST && r.message <= WM_KEYLAST) out.push_back(r);
        host::clear_received();
        return out;
    }
    HWND w = 0;
};

LPARAM bits(uint32_t l) {
    return static_cast<LPARAM>(l);
}

// A key pressed and released, with and without Alt: the message-order tables.
TEST_F(Keyboard, AKeyWithAndWithoutAltGivesItsMessagesInOrder) {
    const std::vector<Received> plain{
        {w, WM_KEYDOWN, 'A', bits(0x001E0001)},
        {w, WM_CHAR, 'a', bits(0x001E0001)},
        {w, WM_KEYUP, 'A', bits(0xC01E0001)},
    };
    EXPECT_EQ(typed({{'A', true}, {'A', false}}), plain);
    const std::vector<Received> alt{
        {w, WM_SYSKEYDOWN, VK_MENU, bits(0x20380001)}, {w, WM_SYSKEYDOWN, 'A', bits(0x201E0001)},
        {w, WM_SYSCHAR, 'a', bits(0x201E0001)},        {w, WM_SYSKEYUP, 'A', bits(0xE01E0001)},
        {w, WM_SYSKEYUP, VK_MENU, bits(0xC0380001)},
    };
    EXPECT_EQ(typed({{VK_MENU, true}, {'A', true}, {'A', false}, {VK_MENU, false}}), alt);
    // F10 alone is a system key; Ctrl with Alt is not (but Alt is down).
    const std::vector<Received> f10{
        {w, WM_SYSKEYDOWN, VK_F10, bits(0x00440001)},
        {w, WM_SYSKEYUP, VK_F10, bits(0xC0440001)},
    };
    EXPECT_EQ(typed({{VK_F10, true}, {VK_F10, false}}), f10);
    const std::vector<Received> ctrl_alt{
        {w, WM_KEYDOWN, VK_CONTROL, bits(0x001D0001)},
        {w, WM_KEYDOWN, VK_MENU, bits(0x20380001)},
        {w, WM_KEYDOWN, 'Q', bits(0x20100001)},
    };
    EXPECT_EQ(typed({{VK_CONTROL, true}, {VK_MENU, true}, {'Q', true}}), ctrl_alt);
}

// Alt+F4 reaching DefWindowProc, in the window or a child of it, closes the
// top-level window; F4 alone does nothing.
TEST_F(Keyboard, AltF4ClosesTheTopLevelWindow) {
    HWND child = host::recorder_window("c", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, w);
    SetFocus(child);
    typed({{VK_F4, true}, {VK_F4, false}});
    EXPECT_TRUE(IsWindow(w));
    typed({{VK_MENU, true}, {VK_F4, true}});
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(child));
}

// A held key repeats with the previous-state bit; the grey keys are extended
// and make no character.
TEST_F(Keyboard, RepeatsAndExtendedKeysSayItInLParam) {
    const std::vector<Received> expected{
        {w, WM_KEYDOWN, VK_LEFT, bits(0x014B0001)}, {w, WM_KEYDOWN, VK_LEFT, bits(0x414B0001)},
        {w, WM_KEYUP, VK_LEFT, bits(0xC14B0001)},   {w, WM_KEYDOWN, 'Z', bits(0x002C0001)},
        {w, WM_CHAR, 'z', bits(0x002C0001)},        {w, WM_KEYDOWN, 'Z', bits(0x402C0001)},
        {w, WM_CHAR, 'z', bits(0x402C0001)},
    };
    EXPECT_EQ(typed({{VK_LEFT, true}, {VK_LEFT, true}, {VK_LEFT, false}, {'Z', true}, {'Z', true}}),
              expected);
}

// The characters the assumed US layout makes.
TEST_F(Keyboard, TheLayoutMakesTheOldCharacters) {
    struct Case {
        std::initializer_list<int16_t> held; // pressed first, in order, and kept down
        int16_t vk;
        int character; // 0: none
    };
    const Case cases[] = {
        {{}, VK_RETURN, 0x0D},   {{}, VK_BACK, 0x08},     {{}, VK_TAB, 0x09},
        {{}, VK_ESCAPE, 0x1B},   {{}, VK_SPACE, ' '},     {{}, '7', '7'},
        {{VK_SHIFT}, '7', '&'},  {{VK_SHIFT}, 'G', 'G'},  {{VK_CONTROL}, 'A', 1},
        {{VK_CONTROL}, 'Z', 26}, {{VK_CONTROL}, 'M', 13}, {{VK_CONTROL}, 0xDB, 0x1B},
        {{}, 0xBF, '/'},         {{VK_SHIFT}, 0xBF, '?'}, {{}, VK_MULTIPLY, '*'},
        {{}, VK_NUMPAD4, 0},     {{}, VK_UP, 0},          {{}, VK_F1, 0},
        {{}, VK_SHIFT, 0},       {{VK_CONTROL}, '5', 0},
    };
    for (const Case& c : cases) {
        wsim_reset(640, 480);
        SetUp();
        for (int16_t k : c.held) wsim_key(k, TRUE);
        std::vector<Received> got = typed({{c.vk, true}});
        std::string what =
            "key 0x" + std::to_string(c.vk) + " after " + std::to_string(c.held.size()) + " held";
        std::erase_if(got, [](const Received& r) { return r.message != WM_CHAR; });
        if (c.character == 0) {
            EXPECT_TRUE(got.empty()) << what;
        } else {
            ASSERT_EQ(got.size(), 1u) << what;
            EXPECT_EQ(got[0].wParam, c.character) << what;
        }
    }
}

// Caps Lock and Num Lock toggle with each press.
TEST_F(Keyboard, LocksToggleTheCharacters) {
    auto chars = [&](int16_t vk) {
        std::string s;
        for (const Received& r : typed({{vk, true}, {vk, false}}))
            if (r.message == WM_CHAR) s += static_cast<char>(r.wParam);
        return s;
    };
    EXPECT_EQ(chars('K'), "k");
    typed({{VK_CAPITAL, true}, {VK_CAPITAL, false}});
    EXPECT_EQ(chars('K'), "K");
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    EXPECT_EQ(chars(VK_NUMPAD3), "");
    typed({{VK_NUMLOCK, true}, {VK_NUMLOCK, false}});
    EXPECT_EQ(chars(VK_NUMPAD3), "3");
}

// GetAsyncKeyState changes as the key is injected, GetKeyState as its message
// is retrieved.
TEST_F(Keyboard, KeyStateIsAsOfTheMessageRetrievedAsyncAsOfNow) {
    wsim_key('S', TRUE);
    EXPECT_LT(GetAsyncKeyState('S'), 0);
    EXPECT_EQ(GetKeyState('S'), 0);
    MSG m{};
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_LT(GetKeyState('S'), 0);
    wsim_key('S', FALSE);
    EXPECT_EQ(GetAsyncKeyState('S'), 0);
    EXPECT_LT(GetKeyState('S'), 0);
    host::pump();
    EXPECT_EQ(GetKeyState('S') & 0x8000, 0);
}

// Key codes 0 and 255 name no key; TranslateMessage makes characters only of a
// key press it can read.
TEST_F(Keyboard, BadKeysAndBadMessagesMakeNothing) {
    for (int16_t vk : {int16_t{0}, int16_t{255}, int16_t{-1}, int16_t{256}}) {
        wsim_key(vk, TRUE);
        EXPECT_EQ(wsim_pending_input(), 0) << vk;
        EXPECT_EQ(GetKeyState(vk), 0) << vk;
        EXPECT_EQ(GetAsyncKeyState(vk), 0) << vk;
    }
    EXPECT_FALSE(TranslateMessage(nullptr));
    const MSG bad[] = {
        {w, WM_KEYDOWN, 0, 0, 0, {}},
        {w, WM_KEYDOWN, 255, 0, 0, {}},
        {w, WM_KEYUP, 'A', bits(0xC01E0001), 0, {}},
        {w, WM_CHAR, 'a', 1, 0, {}},
        {w, WM_KEYDOWN, VK_LEFT, 1, 0, {}},
    };
    for (const MSG& m : bad) {
        EXPECT_FALSE(TranslateMessage(&m)) << m.message << " " << m.wParam;
        EXPECT_EQ(host::pump(), 0);
    }
    // A press the program made up is translated by the layout.
    const MSG made{w, WM_KEYDOWN, 'B', 1, 0, {}};
    EXPECT_TRUE(TranslateMessage(&made));
    host::pump();
    EXPECT_EQ(host::received(w, WM_CHAR), (std::vector<Received>{{w, WM_CHAR, 'b', 1}}));
    const MSG gone{static_cast<HWND>(w + 1000), WM_KEYDOWN, 'B', 1, 0, {}};
    EXPECT_FALSE(TranslateMessage(&gone));
}

// SetCursorPos moves the pointer as the user would: GetCursorPos answers at
// once, the hooks see one move and the window under it one WM_MOUSEMOVE; the
// target is clamped to the screen.
std::vector<POINT> g_hooked;
LRESULT count_hook(int16_t code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && wParam == WM_MOUSEMOVE)
        g_hooked.push_back(reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt);
    return 0;
}

TEST_F(Keyboard, SetCursorPosIsOneMoveTheHooksSee) {
    g_hooked.clear();
    HHOOK hook = SetWindowsHookEx(WH_MOUSE, count_hook, 0, 0);
    SetCursorPos(50, 60);
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 60);
    host::pump();
    ASSERT_EQ(g_hooked.size(), 1u);
    EXPECT_EQ(g_hooked[0].x, 50);
    EXPECT_EQ(g_hooked[0].y, 60);
    EXPECT_EQ(host::received(w, WM_MOUSEMOVE).size(), 1u);
    SetCursorPos(-5, 30000);
    GetCursorPos(&p);
    int16_t width = 0, height = 0;
    wsim_screen_size(&width, &height);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, height - 1);
    UnhookWindowsHookEx(hook);
}

TEST_F(Keyboard, MessageBeepIsCountedHeadless) {
    EXPECT_EQ(wsim_counters().beeps, 0);
    MessageBeep(0);
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(wsim_counters().beeps, 2);
    wsim_reset(640, 480);
    EXPECT_EQ(wsim_counters().beeps, 0);
}

} // namespace
