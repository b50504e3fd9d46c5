// The keyboard: core KeyPress and KeyRelease of the host's own windows while
// they hold the X focus, each with its virtual key, its scan code and what
// XLookupString makes of it; and the bell.
//
// Keys come on the control connection, ahead of the recorded pointer events
// that happened before them (RECORD's data arrives later).  So a key is held
// until the wait ends, and a recorded pointer event fed meanwhile first lets
// through the keys that happened before it: the core gets both in the
// server's time order.  Within one millisecond (a script's burst), the raw
// pointer events that reached the control connection ahead of a key tell how
// many of that millisecond's recorded ones go before it.  Other clients' keys
// are never asked for.
#include "x11.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace x11 {
namespace {

// Virtual keys of the old system (its <windows.h> numbers).
constexpr int16_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kOemKey = 0xDF;

int16_t virtual_key(KeySym k) {
    if (k >= XK_a && k <= XK_z) return static_cast<int16_t>('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z) return static_cast<int16_t>(k);
    if (k >= XK_0 && k <= XK_9) return static_cast<int16_t>(k);
    if (k >= XK_F1 && k <= XK_F16) return static_cast<int16_t>(0x70 + (k - XK_F1));
    if (k >= XK_KP_0 && k <= XK_KP_9) return static_cast<int16_t>(0x60 + (k - XK_KP_0));
    switch (k) {
    case XK_BackSpace:
        return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return 0x09;
    case XK_Return:
    case XK_KP_Enter:
        return 0x0D;
    case XK_Shift_L:
    case XK_Shift_R:
        return kShift;
    case XK_Control_L:
    case XK_Control_R:
        return kControl;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return kMenu;
    case XK_Pause:
        return 0x13;
    case XK_Caps_Lock:
        return 0x14;
    case XK_Escape:
        return 0x1B;
    case XK_space:
        return 0x20;
    case XK_Prior:
    case XK_KP_Prior:
        return 0x21;
    case XK_Next:
    case XK_KP_Next:
        return 0x22;
    case XK_End:
    case XK_KP_End:
        return 0x23;
    case XK_Home:
    case XK_KP_Home:
        return 0x24;
    case XK_Left:
    case XK_KP_Left:
        return 0x25;
    case XK_Up:
    case XK_KP_Up:
        return 0x26;
    case XK_Right:
    case XK_KP_Right:
        return 0x27;
    case XK_Down:
    case XK_KP_Down:
        return 0x28;
    case XK_Print:
        return 0x2C;
    case XK_Insert:
    case XK_KP_Insert:
        return 0x2D;
    case XK_Delete:
    case XK_KP_Delete:
        return 0x2E;
    case XK_KP_Begin:
        return 0x0C;
    case XK_KP_Multiply:
        return 0x6A;
    case XK_KP_Add:
        return 0x6B;
    case XK_KP_Subtract:
        return 0x6D;
    case XK_KP_Decimal:
        return 0x6E;
    case XK_KP_Divide:
        return 0x6F;
    case XK_Num_Lock:
        return 0x90;
    case XK_Scroll_Lock:
        return 0x91;
    case XK_semicolon:
        return 0xBA;
    case XK_equal:
        return 0xBB;
    case XK_comma:
        return 0xBC;
    case XK_minus:
        return 0xBD;
    case XK_period:
        return 0xBE;
    case XK_slash:
        return 0xBF;
    case XK_grave:
        return 0xC0;
    case XK_bracketleft:
        return 0xDB;
    case XK_backslash:
        return 0xDC;
    case XK_bracketright:
        return 0xDD;
    case XK_apostrophe:
        return 0xDE;
    default:
        return 0;
    }
}

// Evdev key codes (the X key code less 8) are the set-1 scan codes for the
// main block; the grey keys beyond it the core knows by their virtual key,
// but for the right-hand Ctrl and Alt, extended twins of the left ones.
bool scan_code(unsigned keycode, KeySym k, uint16_t* scan) {
    if (k == XK_Control_R) return *scan = 0x1D | WINSYS_DRIVER_SCAN_EXTENDED, true;
    if (k == XK_Alt_R) return *scan = 0x38 | WINSYS_DRIVER_SCAN_EXTENDED, true;
    if (keycode < 9 || keycode - 8 > 0x58) return false;
    *scan = static_cast<uint16_t>(keycode - 8);
    return true;
}

bool before(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

} // namespace

void keyboard_start(X11& x) {
    // A held key repeats as presses alone, as the old system's did.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(x.dpy, True, &supported);
}

void keyboard_key(X11& x, XKeyEvent& e, bool down) {
    if (!host_by_x(x, e.window)) return;
    char text[8] = {};
    KeySym looked = NoSymbol;
    int n = XLookupString(&e, text, sizeof text, &looked, nullptr);
    if (looked == NoSymbol) {
        // A key bound a moment ago (a program typing a character the keymap
        // lacked) whose notice has not refreshed Xlib's copy of the keymap yet.
        XMappingEvent changed{};
        changed.type = MappingNotify;
        changed.display = x.dpy;
        changed.request = MappingKeyboard;
        changed.first_keycode = static_cast<int>(e.keycode);
        changed.count = 1;
        XRefreshKeyboardMapping(&changed);
        n = XLookupString(&e, text, sizeof text, &looked, nullptr);
    }
    // The key's own symbol, unshifted, names it; the keypad's as NumLock makes it.
    KeySym k = XLookupKeysym(&e, 0);
    if (looked >= XK_KP_Space && looked <= XK_KP_9) k = looked;
    // A key the old keyboard had no name for, but which makes a character
    // (a letter of another language), is an OEM key.
    int16_t vk = virtual_key(k);
    if (!vk && n == 1 && static_cast<unsigned char>(text[0]) >= 0xA0) vk = kOemKey;
    if (!vk) return;
    HeldKey held;
    WinsysDriverInput& in = held.input;
    in.kind = WINSYS_DRIVER_INPUT_KEY;
    in.key = vk;
    in.down = down ? 1 : 0;
    if (scan_code(e.keycode, k, &in.scan)) in.flags |= WINSYS_DRIVER_INPUT_HAS_SCAN;
    if (down) {
        in.flags |= WINSYS_DRIVER_INPUT_HAS_CHAR;
        in.character = n == 1 ? static_cast<unsigned char>(text[0]) : 0;
    }
    x.keys_down[static_cast<uint8_t>(vk)] =
        down ? static_cast<uint16_t>((in.flags & WINSYS_DRIVER_INPUT_HAS_SCAN) ? in.scan | 0x8000
                                                                               : 0x8000)
             : 0;
    held.server_time = static_cast<uint32_t>(e.time);
    held.pointer_before = x.raw_seen.at(held.server_time);
    held.seq = x.key_seq++;
    if (e.time != CurrentTime) {
        in.flags |= WINSYS_DRIVER_INPUT_HAS_TIME;
        in.time = core_time_of(x, e.time);
    }
    x.keys.push_back(held);
}

namespace {
void feed_first(X11& x, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        x.core->input(&x.keys[i].input);
        ++x.fed;
    }
    x.keys.erase(x.keys.begin(), x.keys.begin() + static_cast<long>(n));
}
} // namespace

void keyboard_feed_until(X11& x, Time server_time) {
    const auto t = static_cast<uint32_t>(server_time);
    size_t n = 0;
    for (; n < x.keys.size(); ++n) {
        const HeldKey& k = x.keys[n];
        const bool first = server_time == CurrentTime || before(k.server_time, t) ||
                           (k.server_time == t && x.recorded_fed.at(t) >= k.pointer_before);
        if (!first) break;
    }
    feed_first(x, n);
}

void keyboard_feed_before(X11& x, uint64_t seq) {
    size_t n = 0;
    while (n < x.keys.size() && x.keys[n].seq < seq) ++n;
    feed_first(x, n);
}

// A grab's own focus changes (a manager's Alt+Tab starting) are not the loss:
// the keys then go on to the grab and the focus comes back or moves on.  Nor
// are the pointer's (NotifyPointer), which the window under the pointer hears
// as the focus moves from the pointer root to a window, perhaps this one.
void keyboard_focus_left(X11& x, const XFocusChangeEvent& e) {
    if (!host_by_x(x, e.window) || e.mode == NotifyGrab || e.detail == NotifyInferior ||
        e.detail == NotifyPointer)
        return;
    for (int vk = 1; vk < 255; ++vk) {
        const uint16_t was = x.keys_down[vk];
        if (!was) continue;
        x.keys_down[vk] = 0;
        HeldKey up;
        up.input.kind = WINSYS_DRIVER_INPUT_KEY;
        up.input.key = static_cast<int16_t>(vk);
        if (was & 0x7FFF) {
            up.input.flags |= WINSYS_DRIVER_INPUT_HAS_SCAN;
            up.input.scan = static_cast<uint16_t>(was & 0x7FFF);
        }
        up.server_time = x.keys.empty() ? x.recorded_fed.time : x.keys.back().server_time;
        up.pointer_before = ~0u; // after whatever pointer events share its time
        up.seq = x.key_seq++;
        x.keys.push_back(up);
    }
}

void keyboard_mapping(X11&, XMappingEvent& e) {
    XRefreshKeyboardMapping(&e);
}

void keyboard_bell(X11& x) {
    XBell(x.dpy, 0);
    XFlush(x.dpy);
}

} // namespace x11
