// Windows: the window tree, z-order, visibility, sizes and text.
//
// | real system                                   | here                                      |
// |-----------------------------------------------|-------------------------------------------|
// | WM_NCCALCSIZE's answer sets the client area   | the frame follows the style; the answer   |
// |                                               | is not read                               |
// | owned windows kept above their owner          | no: z-order changes only on request       |
// | a click activates and raises a window         | activates only: z-order is deterministic  |
// | GWW_HWNDPARENT can be set                     | answers 0 and changes nothing             |
// | moved pixels copied, exposed parts repainted  | every window keeps its own pixels, so a   |
// |                                               | move exposes nothing; a resize with       |
// |                                               | repaint invalidates what it uncovered     |
// | SetWindowText sends WM_SETTEXT                | sets the text directly                    |
// | the desktop window paints the whole screen    | its pixels are made only once something   |
// |                                               | draws on it: until then all its colour    |
//
// Creation: WM_GETMINMAXINFO (WS_THICKFRAME only), WM_NCCREATE (FALSE refuses),
// WM_NCCALCSIZE, WM_CREATE (-1 refuses), WM_SIZE, WM_MOVE; with WS_VISIBLE then
// what ShowWindow(SW_SHOW) sends.  CW_USEDEFAULT in x places an overlapped
// window kCascadeStep further down and right than the last one so placed, back
// at the top-left once it would leave the screen, and in width makes it three
// quarters of the screen; for a child or a pop-up it counts as 0.
//
// Destruction order: owned windows first, then WM_DESTROY to the window and
// then to its children (parent before child), then each is freed with
// WM_NCDESTROY as its last message (child before parent).
// Geometry is 16-bit: sizes are kept within 0..16384 and positions so that the
// whole rectangle stays representable.
#include "foreign.h"
#include "not_provided.h"
#include "seam.h"
#include "wm.h"

#include <winsys/classic.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace ws {
namespace {

constexpr uint32_t kDesktopColor = 0x008080;
constexpr uint32_t kNoBrushColor = 0xFFFFFF; // what a window without a brush starts with
constexpr int kMaxSize = 16384;

// The last two windows looked up (a message loop and a hook's report window
// take turns): good while no window has been freed since.
struct LookupCache {
    uint32_t epoch = 0;
    HWND hwnd[2] = {0, 0};
    Window* window[2] = {nullptr, nullptr};
};

struct WindowState {
    LookupCache last_lookup;
    bool started = false;
    Window* desktop = nullptr;
    uint32_t next_serial = 1;
    int windows = 0;
    int cascade = 0; // the next default position's step
};

constinit Immortal<WindowState> state;
WindowState& st() {
    return state.value;
}

void ensure_started();

} // namespace

void window_freed() {
    ++epochs.windows_;
}
Window* window_new(Kind kind) {
    auto* w = new (std::nothrow) Window;
    if (!w) return nullptr;
    w->handle = handle_new(kind, w);
    if (!w->handle) {
        delete w;
        return nullptr;
    }
    w->serial = st().next_serial++;
    return w;
}
void geometry_changed() {
    ++epochs.geometry_;
}

namespace {

void ensure_started() {
    if (!st().started) user_start(1024, 768);
}

Window* top_level_of(Window* w) {
    while (w->tree_parent && w->tree_parent != st().desktop) w = w->tree_parent;
    return w;
}

// Sizes of the client area a window rectangle leaves.
int client_width(DWORD style, int width) {
    return std::max(0, width - 2 * frame_width(style) - vscroll_width(style));
}
int client_height(DWORD style, int height) {
    return std::max(0, height - 2 * frame_width(style) - caption_height(style) -
                           hscroll_height(style));
}

void fill(Surface& s, int x0, int y0, int x1, int y1, uint32_t rgb) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min<int>(x1, s.width);
    y1 = std::min<int>(y1, s.height);
    for (int y = y0; y < y1; ++y) std::fill(s.row(y) + x0, s.row(y) + x1, rgb);
}

uint32_t background_or_default(const Window* w) {
    uint32_t rgb = kNoBrushColor;
    window_background(w, &rgb);
    return rgb;
}

// A surface of the new size keeping the old pixels where the two overlap.
bool resize_surface(Window* w, int width, int height) {
    Surface& old = w->client;
    if (old.width == width && old.height == height) return true;
    Surface s;
    try {
        s.pixels.assign(static_cast<size_t>(row_stride(width)) * height, background_or_default(w));
    } catch (const std::bad_alloc&) {
        return false;
    }
    s.width = static_cast<int16_t>(width);
    s.height = static_cast<int16_t>(height);
    s.stride = row_stride(width);
    int keep_w = std::min<int>(width, old.width), keep_h = std::min<int>(height, old.height);
    for (int y = 0; y < keep_h; ++y) std::copy(old.row(y), old.row(y) + keep_w, s.row(y));
    w->client = std::move(s);
    return true;
}

