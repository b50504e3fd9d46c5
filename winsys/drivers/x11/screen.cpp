// The screen as a device: reading what the root shows, every client's window
// included, and drawing over all of them with a GC that includes inferiors.
// Under a compositing manager the root holds no window's pixels and what is
// drawn there is hidden under the composited windows.
#include "x11.h"

#include <X11/Xutil.h>

#include <cstring>

namespace x11 {

BOOL screen_read(X11& x, const RECT& r, uint32_t* pixels, int32_t stride) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return FALSE;
    XImage* image = XGetImage(x.dpy, x.root, r.left, r.top, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return FALSE;
    const bool ok = image->bits_per_pixel == 32;
    if (ok)
        for (int y = 0; y < h; ++y) {
            const auto* from =
                reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
            uint32_t* to = pixels + static_cast<ptrdiff_t>(y) * stride;
            for (int i = 0; i < w; ++i) to[i] = from[i] & 0x00FFFFFFu;
        }
    XDestroyImage(image);
    return ok ? TRUE : FALSE;
}

BOOL screen_draw(X11& x, const RECT& r, const uint32_t* pixels, int32_t stride) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return FALSE;
    if (!x.root_gc) {
        XGCValues gv{};
        gv.subwindow_mode = IncludeInferiors;
        gv.graphics_exposures = False;
        x.root_gc = XCreateGC(x.dpy, x.root, GCSubwindowMode | GCGraphicsExposures, &gv);
    }
    XImage* image = XCreateImage(
        x.dpy, x.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
        static_cast<unsigned>(w), static_cast<unsigned>(h), 32, stride * 4);
    if (!image) return FALSE;
    XPutImage(x.dpy, x.root, x.root_gc, image, 0, 0, r.left, r.top, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    image->data = nullptr; // the core's pixels
    XDestroyImage(image);
    XFlush(x.dpy); // shown at once, as on a screen
    return TRUE;
}

} // namespace x11
