#include <demo/odometer.h>

#if DEMO_WITH_X11
#include <X11/Xlib.h>
#endif

#include <cstdlib>

namespace demo {

double display_dpi() {
#if DEMO_WITH_X11
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return kNominalDpi;
    Display* display = XOpenDisplay(name);
    if (!display) return kNominalDpi;
    const int screen = DefaultScreen(display);
    const int px = DisplayWidth(display, screen), mm = DisplayWidthMM(display, screen);
    XCloseDisplay(display);
    // A server that reports no size gets the nominal density.
    return px > 0 && mm > 0 ? px * 25.4 / mm : kNominalDpi;
#else
    return kNominalDpi;
#endif
}

} // namespace demo