// Keeps right = left + width representable in 16 bits.
void place(Window* w, int x, int y, int width, int height) {
    width = std::clamp(width, 0, kMaxSize);
    height = std::clamp(height, 0, kMaxSize);
    x = std::clamp(x, -32768, 32767 - width);
    y = std::clamp(y, -32768, 32767 - height);
    window_place(w, Box{x, y, x + width, y + height});
}

// A change to where or whether w shows, between the damage and reports of how
// it showed and of how it shows now, with the index following it.  Only a
// move keeps its place in the stacking and among the shown windows.
enum class Refile : bool { InPlace, Anew };
template <class F> void reshow(Window* w, Refile kind, F&& change) {
    damage_window(w);
    if (kind == Refile::Anew) index_unfile(w);
    change();
    geometry_changed();
    if (kind == Refile::Anew)
        index_file(w);
    else
        index_moved(w);
    damage_window(w);
}

// Stacking keys leave room between neighbours, so that a window put anywhere
// takes a key between theirs; only when there is none left are all renumbered.
constexpr uint64_t kOrderGap = uint64_t{1} << 32;
void assign_order(std::vector<Window*>& siblings, size_t at) {
    const uint64_t low = at > 0 ? siblings[at - 1]->order : 0;
    if (at + 1 == siblings.size()) {
        if (low < UINT64_MAX - kOrderGap) {
            siblings[at]->order = low + kOrderGap;
            return;
        }
    } else if (const uint64_t high = siblings[at + 1]->order; high - low > 1) {
        siblings[at]->order = low + (high - low) / 2;
        return;
    }
    for (size_t i = 0; i < siblings.size(); ++i) siblings[i]->order = (i + 1) * kOrderGap;
}

void free_window(Window* w) {
    if (driver_live) damage_freed(w);
    window_freed();
    window_unstack(w);
    handle_delete(w->handle);
    --st().windows;
    delete w;
}

void destroy(Window* w);
void release(Window* w);

// Destroys the top-level windows that w owns, including any created meanwhile.
void destroy_owned(Window* w) {
    for (;;) {
        Window* owned = nullptr;
        for (Window* t : st().desktop->children)
            if (t->owner == w && !t->destroying) owned = t;
        if (!owned) return;
        destroy(owned);
    }
}

void mark_destroying(Window* w) {
    w->destroying = std::max<uint8_t>(w->destroying, 1);
    for (Window* c : w->children) mark_destroying(c);
}

// WM_DESTROY to w, then to each child.  Any handler may destroy anything, so
// every window is looked up again after each message.
void send_destroy(HWND hwnd, uint32_t serial) {
    Window* w = window_live(hwnd, serial);
    if (!w || w->destroying == 2) return;
    w->destroying = 2;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if ((w = window_live(hwnd, serial)) == nullptr) return;
    std::vector<std::pair<HWND, uint32_t>> kids;
    for (Window* c : w->children) kids.emplace_back(c->handle, c->serial);
    for (auto [h, s] : kids) {
        Window* c = window_live(h, s);
        if (c && c->tree_parent == w) send_destroy(h, s);
        if (!window_live(hwnd, serial)) return;
    }
}

void release_children(Window* w) {
    while (!w->children.empty()) {
        Window* c = w->children.back();
        if (c->destroying)
            release(c);
        else
            destroy(c);
    }
}

// Frees w and everything under it, children first.  Children created during
// WM_DESTROY have had no WM_DESTROY yet and get the whole treatment.  A window
// told WM_DESTROY hears WM_NCDESTROY last, once its children are gone.
void release(Window* w) {
    release_children(w);
    if (w->destroying == 2) {
        w->destroying = 3;
        const HWND hwnd = w->handle;
        const uint32_t serial = w->serial;
        SendMessage(hwnd, WM_NCDESTROY, 0, 0);
        if ((w = window_live(hwnd, serial)) == nullptr) return;
        release_children(w);
    }
    destroy_owned(w);
    for (Window* t : st().desktop->children)
        if (t->owner == w) t->owner = nullptr; // one still being destroyed further up
    messages_forget(w);
    caret_forget(w->handle);
    input_forget(w);
    free_window(w);
}

void destroy(Window* w) {
    HWND hwnd = w->handle;
    uint32_t serial = w->serial;
    mark_destroying(w);
    destroy_owned(w);
    if ((w = window_live(hwnd, serial)) == nullptr) return;
    activation_leaves(w);
    if ((w = window_live(hwnd, serial)) == nullptr) return;
    window_set_visible(w, false);
    send_destroy(hwnd, serial);
    if ((w = window_live(hwnd, serial)) != nullptr) release(w);
}

