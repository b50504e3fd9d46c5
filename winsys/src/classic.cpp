// The classic host's calls that are plain compositions of the window system's
// own: rectangles, local memory over the global heap, the screen's figures, and
// the block transfers that BitBlt already does.
#include "internal.h"
#include "not_provided.h"
#include "thread.h"

#include <winsys/classic.h>
#include <winsys/gdi.h>
#include <winsys/kernel.h>
#include <winsys/sim.h>
#include <winsys/user.h>

#include <algorithm>
#include <cstdio>

namespace {

// GetDeviceCaps answers this for both axes and derives the screen's millimetres from it.
constexpr int kDpi = 96;

// Right and bottom are exclusive, so an edge equal to or before its opposite leaves no pixels;
// inverted rectangles count as empty too.
bool empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WS_OWNER_ONLY(0);
    if (!proc) return 0;
    // Through void (*)(void), the type that stands for any procedure; a thunk
    // of ours is called as the procedure it stands for.
    const auto target = ws::proc_identity(ws::proc_generic(proc));
    return ws::answer32(ws::proc_cast<WNDPROC>(target)(hwnd, message, wParam, lParam));
}

BOOL IsWindowEnabled(HWND hwnd) {
    WS_OWNER_ONLY(FALSE);
    // Checked first because a style read as 0 has no WS_DISABLED bit and would pass for enabled.
    if (!IsWindow(hwnd)) return FALSE;
    return (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & WS_DISABLED) ? FALSE : TRUE;
}

DWORD GetCurrentTime(void) {
    WS_OWNER_ONLY(0);
    return GetTickCount();
}

DWORD GetVersion(void) {
    WS_ANY_THREAD("a constant");
    return 0x0A03;
}

void OutputDebugString(LPCSTR text) {
    WS_ANY_THREAD("writes standard error only");
    // The text goes out as given, with no newline added; null writes nothing.
    if (text) std::fputs(text, stderr);
}

void SetRect(RECT* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    WS_ANY_THREAD("the caller's rectangle only");
    if (rect) *rect = RECT{left, top, right, bottom};
}

void SetRectEmpty(RECT* rect) {
    WS_ANY_THREAD("the caller's rectangle only");
    if (rect) *rect = RECT{0, 0, 0, 0};
}

void CopyRect(RECT* dest, const RECT* source) {
    WS_ANY_THREAD("the caller's rectangles only");
    if (dest && source) *dest = *source;
}

void InflateRect(RECT* rect, int16_t dx, int16_t dy) {
    WS_ANY_THREAD("the caller's rectangle only");
    if (!rect) return;
    // A negative dx shrinks and may cross the edges: 0..10 with dx -6 becomes 6..4, which counts
    // as empty.
    rect->left = static_cast<int16_t>(rect->left - dx);
    rect->top = static_cast<int16_t>(rect->top - dy);
    rect->right = static_cast<int16_t>(rect->right + dx);
    rect->bottom = static_cast<int16_t>(rect->bottom + dy);
}

void OffsetRect(RECT* rect, int16_t dx, int16_t dy) {
    WS_ANY_THREAD("the caller's rectangle only");
    if (!rect) return;
    // Each edge is narrowed to 16 bits by itself, so a move past the range can invert the
    // rectangle: 32760..32767 moved by 5 becomes 32765..-32764.
    rect->left = static_cast<int16_t>(rect->left + dx);
    rect->top = static_cast<int16_t>(rect->top + dy);
    rect->right = static_cast<int16_t>(rect->right + dx);
    rect->bottom = static_cast<int16_t>(rect->bottom + dy);
}

BOOL IsRectEmpty(const RECT* rect) {
    WS_ANY_THREAD("the caller's rectangle only");
    return !rect || empty(*rect) ? TRUE : FALSE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    WS_ANY_THREAD("the caller's rectangles only");
    // Edges are compared, not areas: two empty rectangles at different places differ, and null
    // equals nothing, not even null.
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
                   a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    WS_ANY_THREAD("the caller's rectangle only");
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    WS_ANY_THREAD("the caller's rectangles only");
    if (!dest || !a || !b) return FALSE;
    // Built in a local, so dest may be the same rectangle as a or b.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Disjoint inputs give crossed edges, such as 20..10 from 0..10 and 20..30; callers get all
    // zeros instead.
    if (empty(r)) r = RECT{0, 0, 0, 0};
    *dest = r;
    return empty(r) ? FALSE : TRUE;
}

BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    WS_ANY_THREAD("the caller's rectangles only");
    if (!dest || !a || !b) return FALSE;
    // An empty rectangle adds nothing, or its leftover coordinates would stretch the union. When
    // both are empty, dest receives b unchanged and the answer is FALSE.
    if (empty(*a) || empty(*b)) {
        *dest = empty(*a) ? *b : *a;
    } else {
        *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                     std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return empty(*dest) ? FALSE : TRUE;
}

HANDLE LocalAlloc(UINT flags, UINT bytes) {
    WS_OWNER_ONLY(0);
    // Only LMEM_ZEROINIT is looked at. The block is movable whatever else the flags ask, so
    // callers reach its bytes through LocalLock.
    return GlobalAlloc(static_cast<UINT>(flags & LMEM_ZEROINIT ? GHND : GMEM_MOVEABLE), bytes);
}

LPSTR LocalLock(HANDLE mem) {
    WS_OWNER_ONLY(nullptr);
    return static_cast<LPSTR>(GlobalLock(mem));
}

BOOL LocalUnlock(HANDLE mem) {
    WS_OWNER_ONLY(FALSE);
    return GlobalUnlock(mem);
}

HANDLE LocalFree(HANDLE mem) {
    // The refusal gives back the handle, since 0 from LocalFree means the block was freed.
    WS_OWNER_ONLY(mem);
    return GlobalFree(mem);
}

UINT LocalSize(HANDLE mem) {
    WS_OWNER_ONLY(0);
    // Capped rather than cut to 16 bits, where 70000 bytes would read as 4464.
    return static_cast<UINT>(std::min<DWORD>(GlobalSize(mem), 0xFFFF));
}

int16_t GetDeviceCaps(HDC dc, int16_t index) {
    WS_OWNER_ONLY(0);
    // The handle is only tested for null; any other gets the screen's figures.
    if (!dc) return 0;
    int16_t width = 0, height = 0;
    wsim_screen_size(&width, &height);
    switch (index) {
    case DRIVERVERSION:
        return 0x0300;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // Pixels times 25.4 over the dpi, scaled by ten to stay in integers: 640 gives 162560 /
        // 960 = 169 mm.
        return static_cast<int16_t>(width * 254 / (kDpi * 10));
    case VERTSIZE:
        return static_cast<int16_t>(height * 254 / (kDpi * 10));
    case HORZRES:
        return width;
    case VERTRES:
        return height;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1; // more colours than a palette holds
    case ASPECTX:
    case ASPECTY:
        return 10;
    case ASPECTXY:
        // The diagonal of the 10 by 10 aspect above, 14.14 cut to a whole number.
        return 14;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kDpi;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_STRETCHBLT;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
    WS_OWNER_ONLY(0);
    if (!bitmap) return 0;
    // bmWidthBytes is not passed on, so a row length set there has no effect.
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel,
                        bitmap->bmBits);
}
