/*
 * Plays pointer and keyboard input into an X server through XTest and watches the window tree for
 * the outcome. The waits hand until() a lambda that asks the server for the current state instead
 * of reading it out of an event, so it does not matter which event woke them. They depend on the
 * event mask that the Driver constructor selects on the root, and on its error handler, because a
 * window can vanish between being found and being queried.
 */
#include "xserver.h"

#include "xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xtest {
namespace {

// A child of the root holding w, w itself if it is one.
::Window root_child(Display* dpy, ::Window w) {
    // Climbs one parent per pass. For a client inside a frame, the first pass moves to the frame,
    // and the second sees the root above it and returns the frame. The root's own parent is 0,
    // which ends the loop with 0.
    for (int depth = 0; depth < 8 && w; ++depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
        if (children) XFree(children);
        if (parent == root) return w;
        w = parent;
    }
    return 0;
}

::Window find_named(Display* dpy, ::Window w, const char* title, int depth) {
    char* name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    // The window itself is compared before the depth is tested, so a depth of 3 from the root
    // covers the root and three levels under it.
    if (depth == 0) return 0;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    ::Window found = 0;
    // XQueryTree lists children from bottom to top, so counting down searches the topmost window
    // and its subtree first.
    for (unsigned i = n; i-- > 0 && !found;) found = find_named(dpy, children[i], title, depth - 1);
    if (children) XFree(children);
    return found;
}

// Xlib's default handler ends the process on a protocol error. With this one the failed call just
// reports failure, which the callers test.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

std::string program(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t colon = dirs.find(':', at);
        // The last entry has no colon after it. For "/usr/bin:/bin" the second pass runs from 9 to
        // 13, then at becomes 14, past the size of 13, and the loop ends.
        if (colon == std::string::npos) colon = dirs.size();
        std::string candidate = dirs.substr(at, colon - at) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = colon + 1;
    }
    return "";
}

Driver::Driver(Display* dpy) : dpy_(dpy) {
    XSetErrorHandler(ignore_errors); // windows of others go while we look at them
    // Map, unmap and configure events of top-level windows, and changes to the root's properties,
    // which wait_manager reads, are what wake until().
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask | PropertyChangeMask);
    XSync(dpy_, False);
}

void Driver::sync() {
    XSync(dpy_, False);
}

void Driver::move(int x, int y) {
    // -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    sync();
}

void Driver::move_by(int dx, int dy) {
    XTestFakeRelativeMotionEvent(dpy_, dx, dy, CurrentTime);
    sync();
}

void Driver::warp(int x, int y) {
    XWarpPointer(dpy_, None, DefaultRootWindow(dpy_), 0, 0, 0, 0, x, y);
    sync();
}

void Driver::button(int button, bool down) {
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    sync();
}

void Driver::key(const char* keysym_name, bool down) {
    KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym_name));
    XTestFakeKeyEvent(dpy_, code, down ? True : False, CurrentTime);
    sync();
}

void Driver::type_text(const char* text) {
    for (const char* c = text; *c; ++c) {
        // The character serves as its own keysym name, which holds for letters and digits. No
        // Shift is pressed, so 'A' and 'a' press the same key.
        char name[2] = {*c, 0};
        key(name, true);
        key(name, false);
    }
}

bool Driver::until(const std::function<bool()>& done) {
    // Looked at again after each event on the root: the changes waited for make one.
    return done() || xvfb::wait_event(dpy_, kWaitMs, [&](const XEvent&) { return done(); });
}

::Window Driver::find(const char* title) {
    return find_named(dpy_, DefaultRootWindow(dpy_), title, 3);
}

::Window Driver::wait_mapped(const char* title) {
    ::Window w = 0;
    bool shown = until([&] {
        w = find(title);
        XWindowAttributes a;
        return w && XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    });
    // w may hold a window that was found but not yet viewable when time ran out.
    return shown ? w : 0;
}

bool Driver::wait_gone(const char* title) {
    return until([&] {
        ::Window w = find(title);
        XWindowAttributes a;
        // Unmapped counts as gone, and so does a window destroyed between the search and the
        // query.
        return !w || !XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable;
    });
}

bool Driver::wait_framed(::Window window) {
    return until([&] {
        ::Window top = root_child(dpy_, window);
        XWindowAttributes a;
        // A manager frames a window by reparenting it, so a top-level ancestor other than the
        // window itself is the frame.
        return top && top != window && XGetWindowAttributes(dpy_, window, &a) &&
               a.map_state == IsViewable;
    });
}

bool Driver::wait_manager() {
    Atom wm_s0 = XInternAtom(dpy_, "WM_S0", False);
    Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
    return until([&] {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // A missing property also returns Success, with n at 0, hence the check of the item count.
        bool marked = XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False,
                                         XA_WINDOW, &type, &format, &n, &after, &data) == Success &&
                      n == 1;
        if (data) XFree(data);
        return marked && XGetSelectionOwner(dpy_, wm_s0) != None;
    });
}

// Attributes give a position relative to the parent, so the child of the root is measured, not the
// window. The size includes the border on both sides. On failure the outputs are left untouched.
bool Driver::geometry(::Window window, int* x, int* y, int* width, int* height) {
    ::Window top = root_child(dpy_, window);
    XWindowAttributes a;
    if (!top || !XGetWindowAttributes(dpy_, top, &a)) return false;
    *x = a.x;
    *y = a.y;
    *width = a.width + 2 * a.border_width;
    *height = a.height + 2 * a.border_width;
    return true;
}

bool Driver::wait_at(::Window window, int x, int y) {
    return until([&] {
        int gx = 0, gy = 0, gw = 0, gh = 0;
        return geometry(window, &gx, &gy, &gw, &gh) && gx == x && gy == y;
    });
}

bool Driver::origin(::Window window, int* x, int* y) {
    ::Window child = 0;
    return XTranslateCoordinates(dpy_, window, DefaultRootWindow(dpy_), 0, 0, x, y, &child);
}

bool Driver::wait_origin(::Window window, int x, int y) {
    return until([&] {
        int ox = 0, oy = 0;
        return origin(window, &ox, &oy) && ox == x && oy == y;
    });
}

bool xwininfo_corner(const std::string& display, ::Window window, int* x, int* y) {
    char command[128];
    std::snprintf(command, sizeof command, "xwininfo -display %s -id 0x%lx 2>/dev/null",
                  display.c_str(), window);
    FILE* p = popen(command, "r");
    if (!p) return false;
    char line[256];
    bool gx = false, gy = false;
    while (std::fgets(line, sizeof line, p)) {
        // Each line of output is tried for both coordinates. One may have been stored even when
        // the result is false.
        if (std::sscanf(line, " Absolute upper-left X: %d", x) == 1) gx = true;
        if (std::sscanf(line, " Absolute upper-left Y: %d", y) == 1) gy = true;
    }
    pclose(p);
    return gx && gy;
}

} // namespace xtest