// WM_CREATE's record and the strings it points at, together in low memory
// when there is an allocator (low.cpp), else the caller's.
class LowCreateStruct {
  public:
    explicit LowCreateStruct(CREATESTRUCT& local) : at_(&local) {
        const size_t name = std::strlen(local.lpszName) + 1;
        const size_t cls = std::strlen(local.lpszClass) + 1;
        auto* p = static_cast<char*>(low_allocate(sizeof local + name + cls));
        if (!p) return;
        char* text = p + sizeof local;
        std::memcpy(text, local.lpszName, name);
        std::memcpy(text + name, local.lpszClass, cls);
        at_ = new (p) CREATESTRUCT(local);
        at_->lpszName = text;
        at_->lpszClass = text + name;
        low_ = p;
    }
    ~LowCreateStruct() { low_release(low_); }
    LowCreateStruct(const LowCreateStruct&) = delete;
    LowCreateStruct& operator=(const LowCreateStruct&) = delete;
    LPARAM lparam() const { return reinterpret_cast<LPARAM>(at_); }

  private:
    CREATESTRUCT* at_;
    void* low_ = nullptr;
};

LRESULT desktop_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

bool overlapped(DWORD style) {
    return !(style & (WS_CHILD | WS_POPUP));
}

// Where the next default-placed overlapped window of that size goes.
POINT cascade_position(int width, int height) {
    const Window* d = st().desktop;
    int k = st().cascade;
    if (k > 0 && (k * kCascadeStep + width > d->client.width ||
                  k * kCascadeStep + height > d->client.height))
        k = 0;
    st().cascade = k + 1;
    return POINT{clamp16(k * kCascadeStep), clamp16(k * kCascadeStep)};
}

// The client origin in the parent's client area, as WM_MOVE tells it.
LPARAM move_lparam(const Window* w) {
    POINT o = client_origin(w);
    if (w->tree_parent) {
        POINT po = client_origin(w->tree_parent);
        o.x = static_cast<int16_t>(o.x - po.x);
        o.y = static_cast<int16_t>(o.y - po.y);
    }
    return MAKELPARAM(o.x, o.y);
}

// What WM_GETMINMAXINFO starts from: the screen with the frame outside it.
MINMAXINFO default_minmax(const Window* w) {
    const Window* area = w->tree_parent ? w->tree_parent : st().desktop;
    const int f = frame_width(w->style & ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE));
    const auto full_w = clamp16(area->client.width + 2 * f);
    const auto full_h = clamp16(area->client.height + 2 * f);
    MINMAXINFO m{};
    m.ptMaxSize = POINT{full_w, full_h};
    m.ptMaxPosition = POINT{clamp16(-f), clamp16(-f)};
    m.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    m.ptMaxTrackSize = POINT{full_w, full_h};
    return m;
}

// Sizes and moves w, then tells it: WM_MOVE when its client origin moved, then
// WM_SIZE of that kind when its client size changed or `always_size`.  A
// repaint invalidates what a resize uncovered, or the whole client area when
// the class redraws on a change of that dimension.  False when out of memory.
bool move_window(HWND hwnd, int x, int y, int width, int height, bool repaint, WPARAM kind,
                 bool always_size) {
    Window* w = window_get(hwnd);
    if (!w) return false;
    const LPARAM before = move_lparam(w);
    int old_cw = w->client.width, old_ch = w->client.height;
    int cw = client_width(w->style, std::clamp<int>(width, 0, kMaxSize));
    int ch = client_height(w->style, std::clamp<int>(height, 0, kMaxSize));
    if (!resize_surface(w, cw, ch)) return false;
    place(w, x, y, width, height);
    clip_update(w);
    const bool whole = ((w->class_style & CS_HREDRAW) && cw != old_cw) ||
                       ((w->class_style & CS_VREDRAW) && ch != old_ch);
    if (repaint && whole) {
        invalidate(w, nullptr, true);
    } else if (repaint && (cw > old_cw || ch > old_ch)) {
        // The uncovered strips, as one bounding rectangle.
        RECT grown{static_cast<int16_t>(ch > old_ch ? 0 : old_cw),
                   static_cast<int16_t>(cw > old_cw ? 0 : old_ch), static_cast<int16_t>(cw),
                   static_cast<int16_t>(ch)};
        invalidate(w, &grown, true);
    }
    const bool sized = always_size || cw != old_cw || ch != old_ch;
    const uint32_t serial = w->serial;
    if (const LPARAM after = move_lparam(w); after != before) SendMessage(hwnd, WM_MOVE, 0, after);
    if (sized && window_live(hwnd, serial)) SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(cw, ch));
    return true;
}

