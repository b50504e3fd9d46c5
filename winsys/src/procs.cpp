// GWL_WNDPROC and GCL_WNDPROC: a procedure as the LONG old code keeps it
// (`SetWindowLong (hwnd, GWL_WNDPROC, (LONG) NewProc)`).  A procedure above
// 2 GB goes out as a thunk below it, and a thunk that comes back is its
// target again (low.cpp), so subclassing and CallWindowProc see one procedure.
//
// A null procedure is refused: the window or class keeps its own and the
// answer is 0.
#include "wm.h"

namespace ws {
namespace {

template <class Slot> LONG swap_proc(Slot& slot, LONG value) {
    const auto proc = proc_cast<WNDPROC>(proc_from_long(value));
    if (!proc) return 0;
    const LONG old = proc_as_long(proc_generic(slot));
    slot = proc;
    return old;
}

WindowClass* class_of(HWND hwnd) {
    Window* w = window_get(hwnd);
    return w && !w->foreign ? class_find(w->class_name.c_str()) : nullptr;
}

} // namespace

LONG window_proc_long(HWND hwnd) {
    Window* w = window_get(hwnd);
    return w && w->proc ? proc_as_long(proc_generic(w->proc)) : 0;
}

LONG set_window_proc_long(HWND hwnd, LONG value) {
    Window* w = window_get(hwnd);
    return w && !w->foreign ? swap_proc(w->proc, value) : 0;
}

LONG class_proc_long(HWND hwnd) {
    WindowClass* c = class_of(hwnd);
    return c ? proc_as_long(proc_generic(c->proc)) : 0;
}

LONG set_class_proc_long(HWND hwnd, LONG value) {
    WindowClass* c = class_of(hwnd);
    return c ? swap_proc(c->proc, value) : 0;
}

} // namespace ws
