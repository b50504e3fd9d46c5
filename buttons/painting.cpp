// Button painting: one block transfer per look, straight onto the client area
// of the window last given to the library.
//
// Pressed look: the types with an inverted look (3, 4 and 5) invert what the
// rectangle shows, every other type copies hBmDown.  Released look: hBmUp for
// every type.  Copies start at the bitmap's top-left corner, unscaled; where
// the rectangle is larger than the bitmap, the part beyond it keeps what the
// window showed.
#include "state.h"

namespace krovetal {
namespace {

// One block transfer onto the button's rectangle on ghWndCurrent: a copy of
// `bitmap`, or an inversion of what the rectangle shows.  The text area is
// never read.
void draw(const ChildRecord& c, HBITMAP bitmap, bool invert) {
    const HDC screen = GetDC(lib.ghWndCurrent);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    // A bitmap that cannot be selected (0, deleted, in another context) paints
    // nothing: a copy would show the context's default bitmap instead.  An
    // inversion reads no bitmap pixel, so it goes ahead.
    if (previous != 0 || invert)
        BitBlt(screen, c.iX, c.iY, c.iWidth, c.iHeight, memory, 0, 0, invert ? DSTINVERT : SRCCOPY);
    if (previous != 0) SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(lib.ghWndCurrent, screen);
}

} // namespace

void paint_pressed_look(const ChildRecord& c) {
    const bool invert = kind_of(c.iType).inverted_look;
    draw(c, invert ? c.hBmUp : c.hBmDown, invert);
}

void paint_released_look(const ChildRecord& c) {
    draw(c, c.hBmUp, false);
}

} // namespace krovetal

using namespace krovetal;

KROVETAL_EXPORT void QZBROWSEBUTTONS(HWND hwnd, HGLOBAL par) {
    lib.ghWndCurrent = hwnd;
    auto* p = lock_par(par);
    if (!p) return;
    walk_children(*p, [](const ChildRecord& c) {
        // A held type-1 or type-2 button keeps the look it was last painted in.
        const bool held = kind_of(c.iType).keeps_look_when_held && c.iId == lib.giIdPressed;
        if (c.iEnable == QZ_ENABLED && !held) paint_released_look(c);
        return false;
    });
    GlobalUnlock(par);
}