enum class Shape { Normal, Minimized, Maximized };
Shape shape_of(const Window* w) {
    if (w->style & WS_MINIMIZE) return Shape::Minimized;
    if (w->style & WS_MAXIMIZE) return Shape::Maximized;
    return Shape::Normal;
}

// The first free place in the row of icons along the bottom of w's parent.
Box icon_place(const Window* w) {
    const Window* parent = w->tree_parent;
    const int inset = (kIconSpacing - kIconSize) / 2;
    const int top = parent->client.height - kIconSize - inset;
    for (int slot = 0;; ++slot) {
        const int left = slot * kIconSpacing + inset;
        bool taken = false;
        for (const Window* c : parent->children)
            if (c != w && shape_of(c) == Shape::Minimized && c->rect.left == left) taken = true;
        if (!taken) return Box{left, top, left + kIconSize, top + kIconSize};
    }
}

// Minimizes, maximizes or restores w, telling it as the old system did.
void set_shape(HWND hwnd, Shape to) {
    Window* w = window_get(hwnd);
    if (!w || shape_of(w) == to) return;
    const uint32_t serial = w->serial;
    Box target = w->normal;
    if (to == Shape::Maximized) {
        MINMAXINFO m = default_minmax(w);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&m));
        if ((w = window_live(hwnd, serial)) == nullptr || shape_of(w) == to) return;
        target = Box{m.ptMaxPosition.x, m.ptMaxPosition.y, m.ptMaxPosition.x + m.ptMaxSize.x,
                     m.ptMaxPosition.y + m.ptMaxSize.y};
    } else if (to == Shape::Minimized) {
        target = icon_place(w);
    }
    if (shape_of(w) == Shape::Normal) w->normal = w->rect;
    w->restores_maximized = to == Shape::Minimized && shape_of(w) == Shape::Maximized;
    damage_window(w);
    w->style &= ~static_cast<DWORD>(WS_MINIMIZE | WS_MAXIMIZE);
    if (to == Shape::Minimized) w->style |= WS_MINIMIZE;
    if (to == Shape::Maximized) w->style |= WS_MAXIMIZE;
    geometry_changed();
    const WPARAM kind = to == Shape::Minimized   ? SIZEICONIC
                        : to == Shape::Maximized ? SIZEFULLSCREEN
                                                 : SIZENORMAL;
    if (!move_window(hwnd, target.left, target.top, target.width(), target.height(), true, kind,
                     true))
        return;
    if ((w = window_live(hwnd, serial)) != nullptr) {
        damage_window(w);
        invalidate(w, nullptr, true);
    }
}

// Frees a window that never got as far as WM_CREATE, without messages.
void discard(Window* w) {
    mark_destroying(w);
    release(w);
}

} // namespace

namespace {
template <class F> void each_window(Window* w, const F& f) {
    f(w);
    for (Window* c : w->children) each_window(c, f);
}
} // namespace

MINMAXINFO window_track_limits(HWND hwnd) {
    const Window* w = window_get(hwnd);
    MINMAXINFO m = w ? default_minmax(w) : MINMAXINFO{};
    if (w) SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&m));
    return m;
}

void class_background_changed(const WindowClass* c) {
    each_window(desktop(), [c](Window* w) {
        if (w->cls == c) w->background = c->background;
    });
}

void class_style_changed(const WindowClass* c) {
    each_window(desktop(), [c](Window* w) {
        if (w->cls == c) w->class_style = c->style;
    });
}

Window* window_get(HWND hwnd) {
    LookupCache& c = st().last_lookup;
    if (c.epoch == epochs.windows() && hwnd != 0) {
        if (hwnd == c.hwnd[0]) return c.window[0];
        if (hwnd == c.hwnd[1]) return c.window[1];
    } else if (c.epoch != epochs.windows()) {
        c = LookupCache{epochs.windows(), {0, 0}, {nullptr, nullptr}};
    }
    Window* w = lookup<Window>(Kind::Window, hwnd);
    if (w) {
        c.hwnd[1] = c.hwnd[0];
        c.window[1] = c.window[0];
        c.hwnd[0] = hwnd;
        c.window[0] = w;
    }
    return w;
}

Window* window_live(HWND hwnd, uint32_t serial) {
    Window* w = window_get(hwnd);
    return (w && w->serial == serial) ? w : nullptr;
}

Window* desktop() {
    ensure_started();
    return st().desktop;
}

bool window_shown(const Window* w) {
    for (; w; w = w->tree_parent)
        if (!w->visible) return false;
    return true;
}

