// Private interface between the parts of winsys.  Nothing here is exported.
//
// Ownership: handles.cpp owns the one 16-bit handle space; memory.cpp and
// module.cpp the kernel; window.cpp, message.cpp, input.cpp and hook.cpp the
// window manager; the gdi_*.cpp files bitmaps, brushes, contexts, blits, text
// and the composed screen; sim.cpp the clock, faults, counters and reset;
// driver.cpp the display driver and damage.cpp what changed on its screen
// (their interface: seam.h).
#pragma once

#include "rect.h"
#include "state.h"
#include "thread.h"
#include "trace.h"

#include <winsys/module.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace ws {

// ---- handles.cpp: one handle space shared by every kind, so a handle of the
// wrong kind fails exactly like one that names nothing.  Values are never 0;
// fresh values are issued first and freed ones are reused oldest first.
// Foreign: another application's window, mirrored by a display driver (foreign.cpp).
// Cursor: a cursor or an icon (cursor.cpp).
enum class Kind : uint8_t {
    None,
    Global,
    Module,
    Window,
    Bitmap,
    Brush,
    Pen,
    DC,
    Foreign,
    Cursor,
    Font
};

uint16_t handle_new(Kind kind, void* object); // 0 when the space is full
void* handle_object(Kind kind, uint16_t handle);
Kind handle_kind(uint16_t handle);
void handle_delete(uint16_t handle);
template <class T> T* lookup(Kind kind, uint16_t handle) {
    return static_cast<T*>(handle_object(kind, handle));
}

// Runs body; a failed allocation inside becomes `failure`, so that running out
// of memory never throws out of an export.
template <class R, class F> R failing_with(R failure, F&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return failure;
    }
}

// What an out parameter holds after a call that failed: nothing.
template <class T> void clear(T* out) {
    if (out) *out = T{};
}

// Files an object under a new handle of its kind in a map keyed by handle and
// gives it its handle; 0, with nothing filed, when handles or memory run out.
template <class Map, class T> uint16_t file_new(Map& map, Kind kind, std::unique_ptr<T>& object) {
    T* raw = object.get();
    const uint16_t handle = handle_new(kind, raw);
    if (!handle) return 0;
    if (!failing_with(false, [&] { return map.emplace(handle, std::move(object)).second; })) {
        handle_delete(handle);
        return 0;
    }
    raw->handle = handle;
    return handle;
}

// ---- sim.cpp
DWORD now();                  // virtual milliseconds
bool fault_hit(WsimFault op); // consumes one scheduled fault of that kind
extern bool faults_scheduled; // false until wsim_fail: hot paths skip fault_hit
void faults_reset();
// True while a reset runs that numbers handles from the start again.
bool reset_renumbers();

// ---- memory.cpp
void memory_counters(WsimCounters& out);

// ---- low.cpp: memory and procedure values that fit a LONG, when the Win16
// entry set its allocator; otherwise the ordinary heap and plain addresses.
void* low_allocate(size_t bytes); // null when none is left
void low_release(void* block);
// Procedures are told apart by identity: a thunk stands for its target.
LONG proc_as_long(void (*proc)(void));
void (*proc_from_long(LONG value))(void);
void (*proc_identity(void (*proc)(void)))(void); // the target of a thunk, else proc
template <class P> P proc_cast(void (*p)(void)) {
    return reinterpret_cast<P>(p);
}
template <class P> void (*proc_generic(P p))(void) {
    return reinterpret_cast<void (*)(void)>(p);
}
// A procedure's answer is its sign-extended low 32 bits: old code returns a
// LONG and leaves the register's upper half as it was.
inline LRESULT answer32(LRESULT r) {
    return static_cast<LONG>(r);
}
// A record passed in lParam: in low memory when there is an allocator, else
// where the caller keeps it.
template <class T> class LowRecord {
  public:
    explicit LowRecord(T& local) : at_(&local) {
        if (void* p = low_allocate(sizeof(T))) {
            at_ = new (p) T(local);
            low_ = true;
        }
    }
    ~LowRecord() {
        if (low_) low_release(at_);
    }
    LowRecord(const LowRecord&) = delete;
    LowRecord& operator=(const LowRecord&) = delete;
    T* get() const { return at_; }
    LPARAM lparam() const { return reinterpret_cast<LPARAM>(at_); }

  private:
    T* at_;
    bool low_ = false;
};

// ---- module.cpp
bool module_valid(HMODULE module);
void modules_collect(); // closes shared objects whose usage reached 0; safe points only
void module_counters(WsimCounters& out);

// ---- window.cpp: the window tree.
// Pixels from one row to the next for rows of `width` pixels.  Rows a multiple
// of 4 KiB apart all fall into one L1 cache set, so those get one line more.
constexpr int row_stride(int width) {
    return width > 0 && width % 1024 == 0 ? width + 16 : width;
}

struct Surface {
    int16_t width = 0;
    int16_t height = 0;
    int stride = 0;               // row_stride(width)
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top down, `stride` apart
    // Until something draws on a deferred surface it holds no pixels and every
    // pixel is `blank`: the desktop's, so that its size costs nothing by itself.
    uint32_t blank = 0;
    bool deferred() const { return pixels.empty() && width > 0 && height > 0; }
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * stride; }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * stride; }
};

