// The keyboard: which message a key stroke makes, its old lParam, and the
// character TranslateMessage posts for it.
//
// | the old system                                | here                                     |
// |-----------------------------------------------|------------------------------------------|
// | the keyboard driver's layout makes the scan   | the display driver gives the scan code   |
// | code and, through ToAscii, the character      | and the character it looked up; without  |
// |                                               | them (headless), a US layout is assumed  |
// | Alt with a key, and F10, are system keys      | the same; Ctrl with Alt is not (AltGr)   |
// | without a focus the active window gets keys   | the same, every one as WM_SYSKEY*        |
// | autorepeat counts in one message when slow    | one message a repeat, bit 30 set         |
//
// The character a driver gave travels with the key message it came with:
// TranslateMessage finds it by the message's fields, and a message made up
// by the program (or one from before a reset) gets the layout's character.
#include "wm.h"

#include <winsys/classic.h>
#include <winsys/driver.h>

namespace ws {
namespace {

constexpr uint8_t kHeld = 0x80;
constexpr uint8_t kToggled = 0x01;
constexpr uint16_t kExtended = WINSYS_DRIVER_SCAN_EXTENDED;

struct KeyboardState {
    MSG last{}; // the key message retrieved last
    int16_t last_char = kCharUnknown;
    bool have_last = false;
};

constinit Immortal<KeyboardState> state;
KeyboardState& st() {
    return state.value;
}

bool held(const uint8_t* keys, uint8_t vk) {
    return (keys[vk] & kHeld) != 0;
}

// Set-1 scan codes of the US layout, by virtual key; kExtended marks the
// enhanced keyboard's grey keys.
constexpr uint16_t scan_of(uint8_t vk) {
    constexpr struct {
        const char* keys;
        uint16_t first;
    } kRows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
    for (const auto& row : kRows)
        for (int i = 0; row.keys[i]; ++i)
            if (row.keys[i] == vk) return static_cast<uint16_t>(row.first + i);
    if (vk >= '1' && vk <= '9') return static_cast<uint16_t>(0x02 + vk - '1');
    if (vk >= VK_F1 && vk <= VK_F10) return static_cast<uint16_t>(0x3B + vk - VK_F1);
    switch (vk) {
    case '0':
        return 0x0B;
    case VK_ESCAPE:
        return 0x01;
    case 0xBD:
        return 0x0C; // - _
    case 0xBB:
        return 0x0D; // = +
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case 0xDB:
        return 0x1A; // [ {
    case 0xDD:
        return 0x1B; // ] }
    case VK_RETURN:
        return 0x1C;
    case VK_CONTROL:
        return 0x1D;
    case 0xBA:
        return 0x27; // ; :
    case 0xDE:
        return 0x28; // ' "
    case 0xC0:
        return 0x29; // ` ~
    case VK_SHIFT:
        return 0x2A;
    case 0xDC:
        return 0x2B; // \ |
    case 0xBC:
        return 0x33; // , <
    case 0xBE:
        return 0x34; // . >
    case 0xBF:
        return 0x35; // / ?
    case VK_MULTIPLY:
        return 0x37;
    case VK_MENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_NUMLOCK:
        return 0x45;
    case VK_SCROLL:
        return 0x46;
    case VK_NUMPAD7:
        return 0x47;
    case VK_NUMPAD8:
        return 0x48;
    case VK_NUMPAD9:
        return 0x49;
    case VK_SUBTRACT:
        return 0x4A;
    case VK_NUMPAD4:
        return 0x4B;
    case VK_NUMPAD5:
        return 0x4C;
    case VK_NUMPAD6:
        return 0x4D;
    case VK_ADD:
        return 0x4E;
    case VK_NUMPAD1:
        return 0x4F;
    case VK_NUMPAD2:
        return 0x50;
    case VK_NUMPAD3:
        return 0x51;
    case VK_NUMPAD0:
        return 0x52;
    case VK_DECIMAL:
        return 0x53;
    case VK_F11:
        return 0x57;
    case VK_F12:
        return 0x58;
    case VK_HOME:
        return kExtended | 0x47;
    case VK_UP:
        return kExtended | 0x48;
    case VK_PRIOR:
        return kExtended | 0x49;
    case VK_LEFT:
        return kExtended | 0x4B;
    case VK_RIGHT:
        return kExtended | 0x4D;
    case VK_END:
        return kExtended | 0x4F;
    case VK_DOWN:
        return kExtended | 0x50;
    case VK_NEXT:
        return kExtended | 0x51;
    case VK_INSERT:
        return kExtended | 0x52;
    case VK_DELETE:
        return kExtended | 0x53;
    case VK_DIVIDE:
        return kExtended | 0x35;
    default:
        return 0;
    }
}

// Alt is down during the stroke (the Alt key's own press included, its
// release not), for lParam's bit 29.
bool alt_context(const KeyStroke& k, const uint8_t* keys) {
    if (k.vk == VK_MENU) return k.down;
    return held(keys, VK_MENU);
}

// The character a key makes on the US layout with the keys as they stand; 0 for none.
uint8_t layout_char(uint8_t vk, const uint8_t* keys) {
    const bool shift = held(keys, VK_SHIFT);
    const bool ctrl = held(keys, VK_CONTROL);
    if (ctrl && held(keys, VK_MENU)) return 0; // the US layout has no AltGr
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return static_cast<uint8_t>(vk - 'A' + 1);
        const bool upper = shift != ((keys[VK_CAPITAL] & kToggled) != 0);
        return static_cast<uint8_t>(upper ? vk : vk - 'A' + 'a');
    }
    switch (vk) {
    case VK_RETURN:
        return ctrl ? 0x0A : 0x0D;
    case VK_BACK:
        return ctrl ? 0x7F : 0x08;
    case VK_TAB:
        return ctrl ? 0 : 0x09;
    case VK_ESCAPE:
        return 0x1B;
    case VK_SPACE:
        return ' ';
    case 0xDB:
        return ctrl ? 0x1B : shift ? '{' : '[';
    case 0xDC:
        return ctrl ? 0x1C : shift ? '|' : '\\';
    case 0xDD:
        return ctrl ? 0x1D : shift ? '}' : ']';
    default:
        break;
    }
    if (ctrl) return 0;
    if (vk >= '0' && vk <= '9') return shift ? static_cast<uint8_t>(")!@#$%^&*("[vk - '0']) : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return (keys[VK_NUMLOCK] & kToggled) ? static_cast<uint8_t>('0' + vk - VK_NUMPAD0) : 0;
    switch (vk) {
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DIVIDE:
        return '/';
    case VK_DECIMAL:
        return (keys[VK_NUMLOCK] & kToggled) ? '.' : 0;
    case 0xBA:
        return shift ? ':' : ';';
    case 0xBB:
        return shift ? '+' : '=';
    case 0xBC:
        return shift ? '<' : ',';
    case 0xBD:
        return shift ? '_' : '-';
    case 0xBE:
        return shift ? '>' : '.';
    case 0xBF:
        return shift ? '?' : '/';
    case 0xC0:
        return shift ? '~' : '`';
    case 0xDE:
        return shift ? '"' : '\'';
    default:
        return 0;
    }
}

bool same(const MSG& a, const MSG& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam &&
           a.lParam == b.lParam && a.time == b.time;
}

} // namespace