void window_place(Window* w, const Box& rect) {
    if (w->rect == rect) return;
    reshow(w, Refile::InPlace, [&] { w->rect = rect; });
}

void window_set_visible(Window* w, bool on) {
    if (w->visible == on) return;
    reshow(w, Refile::Anew, [&] {
        w->visible = on;
        if (on)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    });
}

void window_stack(Window* w, Window* below) {
    auto& siblings = w->tree_parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), w);
    const bool linked = at != siblings.end();
    if (linked && (at == siblings.begin() ? nullptr : *(at - 1)) == below) return;
    const size_t from = static_cast<size_t>(at - siblings.begin());
    reshow(w, Refile::Anew, [&] {
        if (linked) siblings.erase(at);
        size_t to = 0;
        if (below) {
            const auto under = std::find(siblings.begin(), siblings.end(), below);
            if (under != siblings.end()) to = static_cast<size_t>(under - siblings.begin()) + 1;
        }
        siblings.insert(siblings.begin() + static_cast<long>(to), w);
        assign_order(siblings, to);
        if (linked && driver_live) damage_restacked(w, from, to);
    });
}

void window_unstack(Window* w) {
    if (!w->tree_parent) return;
    reshow(w, Refile::Anew, [&] {
        auto& siblings = w->tree_parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
        w->tree_parent = nullptr;
    });
}

bool window_background(const Window* w, uint32_t* rgb) {
    if (w == st().desktop) {
        *rgb = kDesktopColor;
        return true;
    }
    return w->background != 0 && brush_color(w->background, rgb);
}

void fill_client(Window* w, const Box& r) {
    uint32_t rgb = 0;
    if (!window_background(w, &rgb)) return;
    Surface& s = w->client;
    if (s.deferred() && (rgb == s.blank || !surface_realize(s))) return;
    fill(s, r.left, r.top, r.right, r.bottom, rgb);
}

bool surface_realize(Surface& s) {
    if (!s.deferred()) return true;
    return failing_with(false, [&] {
        s.pixels.assign(static_cast<size_t>(s.stride) * s.height, s.blank);
        return true;
    });
}

namespace {} // namespace

namespace {
bool any_of_class(const Window* w, const std::string& name) {
    for (const Window* c : w->children)
        if ((!c->foreign && c->class_name == name) || any_of_class(c, name)) return true;
    return false;
}
} // namespace

bool windows_of_class(const std::string& name) {
    const Window* d = st().desktop;
    return d && any_of_class(d, name);
}

void user_reset() {
    WindowState& s = st();
    if (s.desktop) {
        // No messages: a fresh desktop forgets everything at once.
        std::vector<Window*> all{s.desktop};
        for (size_t i = 0; i < all.size(); ++i)
            for (Window* c : all[i]->children) all.push_back(c);
        for (Window* w : all) {
            handle_delete(w->handle);
            delete w;
        }
    }
    window_freed();
    geometry_changed();
    index_reset();
    s.desktop = nullptr;
    s.next_serial = 1;
    s.windows = 0;
    s.cascade = 0;
    s.started = true; // wsim_reset creates the new desktop itself
}
namespace {
const ResetStep registered{Part::Windows, user_reset};
} // namespace

void user_start(int16_t width, int16_t height) {
    driver_fit_screen(width, height);
    WindowState& s = st();
    s.started = true;
    auto* d = new Window;
    d->handle = handle_new(Kind::Window, d);
    d->serial = s.next_serial++;
    d->class_name = "Desktop";
    d->proc = desktop_proc;
    d->style = WS_POPUP | WS_VISIBLE;
    d->visible = true;
    d->rect = Box{0, 0, width, height};
    d->client.width = width;
    d->client.height = height;
    d->client.stride = row_stride(width);
    d->client.blank = kDesktopColor; // deferred
    s.desktop = d;
    s.windows = 1;
    if (driver_live) damage_reset();
}

void user_counters(WsimCounters& out) {
    out.windows = st().windows;
    out.hooks = hooks_count();
    messages_counters(out);
}

} // namespace ws

using namespace ws;

HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int16_t x, int16_t y, int16_t width,
                  int16_t height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WS_OWNER_ONLY(0);
    Window* d = desktop();
    WindowClass* cls = class_find(class_name);
    if (!cls) return 0;
    Window* parent_w = nullptr;
    if (parent && ((parent_w = window_get(parent)) == nullptr || parent_w->destroying)) return 0;
    if ((style & WS_CHILD) && !parent_w) return 0;

    Window* w = window_new(Kind::Window);
    if (!w) return 0;
    w->proc = cls->proc;
    w->cls = cls;
    w->class_style = cls->style;
    w->background = cls->background;
    // Minimized or maximized only once it exists.
    w->style = style & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->id = menu;
    w->instance = instance;
    if (style & WS_CHILD) {
        w->tree_parent = parent_w;
    } else {
        w->tree_parent = d;
        if (parent_w && parent_w != d) w->owner = top_level_of(parent_w);
    }
    int ix = x, iy = y, iw = width, ih = height;
    if (width == CW_USEDEFAULT) {
        const bool big = overlapped(style);
        iw = big ? d->client.width * 3 / 4 : 0;
        ih = big ? d->client.height * 3 / 4 : 0;
    }
    if (x == CW_USEDEFAULT) {
        const POINT at = overlapped(style) ? cascade_position(iw, ih) : POINT{0, 0};
        ix = at.x;
        iy = at.y;
    }
    place(w, ix, iy, iw, ih);
    w->normal = w->rect;
    int cw = client_width(w->style, w->rect.width());
    int ch = client_height(w->style, w->rect.height());
    const bool made = failing_with(false, [&] {
        w->class_name = cls->name;
        w->title = (title && reinterpret_cast<uintptr_t>(title) > 0xFFFF) ? title : "";
        w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
        w->tree_parent->children.reserve(w->tree_parent->children.size() + 1);
        return true;
    });
    if (!made || !resize_surface(w, cw, ch)) {
        window_freed();
        handle_delete(w->handle);
        delete w;
        return 0;
    }
    const auto& siblings = w->tree_parent->children;
    window_stack(w, siblings.empty() ? nullptr : siblings.back());
    ++st().windows;

    HWND hwnd = w->handle;
    uint32_t serial = w->serial;
    if (style & WS_THICKFRAME) {
        MINMAXINFO m = default_minmax(w);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&m));
        if ((w = window_live(hwnd, serial)) == nullptr || w->destroying) return 0;
        const Box r = w->rect;
        const int fw = std::clamp<int>(r.width(), m.ptMinTrackSize.x,
                                       std::max(m.ptMinTrackSize.x, m.ptMaxTrackSize.x));
        const int fh = std::clamp<int>(r.height(), m.ptMinTrackSize.y,
                                       std::max(m.ptMinTrackSize.y, m.ptMaxTrackSize.y));
        if ((fw != r.width() || fh != r.height()) &&
            resize_surface(w, client_width(w->style, fw), client_height(w->style, fh))) {
            place(w, r.left, r.top, fw, fh);
            w->normal = w->rect;
        }
    }
    CREATESTRUCT cs{param,
                    instance,
                    menu,
                    parent,
                    height,
                    width,
                    y,
                    x,
                    static_cast<LONG>(style),
                    w->title.c_str(),
                    w->class_name.c_str()};
    {
        const LowCreateStruct nc(cs);
        if (!SendMessage(hwnd, WM_NCCREATE, 0, nc.lparam())) {
            if ((w = window_live(hwnd, serial)) != nullptr && !w->destroying) discard(w);
            return 0;
        }
    }
    if ((w = window_live(hwnd, serial)) == nullptr || w->destroying) return 0;
    RECT frame = rect_of(w->rect);
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&frame));
    if ((w = window_live(hwnd, serial)) == nullptr || w->destroying) return 0;
    cs.lpszName = w->title.c_str();
    cs.lpszClass = w->class_name.c_str();
    const LowCreateStruct low(cs);
    LRESULT answer = SendMessage(hwnd, WM_CREATE, 0, low.lparam());
    if ((w = window_live(hwnd, serial)) == nullptr) return 0;
    if (answer == -1) {
        if (!w->destroying) destroy(w);
        return 0;
    }
    SendMessage(hwnd, WM_SIZE, SIZENORMAL, MAKELPARAM(w->client.width, w->client.height));
    if ((w = window_live(hwnd, serial)) != nullptr) SendMessage(hwnd, WM_MOVE, 0, move_lparam(w));
    if ((w = window_live(hwnd, serial)) == nullptr) return 0;
    if (style & (WS_MINIMIZE | WS_MAXIMIZE))
        set_shape(hwnd, (style & WS_MINIMIZE) ? Shape::Minimized : Shape::Maximized);
    if ((style & WS_VISIBLE) && window_live(hwnd, serial)) ShowWindow(hwnd, SW_SHOW);
    return window_live(hwnd, serial) ? hwnd : 0;
}

BOOL DestroyWindow(HWND hwnd) {
    WS_OWNER_ONLY(FALSE);
    Window* w = window_get(hwnd);
    if (!w || w == st().desktop || w->destroying) return FALSE;
    destroy(w);
    return TRUE;
}