// Frame metrics: WS_BORDER draws a one-pixel frame; WS_CAPTION (which includes
// WS_BORDER) adds a caption bar under the top frame; WS_THICKFRAME makes the
// frame a sizing border.  The caption's boxes are squares of its height.
constexpr int16_t kFrameWidth = 1;
constexpr int16_t kThickFrameWidth = 4;
constexpr int16_t kCaptionHeight = 18;
// A sizing border's corner codes reach this far along each side from a corner.
constexpr int16_t kCornerReach = kCaptionHeight + kThickFrameWidth;
// Default positions step down and right by this much: a caption with its frame.
constexpr int16_t kCascadeStep = kCaptionHeight + kFrameWidth + kThickFrameWidth;
// A minimized window: a box of the icon's size with a one-pixel frame, in a row
// along the bottom of its parent's client area, kIconSpacing apart.
constexpr int16_t kIconSize = 32;
constexpr int16_t kIconSpacing = 64;
// Scroll bars: their width, their arrows' and thumb's length.
constexpr int16_t kScrollSize = 17;
// A second press makes a double click within this many pixels of the first, on each axis.
constexpr int kDoubleClickDistance = 4;

struct Window {
    HWND handle = 0;
    uint32_t serial = 0; // unique per creation: tells a window from a later one on a reused handle
    std::string class_name;
    WNDPROC proc = nullptr;
    UINT class_style = 0;
    HBRUSH background = 0;
    DWORD style = 0;
    std::string title;
    HMENU id = 0;
    HINSTANCE instance = 0;
    struct WindowClass* cls = nullptr; // the class it was made of; it outlives its windows
    std::vector<uint8_t> extra;        // the class's cbWndExtra bytes, zeroed
    LONG ex_style = 0;
    Box normal{};                    // the rectangle to restore, while minimized or maximized
    bool restores_maximized = false; // minimized from maximized: SW_RESTORE maximizes it
    struct ScrollBar {
        int16_t min = 0, max = 100, pos = 0;
    } vscroll, hscroll;            // scrollbar.cpp
    Window* tree_parent = nullptr; // the parent child window, or the desktop for a top-level one
    Window* owner = nullptr;       // top-level windows only
    std::vector<Window*> children; // z-order, bottom first
    Box rect{};                    // whole window, relative to tree_parent's client origin
    Surface client;                // client-area pixels
    bool visible = false;
    bool has_update = false;
    bool erase = false;
    Box update{};           // client coordinates
    uint8_t destroying = 0; // 1 while being destroyed, 2 once told WM_DESTROY, 3 WM_NCDESTROY
    bool foreign = false;   // another application's, named by the driver's foreign_id
    uint64_t foreign_id = 0;
    uint64_t order = 0; // stacking key among its siblings, higher above; kept by window.cpp
    // hittest.cpp: a shown top-level window is filed for hit tests under this
    // box, in these cells of its index.
    bool filed = false;
    Box filed_box{};
    struct IndexCell* filed_in[4] = {};
    // damage.cpp: how a driver that gives the host's top-level windows real ones
    // last heard of this one, and whether it may have to hear again.
    struct Told {
        bool known = false; // the driver has a real window for it, shown or hidden
        bool shown = false;
        bool pending = false;
        Box rect{};
        HWND above = 0;
        std::string title;
        uint16_t state = 0; // WINSYS_DRIVER_WINDOW_*
    } told;
};

// Gives a deferred surface its pixels, all blank; false when out of memory.
bool surface_realize(Surface& surface);
Window* window_get(HWND hwnd);
Window* desktop();
// hittest.cpp: where windows lie.
int16_t frame_width(DWORD style);
int16_t caption_height(DWORD style);
// The caption's boxes, on the screen when b is the window's box there; empty
// when the style has none.  The system menu's at the left, the others at the right.
struct CaptionBoxes {
    Box menu, min, max;
};
CaptionBoxes caption_boxes(const Window* w, const Box& b);
int16_t vscroll_width(DWORD style); // the room a vertical scroll bar takes from the client area
int16_t hscroll_height(DWORD style);
// scrollbar.cpp: a scroll bar's parts on the screen, from the window's client
// box there; `bar` empty when the style has none, `thumb` empty when its range is.
struct ScrollParts {
    Box bar, less, more, thumb;
};
ScrollParts scroll_parts(const Window* w, bool vertical, const Box& client);
Box window_box(const Window* w); // on the screen
Box client_box(const Window* w); // on the screen; empty when the frame leaves none
// The shown top-level windows whose boxes overlap `box`, bottom first, at a
// cost that follows them rather than every window; false, with `out` empty,
// when memory ran out and the index cannot tell.
bool shown_over(const Box& box, std::vector<Window*>& out);
// Visits the desktop, then each visible top-level window bottom to top, each
// followed by its visible children, recursively: the order in which to paint.
template <class F> void visit_shown(Window* w, F& visit) {
    if (!w->visible) return;
    visit(w);
    for (size_t i = 0; i < w->children.size(); ++i) visit_shown(w->children[i], visit);
}
template <class F> void for_each_visible_window(F&& visit) {
    visit_shown(desktop(), visit);
}
void hooks_remove_module(HMODULE module); // hook.cpp: a module's hooks go when it unloads
bool hooks_running();                     // hook.cpp: a hook procedure is on the stack
// Creates the desktop of that size.  Until the first wsim_reset the window
// manager starts itself lazily with a 1024x768 desktop.
void user_start(int16_t width, int16_t height);
void user_counters(WsimCounters& out);

// ---- gdi: what the window manager needs of the graphics side.
bool brush_color(HBRUSH brush, uint32_t* rgb); // stock brushes included
void gdi_counters(WsimCounters& out);
// Draws text in the system font onto any surface, clipped.
void draw_text(Surface& surface, int x, int y, const char* text, size_t count, uint32_t rgb);

} // namespace ws
