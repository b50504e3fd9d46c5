#include <demo/odometer.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace demo {

double display_dpi() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return kNominalDpi;
    Display* display = XOpenDisplay(name);
    if (!display) return kNominalDpi;
    const int screen = DefaultScreen(display);
    const int px = DisplayWidth(display, screen), mm = DisplayWidthMM(display, screen);
    XCloseDisplay(display);
    // A server that reports no size gets the nominal density.
    return px > 0 && mm > 0 ? px * 25.4 / mm : kNominalDpi;
}

} // namespace demo