// An unknown command changes nothing and answers FALSE.
BOOL ShowWindow(HWND hwnd, int16_t command) {
    WS_OWNER_ONLY(FALSE);
    Window* w = window_get(hwnd);
    if (!w || command < SW_HIDE || command > SW_RESTORE) return FALSE;
    const BOOL was = w->visible ? TRUE : FALSE;
    if (w == st().desktop) return was;
    const uint32_t serial = w->serial;
    const bool show = command != SW_HIDE;
    if (show != w->visible) {
        SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if ((w = window_live(hwnd, serial)) == nullptr) return was;
    }
    switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        set_shape(hwnd, Shape::Minimized);
        break;
    case SW_SHOWMAXIMIZED:
        set_shape(hwnd, Shape::Maximized);
        break;
    case SW_SHOWNORMAL:
        set_shape(hwnd, Shape::Normal);
        break;
    case SW_RESTORE:
        set_shape(hwnd, w->restores_maximized && shape_of(w) == Shape::Minimized ? Shape::Maximized
                                                                                 : Shape::Normal);
        break;
    default:
        break;
    }
    if ((w = window_live(hwnd, serial)) == nullptr) return was;
    if (show != w->visible) {
        window_set_visible(w, show);
        if (show) invalidate(w, nullptr, true);
    }
    if (!show) {
        activation_leaves(w); // hidden, it passes the activation and the focus on
        return was;
    }
    const bool activates = show && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                           command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    const bool top = !(w->style & WS_CHILD);
    if (activates && top) activate(w, WA_ACTIVE);
    // SW_MINIMIZE passes the activation on.
    if (command == SW_MINIMIZE && top && (w = window_live(hwnd, serial)) != nullptr)
        activation_leaves(w);
    // An icon keeps the activation but not the focus; restored, it takes the focus back.
    if ((w = window_live(hwnd, serial)) != nullptr && show) {
        if ((w->style & WS_MINIMIZE) && focus_within(w))
            SetFocus(0);
        else if (!(w->style & (WS_MINIMIZE | WS_CHILD)) && GetActiveWindow() == hwnd && !GetFocus())
            SetFocus(hwnd);
    }
    return was;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    WS_OWNER_ONLY(FALSE);
    if (!proc) return FALSE;
    // Taken first: the procedure may create or destroy windows.
    std::vector<HWND> tops;
    for (const Window* w : st().desktop->children)
        if (!w->foreign) tops.push_back(w->handle);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (window_get(*it) && !proc(*it, lParam)) return FALSE;
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    WS_OWNER_ONLY(FALSE);
    return any_window(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    WS_OWNER_ONLY(FALSE);
    Window* w = any_window(hwnd);
    return (w && window_shown(w)) ? TRUE : FALSE;
}

HWND GetParent(HWND hwnd) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    if (!w || w == st().desktop) return 0;
    if (w->style & WS_CHILD) return w->tree_parent->handle;
    if ((w->style & WS_POPUP) && w->owner) return w->owner->handle;
    return 0;
}

// Negative indices name the window's fields, others its extra bytes; an offset
// past them answers 0 and changes nothing.
LONG GetWindowLong(HWND hwnd, int16_t index) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return w->ex_style;
    case GWL_WNDPROC:
        return window_proc_long(hwnd);
    default:
        return static_cast<LONG>(extra_get(w->extra, index, 4));
    }
}

// The style's frame takes effect at once; visibility, minimized and maximized
// stay as they are, for ShowWindow to change.
LONG SetWindowLong(HWND hwnd, int16_t index, LONG value) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    if (!w || w == st().desktop) return 0;
    switch (index) {
    case GWL_STYLE: {
        const LONG old = static_cast<LONG>(w->style);
        constexpr DWORD kKept = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;
        const DWORD style = (static_cast<DWORD>(value) & ~kKept) | (w->style & kKept);
        if (style == w->style) return old;
        damage_window(w);
        const DWORD before = w->style;
        w->style = style;
        const int cw = client_width(style, w->rect.width());
        const int ch = client_height(style, w->rect.height());
        if (!resize_surface(w, cw, ch)) {
            w->style = before;
            return 0;
        }
        clip_update(w);
        geometry_changed();
        damage_window(w);
        return old;
    }
    case GWL_EXSTYLE: {
        const LONG old = w->ex_style;
        w->ex_style = value;
        return old;
    }
    case GWL_WNDPROC:
        return set_window_proc_long(hwnd, value);
    default:
        return static_cast<LONG>(extra_set(w->extra, index, 4, static_cast<uint32_t>(value)));
    }
}

WORD GetWindowWord(HWND hwnd, int16_t index) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        if (w->style & WS_CHILD) return w->tree_parent->handle;
        return w->owner ? w->owner->handle : 0;
    case GWW_ID:
        return w->id;
    default:
        return static_cast<WORD>(extra_get(w->extra, index, 2));
    }
}

