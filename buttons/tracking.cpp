// Button mouse tracking: presses, moves and releases forwarded by the host.
//
// A press takes the capture and shows the first enabled button under the
// pointer pressed; moves follow it out (released look, once) and back in
// (pressed look, once); the release shows it released if the pointer is still
// inside and releases the capture.  Notifications are posted to the window
// that forwarded the message.
#include "state.h"

namespace krovetal {
namespace {

// Strict and signed, with the far edges summed in wrapping 16-bit arithmetic:
// the edge rows and columns themselves are outside.
bool inside(const ChildRecord& c, int16_t x, int16_t y) {
    return x > c.iX && x < wrap16(c.iX + c.iWidth) && y > c.iY && y < wrap16(c.iY + c.iHeight);
}

HGLOBAL press_button_at(HGLOBAL par, int16_t x, int16_t y, WORD& type, WORD& id) {
    auto* p = lock_par(par);
    if (!p) return 0;
    const Walked w = walk_children(*p, [&](const ChildRecord& c) {
        if (!inside(c, x, y) || c.iEnable != QZ_ENABLED) return false;
        paint_pressed_look(c);
        id = c.iId;
        type = c.iType;
        lib.giIdPressed = c.iId;
        return true;
    });
    GlobalUnlock(par);
    return w.end == WalkEnd::Stopped ? w.at : 0;
}

WORD release_button_at(HGLOBAL child, int16_t x, int16_t y, WORD& type) {
    auto* c = lock_child(child);
    if (!c) return 0;
    WORD id = 0;
    if (inside(*c, x, y)) {
        paint_released_look(*c);
        type = c->iType;
        id = c->iId;
    }
    GlobalUnlock(child);
    return id;
}

int16_t on_press(HWND hwnd, int16_t x, int16_t y) {
    SetCapture(hwnd);
    WORD type = 0;
    WORD id = 0;
    lib.ghChildPressed = press_button_at(lib.ghParCurrent, x, y, type, id);
    const ButtonKind& kind = kind_of(type);
    if (kind.notify_on_press != 0) PostMessage(hwnd, WM_COMMAND, id, kind.notify_on_press);
    if (kind.group_handle) start_group_move(x, y);
    return 1;
}

int16_t on_release(HWND hwnd, int16_t x, int16_t y) {
    WORD type = 0;
    const WORD id = release_button_at(lib.ghChildPressed, x, y, type);
    if (id != 0) {
        const ButtonKind& kind = kind_of(type);
        if (kind.notify_on_release != 0) PostMessage(hwnd, WM_COMMAND, id, kind.notify_on_release);
        if (kind.group_handle) end_group_move(hwnd);
    }
    lib.ghChildPressed = 0;
    lib.gbShownUp = 0;
    lib.giIdPressed = 0;
    ReleaseCapture();
    return 1;
}

int16_t on_move(int16_t x, int16_t y) {
    if (lib.gbGroupMove == 1) {
        follow_group_move(x, y);
        return 1;
    }
    if (lib.ghChildPressed == 0) return 0;
    auto* c = lock_child(lib.ghChildPressed);
    if (!c) return 1;
    const bool in = inside(*c, x, y);
    if (in && lib.gbShownUp == 1) {
        paint_pressed_look(*c);
        lib.gbShownUp = 0;
    } else if (!in && lib.gbShownUp == 0) {
        paint_released_look(*c);
        lib.gbShownUp = 1;
    }
    GlobalUnlock(lib.ghChildPressed);
    return 1;
}

} // namespace
} // namespace krovetal

using namespace krovetal;

KROVETAL_EXPORT int16_t QZBUTTONMANAGEMESSAGE(HWND hwnd, UINT message, WPARAM /*wParam*/,
                                              LPARAM lParam, HGLOBAL par) {
    lib.ghWndCurrent = hwnd;
    lib.ghParCurrent = par;
    const int16_t x = GET_X_LPARAM(lParam);
    const int16_t y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        return on_move(x, y);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return on_press(hwnd, x, y);
    case WM_LBUTTONUP:
        return on_release(hwnd, x, y);
    default:
        return 0;
    }
}
