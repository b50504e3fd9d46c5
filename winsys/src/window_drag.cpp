// Moving and sizing a window by a drag on its caption or its sizing border:
// what DefWindowProc does with WM_SYSCOMMAND SC_MOVE and SC_SIZE.
//
// | real system                                   | here                                      |
// |-----------------------------------------------|-------------------------------------------|
// | an outline follows the pointer; the window    | the window itself follows, each step a    |
// |  moves once, on the release                   |  MoveWindow with its WM_MOVE and WM_SIZE  |
// | the keyboard moves and sizes too              | the mouse only                            |
//
// A top-level window under a window manager is handed to it (the driver's
// move_resize), so that its snapping and workspaces work; the manager's
// result comes back as the window's new rectangle.
#include "seam.h"
#include "wm.h"

#include <winsys/classic.h>

#include <algorithm>

namespace ws {
namespace {

// Which sides of the rectangle a border's edge moves.
struct Sides {
    bool left, right, top, bottom;
};
Sides sides_of(uint16_t edge) {
    return Sides{edge == 1 || edge == 4 || edge == 7, edge == 2 || edge == 5 || edge == 8,
                 edge >= 3 && edge <= 5, edge >= 6 && edge <= 8};
}

// One dimension sized by a drag of d, kept within the limits, from the side that moves.
void size_along(int& low, int& high, int start_low, int start_high, bool moves_low, bool moves_high,
                int d, int least, int most) {
    if (!moves_low && !moves_high) return;
    const int wanted = start_high - start_low + (moves_high ? d : -d);
    const int size = std::clamp(wanted, least, std::max(least, most));
    if (moves_low)
        low = start_high - size;
    else
        high = start_low + size;
}

} // namespace

void drag_window(HWND hwnd, uint16_t edge, POINT at) {
    Window* w = window_get(hwnd);
    if (!w || edge > 8 || (w->style & WS_MAXIMIZE)) return;
    if (edge != 0 && (w->style & (WS_MINIMIZE | WS_THICKFRAME)) != WS_THICKFRAME) return;
    if (w->tree_parent == desktop() && driver_move_resize(hwnd, edge, at)) return;
    const MINMAXINFO limits = edge ? window_track_limits(hwnd) : MINMAXINFO{};
    if ((w = window_get(hwnd)) == nullptr) return;
    const Box start = w->rect;
    const Sides sides = sides_of(edge);
    track_mouse(hwnd, [&](const MSG& m) {
        if (m.message != WM_MOUSEMOVE && m.message != WM_LBUTTONUP) return;
        const Window* now = window_get(hwnd);
        if (!now) return;
        const int dx = m.pt.x - at.x, dy = m.pt.y - at.y;
        Box r = start;
        if (edge == 0) {
            r = start.moved(dx, dy);
        } else {
            size_along(r.left, r.right, start.left, start.right, sides.left, sides.right, dx,
                       limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
            size_along(r.top, r.bottom, start.top, start.bottom, sides.top, sides.bottom, dy,
                       limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
        }
        if (r == now->rect) return;
        MoveWindow(hwnd, static_cast<int16_t>(r.left), static_cast<int16_t>(r.top),
                   static_cast<int16_t>(r.width()), static_cast<int16_t>(r.height()), TRUE);
    });
}

} // namespace ws
