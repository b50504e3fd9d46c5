// Button painting: one block transfer per look, straight onto the client area
// of the window last given to the library.
//
// Pressed look: types 3, 4 and 5 invert what the rectangle shows, every other
// type copies hBmDown.  Released look: hBmUp for every type.  Copies start at
// the bitmap's top-left corner, unscaled; where the rectangle is larger than
// the bitmap, the part beyond the bitmap keeps what the window showed.
#include "state.h"

namespace krovetal {
namespace {

constexpr WORD kPressed = 2;
constexpr WORD kReleased = 1;

bool inverts(WORD state, WORD type) {
    return state == kPressed && type >= 3 && type <= 5;
}

// The text area is handed over by every caller and never read.
void draw_button(HWND window, HBITMAP shown, HBITMAP alternative, int16_t x, int16_t y,
                 int16_t width, int16_t height, const char* /*text*/, WORD state, WORD type) {
    const bool invert = inverts(state, type);
    const HDC screen = GetDC(window);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(memory, invert ? alternative : shown);
    // A bitmap that cannot be selected (0, deleted, in another context) paints
    // nothing: a copy would show the context's default bitmap instead.  An
    // inversion reads no bitmap pixel, so it goes ahead.
    if (previous != 0 || invert)
        BitBlt(screen, x, y, width, height, memory, 0, 0, invert ? DSTINVERT : SRCCOPY);
    if (previous != 0) SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(window, screen);
}

} // namespace

void paint_pressed_look(const ChildRecord& c) {
    draw_button(lib.ghWndCurrent, c.hBmDown, c.hBmUp, c.iX, c.iY, c.iWidth, c.iHeight, c.szText,
                kPressed, c.iType);
}

void paint_released_look(const ChildRecord& c) {
    draw_button(lib.ghWndCurrent, c.hBmUp, c.hBmUp, c.iX, c.iY, c.iWidth, c.iHeight, c.szText,
                kReleased, c.iType);
}

} // namespace krovetal

using namespace krovetal;

KROVETAL_EXPORT void QZBROWSEBUTTONS(HWND hwnd, HGLOBAL par) {
    lib.ghWndCurrent = hwnd;
    auto* p = lock_par(par);
    if (!p) return;
    walk_children(*p, [](const ChildRecord& c) {
        // A held type-1 or type-2 button keeps the look it was last painted in.
        const bool held = (c.iType == 1 || c.iType == 2) && c.iId == lib.giIdPressed;
        if (c.iEnable == QZ_ENABLED && !held) paint_released_look(c);
        return false;
    });
    GlobalUnlock(par);
}