WORD SetWindowWord(HWND hwnd, int16_t index, WORD value) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    if (!w || w == st().desktop) return 0;
    switch (index) {
    case GWW_HINSTANCE:
        return std::exchange(w->instance, value);
    case GWW_ID:
        return std::exchange(w->id, value);
    case GWW_HWNDPARENT:
        return 0;
    default:
        return static_cast<WORD>(extra_set(w->extra, index, 2, value));
    }
}

// The first child of that ID, bottom of the stacking first.
HWND GetDlgItem(HWND dialog, int16_t id) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(dialog);
    if (!w) return 0;
    for (const Window* c : w->children)
        if ((c->style & WS_CHILD) && !c->destroying && c->id == static_cast<HMENU>(id))
            return c->handle;
    return 0;
}

int16_t GetDlgCtrlID(HWND hwnd) {
    WS_OWNER_ONLY(0);
    Window* w = window_get(hwnd);
    return (w && (w->style & WS_CHILD)) ? static_cast<int16_t>(w->id) : 0;
}

BOOL IsIconic(HWND hwnd) {
    WS_OWNER_ONLY(FALSE);
    Window* w = window_get(hwnd);
    return (w && (w->style & WS_MINIMIZE)) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    WS_OWNER_ONLY(FALSE);
    Window* w = window_get(hwnd);
    return (w && (w->style & WS_MAXIMIZE)) ? TRUE : FALSE;
}

// Answers whether it was disabled.  A disabled window loses the focus and
// takes no input.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WS_OWNER_ONLY(FALSE);
    Window* w = window_get(hwnd);
    if (!w || w->destroying || w == st().desktop) return FALSE;
    const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if ((enable != FALSE) != (was_disabled != FALSE)) return was_disabled;
    const uint32_t serial = w->serial;
    if (!enable && focus_within(w)) SetFocus(0);
    if ((w = window_live(hwnd, serial)) == nullptr) return was_disabled;
    if (enable)
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
        w->style |= WS_DISABLED;
    geometry_changed();
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

HWND GetDesktopWindow(void) {
    WS_OWNER_ONLY(0);
    return desktop()->handle;
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    WS_OWNER_ONLY(clear(rect));
    if (!rect) return;
    Window* w = any_window(hwnd);
    *rect = w ? rect_of(window_box(w)) : RECT{};
}

void GetClientRect(HWND hwnd, RECT* rect) {
    WS_OWNER_ONLY(clear(rect));
    if (!rect) return;
    Window* w = window_get(hwnd);
    *rect = w ? RECT{0, 0, w->client.width, w->client.height} : RECT{};
}

void ClientToScreen(HWND hwnd, POINT* point) {
    WS_OWNER_ONLY();
    Window* w = any_window(hwnd);
    if (!w || !point) return;
    POINT o = client_origin(w);
    point->x = static_cast<int16_t>(point->x + o.x);
    point->y = static_cast<int16_t>(point->y + o.y);
}

void ScreenToClient(HWND hwnd, POINT* point) {
    WS_OWNER_ONLY();
    Window* w = any_window(hwnd);
    if (!w || !point) return;
    POINT o = client_origin(w);
    point->x = static_cast<int16_t>(point->x - o.x);
    point->y = static_cast<int16_t>(point->y - o.y);
}

BOOL MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint) {
    WS_OWNER_ONLY(FALSE);
    Window* w = window_get(hwnd);
    if (!w) return foreign_move(hwnd, x, y, width, height);
    if (w == st().desktop) return FALSE;
    return move_window(hwnd, x, y, width, height, repaint != FALSE, SIZENORMAL, false) ? TRUE
                                                                                       : FALSE;
}

BOOL BringWindowToTop(HWND hwnd) {
    WS_OWNER_ONLY(FALSE);
    Window* w = window_get(hwnd);
    if (!w || w == st().desktop) return FALSE;
    Window* top = w->tree_parent->children.back();
    if (top != w) window_stack(w, top);
    return TRUE;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    WS_OWNER_ONLY();
    Window* w = window_get(hwnd);
    if (!text) text = "";
    if (!w || w->title == text) return;
    const bool set = failing_with(false, [&] { // out of memory: the text stays as it was
        w->title = text;
        return true;
    });
    if (set && driver_live) damage_title(w);
}

int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size) {
    WS_OWNER_ONLY(0);
    Window* w = any_window(hwnd);
    return w ? text_out(w->title, buffer, size) : 0;
}

void wsim_screen_size(int16_t* width, int16_t* height) {
    WS_OWNER_ONLY((clear(width), clear(height)));
    Window* d = desktop();
    if (width) *width = d->client.width;
    if (height) *height = d->client.height;
}
