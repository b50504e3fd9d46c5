// Other applications' windows, mirrored as windows of the desktop.
//
// | a real window system                          | here                                       |
// |-----------------------------------------------|--------------------------------------------|
// | every application's windows in one tree       | the driver reports the others' top-level   |
// |                                               | windows; each becomes a window of ours     |
// |                                               | without a procedure, pixels or children    |
// | another task's window answers every call      | it answers the calls that only read (name, |
// |                                               | class, rectangle, hit tests, parent); only |
// |                                               | MoveWindow and SetWindowPos act on it, by  |
// |                                               | the driver; all else fails as for no window|
// | its mouse messages go to its own queue        | they pass the hooks and are then dropped:  |
// |                                               | that application has its own input         |
//
// A mirrored window lives under the handle kind Foreign, so every call that
// looks a window up with window_get (painting, messages, capture, focus,
// destruction, titles) finds nothing there.  Its handle is freed the moment
// the driver reports it destroyed, and reused oldest first like any other.
#include "foreign.h"
#include "seam.h"
#include "wm.h"

namespace ws {
// The window epoch's owner defines this (window.cpp); mirrored windows are
// windows too, and move it the same way.
void window_freed();
} // namespace ws

#include <winsys/display.h>

#include <algorithm>
#include <new>
#include <string>

