// The cursor over the host's windows, its hiding, the confinement and the bell.
//
// Shapes are the server's: the core cursor font where it has the shape, the
// cursor theme's names through libXcursor where it has none (the diagonal
// double arrows), the font's nearest shape when no theme has them either.
// Each cursor is named with XFixes after the shape, so that the name read
// back (XFixesGetCursorImage) tells which shape shows.
//
// | shape     | theme name, then the font's                                 |
// |-----------|-------------------------------------------------------------|
// | ARROW     | left_ptr (XC_left_ptr)                                      |
// | IBEAM     | xterm (XC_xterm)                                            |
// | WAIT      | watch (XC_watch)                                            |
// | CROSS     | crosshair (XC_crosshair)                                    |
// | UPARROW   | sb_up_arrow (XC_sb_up_arrow)                                |
// | SIZE      | fleur (XC_fleur)                                            |
// | ICON      | icon (XC_icon)                                              |
// | SIZENWSE  | nwse-resize, size_fdiag, else XC_bottom_right_corner        |
// | SIZENESW  | nesw-resize, size_bdiag, else XC_bottom_left_corner         |
// | SIZEWE    | sb_h_double_arrow (XC_sb_h_double_arrow)                    |
// | SIZENS    | sb_v_double_arrow (XC_sb_v_double_arrow)                    |
//
// Hiding is XFixesHideCursor, which hides it on the whole screen while the
// host holds it hidden.  The confinement is four XFixes pointer barriers
// along the rectangle's sides, never a confining grab: a grab would take
// other clients' input and is dropped by the capture's one-second rule.  A
// barrier stops relative motion only: an absolute device (a tablet, a
// virtual machine's pointer) and warps pass it.
#include "x11.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

