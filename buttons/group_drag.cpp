// Group window drag: while a type-6 button is held, every move shifts each
// window of the group list by the pointer's displacement, worked out from an
// anchor per window (the pointer position converted through that window's own
// client origin).
//
// The group follows the pointer only when the button window is itself in the
// list; a button window that stays put makes the group run ahead of the
// pointer, since each move then shifts it by the whole travel since the press.
// Positions go to MoveWindow as screen coordinates, unconverted, so a child
// window in the list lands at its screen position within its parent.
#include "state.h"

namespace krovetal {
namespace {

int count_group_windows() {
    int i = 0;
    while (i < QZ_GROUP_SIZE && lib.ghWndGroup[i] != 0) ++i;
    return i;
}

void anchor_group_window(HWND window, int16_t x, int16_t y, int16_t& ax, int16_t& ay) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    ax = point.x;
    ay = point.y;
}

// An entry that no longer names a window is not moved: the window system
// leaves its rectangle empty and refuses the move.
void move_group_window(HWND window, int16_t x, int16_t y, int16_t& ax, int16_t& ay) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    RECT rect{};
    GetWindowRect(window, &rect);
    const int16_t width = wrap16(rect.right - rect.left);
    const int16_t height = wrap16(rect.bottom - rect.top);
    const int16_t left = wrap16(point.x - ax + rect.left);
    const int16_t top = wrap16(point.y - ay + rect.top);
    MoveWindow(window, left, top, width, height, TRUE);
    ax = point.x;
    ay = point.y;
}

} // namespace

void start_group_move(int16_t x, int16_t y) {
    const int n = count_group_windows();
    for (int i = 0; i < n; ++i)
        anchor_group_window(lib.ghWndGroup[i], x, y, lib.gixAnchor[i], lib.giyAnchor[i]);
    lib.gbGroupMove = 1;
}

void follow_group_move(int16_t x, int16_t y) {
    const int n = count_group_windows();
    for (int i = 0; i < n; ++i)
        move_group_window(lib.ghWndGroup[i], x, y, lib.gixAnchor[i], lib.giyAnchor[i]);
}

void end_group_move(HWND hwnd) {
    lib.gbGroupMove = 0;
    for (int i = 0; i < QZ_GROUP_SIZE; ++i) {
        lib.gixAnchor[i] = 0;
        lib.giyAnchor[i] = 0;
    }
    PostMessage(hwnd, QZM_GROUPMOVEEND, 0, 0);
}

} // namespace krovetal

using namespace krovetal;

// A null list changes nothing.  Since 0 ends the group, the list is read up
// to and including its first 0 and the entries behind are cleared: a host may
// pass a list only as long as its group.
KROVETAL_EXPORT void QZBUTTONMULTIPLEWINDOW(const HWND* list) {
    if (!list) return;
    int i = 0;
    for (; i < QZ_GROUP_SIZE && list[i] != 0; ++i) lib.ghWndGroup[i] = list[i];
    for (; i < QZ_GROUP_SIZE; ++i) lib.ghWndGroup[i] = 0;
}