namespace ws {
namespace {

// A rectangle from a driver, never inside out.
Box normalized(const RECT& r) {
    Box b = box_of(r);
    b.right = std::max(b.right, b.left);
    b.bottom = std::max(b.bottom, b.top);
    return b;
}

// A top-level window of the desktop by handle, the host's or mirrored.
Window* top_level(HWND hwnd) {
    Window* w = any_window(hwnd);
    return (w && w->tree_parent == desktop()) ? w : nullptr;
}

} // namespace

Window* foreign_get(HWND hwnd) {
    return lookup<Window>(Kind::Foreign, hwnd);
}

Window* any_window(HWND hwnd) {
    Window* w = window_get(hwnd);
    return w ? w : foreign_get(hwnd);
}

BOOL foreign_move(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height) {
    Window* w = foreign_get(hwnd);
    if (!w) return FALSE;
    int right = std::clamp(x + std::max<int>(width, 0), -32768, 32767);
    int bottom = std::clamp(y + std::max<int>(height, 0), -32768, 32767);
    RECT rect{x, y, static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
    if (!driver_move_foreign(w->foreign_id, rect)) return FALSE;
    // Where it was asked to go, at once: a drag reads it back before the
    // server's answer comes, and that answer only confirms it.
    window_place(w, box_of(rect));
    return TRUE;
}

int16_t text_out(const std::string& text, LPSTR buffer, int16_t size) {
    if (!buffer || size <= 0) return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int16_t>(n);
}

namespace {
// A trace line of another application's window (channel foreign, only when
// named): the change as the message it would be, wParam whether it shows (for
// WM_CREATE and WM_SHOWWINDOW), lParam its screen position, then the title.
void trace_foreign(const Window* w, UINT change, WPARAM wParam) {
    if (!tracing(Channel::Foreign)) [[likely]]
        return;
    trace_line(Channel::Foreign, w->handle, change, wParam, MAKELPARAM(w->rect.left, w->rect.top),
               w->title.c_str());
}
} // namespace

HWND core_foreign_created(const WinsysDriverForeignWindow* fw) {
    if (!fw || !driver_live) return 0;
    Window* d = desktop();
    Window* w = window_new(Kind::Foreign);
    if (!w) return 0;
    w->foreign = true;
    w->foreign_id = fw->id;
    w->class_name = fw->class_name ? fw->class_name : "";
    w->title = fw->title ? fw->title : "";
    w->rect = normalized(fw->rect);
    w->tree_parent = d;
    Window* below = fw->above ? top_level(fw->above) : nullptr;
    if (fw->above && !below && !d->children.empty()) below = d->children.back(); // unknown: on top
    window_stack(w, below);
    window_set_visible(w, fw->visible != FALSE);
    trace_foreign(w, WM_CREATE, w->visible);
    return w->handle;
}

void core_foreign_destroyed(HWND hwnd) {
    Window* w = foreign_get(hwnd);
    if (!w) return;
    trace_foreign(w, WM_DESTROY, 0);
    window_unstack(w);
    handle_delete(w->handle);
    window_freed();
    delete w;
}

void core_foreign_moved(HWND hwnd, const RECT* rect) {
    Window* w = foreign_get(hwnd);
    if (!w || !rect) return;
    window_place(w, normalized(*rect));
    trace_foreign(w, WM_MOVE, 0);
}

void core_foreign_renamed(HWND hwnd, const char* title) {
    Window* w = foreign_get(hwnd);
    if (!w) return;
    w->title = title ? title : "";
    trace_foreign(w, WM_SETTEXT, 0);
}

void core_foreign_shown(HWND hwnd, BOOL visible) {
    Window* w = foreign_get(hwnd);
    if (!w) return;
    window_set_visible(w, visible != FALSE);
    trace_foreign(w, WM_SHOWWINDOW, w->visible);
}

void core_foreign_restacked(HWND hwnd, HWND above) {
    Window* w = foreign_get(hwnd);
    if (!w) return;
    Window* below = above ? top_level(above) : nullptr;
    if (above && (!below || below == w)) return;
    window_stack(w, below);
}

} // namespace ws

using namespace ws;

uint64_t winsys_foreign_id(HWND hwnd) {
    WS_OWNER_ONLY(0);
    Window* w = foreign_get(hwnd);
    return w ? w->foreign_id : 0;
}

int16_t GetClassName(HWND hwnd, LPSTR buffer, int16_t size) {
    WS_OWNER_ONLY(0);
    Window* w = any_window(hwnd);
    return w ? text_out(w->class_name, buffer, size) : 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
    WS_OWNER_ONLY(0);
    Window* p = any_window(parent);
    if (!p) return 0;
    const Box client = client_box(p);
    const POINT at{clamp16(client.left + point.x), clamp16(client.top + point.y)};
    if (!client.contains(at)) return 0;
    for (size_t i = p->children.size(); i-- > 0;)
        if (window_box(p->children[i]).contains(at)) return p->children[i]->handle;
    return p->handle;
}

// The real call places the window below insert_after; so does this one.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int16_t x, int16_t y, int16_t width, int16_t height,
                  UINT flags) {
    WS_OWNER_ONLY(FALSE);
    Window* w = any_window(hwnd);
    if (!w || w == desktop()) return FALSE;
    const RECT r = rect_of(w->rect); // in the parent's client coordinates, as MoveWindow takes them
    if (flags & SWP_NOMOVE) {
        x = r.left;
        y = r.top;
    }
    if (flags & SWP_NOSIZE) {
        width = static_cast<int16_t>(r.right - r.left);
        height = static_cast<int16_t>(r.bottom - r.top);
    }
    if (w->foreign) // another application keeps its own stacking
        return (flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)
                   ? TRUE
                   : foreign_move(hwnd, x, y, width, height);
    if (!(flags & SWP_NOZORDER) && insert_after != HWND_TOP) {
        Window* after = any_window(insert_after);
        if (!after || after == w || after->tree_parent != w->tree_parent) return FALSE;
    }
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) &&
        !MoveWindow(hwnd, x, y, width, height, (flags & SWP_NOREDRAW) ? FALSE : TRUE))
        return FALSE;
    if (flags & SWP_NOZORDER) return TRUE;
    if (insert_after == HWND_TOP) return BringWindowToTop(hwnd);
    // WM_MOVE and WM_SIZE may have destroyed either window.
    w = window_get(hwnd);
    Window* after = any_window(insert_after);
    if (!w || !after || after == w || after->tree_parent != w->tree_parent) return FALSE;
    // Directly below `after`: above the sibling under it, or at the bottom.
    const auto& siblings = w->tree_parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), after);
    Window* below = nullptr;
    while (at != siblings.begin() && !below)
        if (*--at != w) below = *at;
    window_stack(w, below);
    return TRUE;
}