UINT key_message(const KeyStroke& k, const uint8_t* keys, bool no_focus) {
    // Alt's own release is a system key too; Ctrl with Alt is not.
    const bool alt = k.vk == VK_MENU || held(keys, VK_MENU);
    const bool system = no_focus || k.vk == VK_F10 || (alt && !held(keys, VK_CONTROL));
    if (system) return k.down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    return k.down ? WM_KEYDOWN : WM_KEYUP;
}

// Bits 0-15 the repeat count, 16-23 the scan code, 24 extended, 29 Alt down,
// 30 the key was down before, 31 released.
LPARAM key_lparam(const KeyStroke& k, const uint8_t* keys) {
    const uint16_t scan = k.scan ? k.scan : scan_of(k.vk);
    uint32_t l = 1u | static_cast<uint32_t>(scan & 0xFF) << 16;
    if (scan & kExtended) l |= 1u << 24;
    if (alt_context(k, keys)) l |= 1u << 29;
    if (!k.down || k.was_down) l |= 1u << 30;
    if (!k.down) l |= 1u << 31;
    return static_cast<LPARAM>(l);
}

void key_retrieved(const MSG& msg, int16_t character) {
    KeyboardState& s = st();
    s.last = msg;
    s.last_char = character;
    s.have_last = true;
}

void keyboard_reset() {
    st() = KeyboardState{};
}

} // namespace ws

using namespace ws;

// Answers TRUE when it posted a character.
BOOL TranslateMessage(const MSG* msg) {
    WS_OWNER_ONLY(FALSE);
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const WPARAM vk = msg->wParam;
    if (vk < 1 || vk > 254) return FALSE;
    const KeyboardState& s = st();
    int16_t c = s.have_last && same(s.last, *msg) ? s.last_char : kCharUnknown;
    if (c == kCharUnknown) {
        uint8_t keys[256];
        for (int i = 0; i < 256; ++i) {
            const int16_t k = GetKeyState(static_cast<int16_t>(i));
            keys[i] = static_cast<uint8_t>(((k & 0x8000) ? kHeld : 0) | (k & kToggled));
        }
        c = layout_char(static_cast<uint8_t>(vk), keys);
    }
    if (c <= 0) return FALSE;
    const UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    return PostMessage(msg->hwnd, message, static_cast<WPARAM>(c), msg->lParam);
}