namespace x11 {
namespace {

struct ShapeName {
    const char* themed[2]; // tried in order through libXcursor when the font lacks the shape
    unsigned font;         // the core font's glyph, or its nearest
    bool font_has;         // the font has this very shape
};

constexpr ShapeName kShapes[] = {
    {{nullptr, nullptr}, 0, false}, // 0: none
    {{"left_ptr", nullptr}, XC_left_ptr, true},
    {{"xterm", nullptr}, XC_xterm, true},
    {{"watch", nullptr}, XC_watch, true},
    {{"crosshair", nullptr}, XC_crosshair, true},
    {{"sb_up_arrow", nullptr}, XC_sb_up_arrow, true},
    {{"fleur", nullptr}, XC_fleur, true},
    {{"icon", nullptr}, XC_icon, true},
    {{"nwse-resize", "size_fdiag"}, XC_bottom_right_corner, false},
    {{"nesw-resize", "size_bdiag"}, XC_bottom_left_corner, false},
    {{"sb_h_double_arrow", nullptr}, XC_sb_h_double_arrow, true},
    {{"sb_v_double_arrow", nullptr}, XC_sb_v_double_arrow, true},
};
constexpr int kShapeCount = sizeof kShapes / sizeof kShapes[0];

Cursor make_shape(X11& x, int shape) {
    const ShapeName& s = kShapes[shape];
    Cursor c = None;
    if (!s.font_has)
        for (const char* name : s.themed)
            if (name && (c = XcursorLibraryLoadCursor(x.dpy, name)) != None) break;
    if (c == None) c = XCreateFontCursor(x.dpy, s.font);
    if (c != None && x.cursors.xfixes) XFixesSetCursorName(x.dpy, c, s.themed[0]);
    return c;
}

Cursor make_image(X11& x, const WinsysDriverCursor& cur) {
    XcursorImage* image = XcursorImageCreate(cur.width, cur.height);
    if (!image) return None;
    image->xhot = static_cast<XcursorDim>(cur.hot_x);
    image->yhot = static_cast<XcursorDim>(cur.hot_y);
    for (int i = 0; i < cur.width * cur.height; ++i) image->pixels[i] = cur.pixels[i];
    Cursor c = XcursorImageLoadCursor(x.dpy, image);
    XcursorImageDestroy(image);
    if (c != None && x.cursors.xfixes) XFixesSetCursorName(x.dpy, c, "winsys-image");
    return c;
}

void remove_barriers(X11& x) {
    for (PointerBarrier& b : x.cursors.barriers) XFixesDestroyPointerBarrier(x.dpy, b);
    x.cursors.barriers.clear();
}

} // namespace

void cursor_start(X11& x) {
    int event = 0, error = 0, major = 5, minor = 0;
    x.cursors.xfixes = XFixesQueryExtension(x.dpy, &event, &error) &&
                       XFixesQueryVersion(x.dpy, &major, &minor) && major >= 5;
    x.cursors.shapes.assign(kShapeCount, None);
}

void cursor_stop(X11& x) {
    if (!x.dpy) return;
    remove_barriers(x);
    if (x.cursors.hidden && x.cursors.xfixes) XFixesShowCursor(x.dpy, x.root);
    x.cursors.hidden = false;
    for (Cursor& c : x.cursors.shapes)
        if (c != None) XFreeCursor(x.dpy, c);
    x.cursors.shapes.clear();
    if (x.cursors.image != None) XFreeCursor(x.dpy, x.cursors.image);
    x.cursors.image = None;
}

void cursor_set(X11& x, const WinsysDriverCursor& cur) {
    CursorRoom& r = x.cursors;
    if (cur.hidden != 0 && !r.hidden && r.xfixes) XFixesHideCursor(x.dpy, x.root);
    if (cur.hidden == 0 && r.hidden && r.xfixes) XFixesShowCursor(x.dpy, x.root);
    r.hidden = cur.hidden != 0;
    if (r.hidden) {
        XFlush(x.dpy);
        return;
    }
    Cursor c = None, retired = None;
    if (cur.shape == WINSYS_DRIVER_CURSOR_IMAGE && cur.pixels && cur.width > 0 && cur.height > 0) {
        c = make_image(x, cur);
        if (c == None) return;
        retired = r.image; // freed once nothing uses it
        r.image = c;
    } else if (cur.shape >= 1 && cur.shape < kShapeCount) {
        Cursor& slot = r.shapes[cur.shape];
        if (slot == None) slot = make_shape(x, cur.shape);
        c = slot;
    }
    if (c == None) return;
    r.current = c;
    for (auto& [hwnd, hw] : x.hosts) XDefineCursor(x.dpy, hw.xw, c);
    pointer_grab_cursor(x, c);
    if (retired != None) XFreeCursor(x.dpy, retired);
    XFlush(x.dpy);
}

void cursor_define(X11& x, XWindow w) {
    if (x.cursors.current != None) XDefineCursor(x.dpy, w, x.cursors.current);
}

void cursor_clip(X11& x, const RECT* rect) {
    CursorRoom& r = x.cursors;
    remove_barriers(x);
    if (rect && !r.xfixes) {
        if (!r.clip_refusal_told)
            std::fprintf(stderr, "winsys x11: the X server has no XFixes 5: ClipCursor holds "
                                 "only what the host sets itself\n");
        r.clip_refusal_told = true;
    }
    // Done when it returns: the user's next motion meets the barriers, or none.
    if (!rect || !r.xfixes) {
        XSync(x.dpy, False);
        return;
    }
    const int l = rect->left, t = rect->top, right = rect->right, b = rect->bottom;
    // Inside first: a barrier holds the pointer on the side it is on.
    XWindow root_ret = 0, child = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (XQueryPointer(x.dpy, x.root, &root_ret, &child, &px, &py, &wx, &wy, &mask) &&
        (px < l || px >= right || py < t || py >= b))
        XWarpPointer(x.dpy, None, x.root, 0, 0, 0, 0, std::clamp(px, l, right - 1),
                     std::clamp(py, t, b - 1));
    // A vertical barrier at x stops motion across it at x (coming from the
    // right) or at x - 1 (coming from the left): the right and bottom edges lie
    // just outside, as the rectangle's do.
    r.barriers.push_back(
        XFixesCreatePointerBarrier(x.dpy, x.root, l, t, l, b, BarrierPositiveX, 0, nullptr));
    r.barriers.push_back(XFixesCreatePointerBarrier(x.dpy, x.root, right, t, right, b,
                                                    BarrierNegativeX, 0, nullptr));
    r.barriers.push_back(
        XFixesCreatePointerBarrier(x.dpy, x.root, l, t, right, t, BarrierPositiveY, 0, nullptr));
    r.barriers.push_back(
        XFixesCreatePointerBarrier(x.dpy, x.root, l, b, right, b, BarrierNegativeY, 0, nullptr));
    XFlush(x.dpy);
}

} // namespace x11
