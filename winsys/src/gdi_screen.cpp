// The screen as a device: contexts from GetDC(0) and CreateDC("DISPLAY") draw
// over every window and read what the screen shows.
//
// A driver that reads and draws its real screen (x11) does both itself.
// Otherwise the screen is the composed desktop: what a screen context draws
// is kept over it, window by window as they show at each point, until the
// window there repaints (draws and gives its context back, moves, shows or
// hides).
//
// | real system                                 | here                                    |
// |---------------------------------------------|-----------------------------------------|
// | devices other than the display              | none: CreateDC of another answers 0     |
// | drawing lasts until the window repaints     | the same; on x11 until the server's     |
// |                                             | window does (a compositor: never shown) |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace ws {
namespace {

// Zeroed memory from calloc: a large block comes as untouched pages, so a
// desktop of 32767 x 32767 costs only the boxes its screen contexts touch.
template <class T> struct Lazy {
    T* data = nullptr;
    size_t size = 0;
    Lazy() = default;
    Lazy(const Lazy&) = delete;
    Lazy& operator=(const Lazy&) = delete;
    ~Lazy() { std::free(data); }
    bool fit(size_t n) {
        if (size == n && data) return true;
        std::free(data);
        data = static_cast<T*>(std::calloc(n, sizeof(T)));
        size = data ? n : 0;
        return data != nullptr;
    }
    void clear() {
        std::free(data);
        data = nullptr;
        size = 0;
    }
};

struct Screen {
    // What screen contexts work on: the screen's pixels, fetched box by box.
    Lazy<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // Without a driver's screen: what they drew, and where (a byte a pixel).
    Lazy<uint32_t> overlay;
    Lazy<uint8_t> mask;
    Box marked{}; // holds every marked pixel
};

Immortal<Screen> state;
Screen& scr() {
    return state.value;
}

Box desktop_box() {
    const Window* d = desktop();
    return d ? window_box(d) : Box{};
}

} // namespace

Pixmap screen_pixmap() {
    Screen& s = scr();
    const Box d = desktop_box();
    if (s.width != d.width() || s.height != d.height()) {
        s.width = d.width();
        s.height = d.height();
        s.overlay.clear();
        s.mask.clear();
        s.marked = Box{};
    }
    if (s.width <= 0 || s.height <= 0 ||
        !s.pixels.fit(static_cast<size_t>(s.width) * static_cast<size_t>(s.height)))
        return Pixmap{};
    return Pixmap{s.pixels.data, s.width, s.height, s.width};
}

void screen_fetch(Box box) {
    const Pixmap p = screen_pixmap();
    box = intersect(box, p.bounds());
    if (!p.pixels || box.empty()) return;
    if (driver_reads_screen()) {
        damage_present(false); // the screen shows what the host drew so far
        if (driver_read_screen(box, p.row(box.top) + box.left, p.stride)) return;
    }
    compose_area(p.pixels, p.stride, box);
}

void screen_drew(Box box) {
    Screen& s = scr();
    const Pixmap p = screen_pixmap();
    box = intersect(box, p.bounds());
    if (!p.pixels || box.empty()) return;
    if (driver_reads_screen() && driver_draw_screen(box, p.row(box.top) + box.left, p.stride))
        return;
    const size_t n = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
    if (s.overlay.size != n && !s.overlay.fit(n)) return;
    if (s.mask.size != n && !s.mask.fit(n)) return;
    const size_t w = static_cast<size_t>(box.width());
    for (int y = box.top; y < box.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * s.width + box.left;
        std::memcpy(s.overlay.data + at, p.row(y) + box.left, w * sizeof(uint32_t));
        std::memset(s.mask.data + at, 1, w);
    }
    s.marked = s.marked.empty() ? box : unite(s.marked, box);
    if (driver_live) damage_add(box);
}

void screen_overlay_paint(uint32_t* pixels, int stride, const Box& area) {
    const Screen& s = scr();
    if (s.marked.empty() || !s.mask.data) return;
    const Box box = intersect(area, s.marked);
    for (int y = box.top; y < box.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * s.width;
        uint32_t* out = pixels + static_cast<ptrdiff_t>(y - area.top) * stride - area.left;
        for (int x = box.left; x < box.right; ++x)
            if (s.mask.data[at + x]) out[x] = s.overlay.data[at + x];
    }
}

void screen_overlay_clear(const Box& area) {
    Screen& s = scr();
    if (s.marked.empty() || !s.mask.data) return;
    const Box box = intersect(area, s.marked);
    for (int y = box.top; y < box.bottom; ++y)
        std::memset(s.mask.data + static_cast<size_t>(y) * s.width + box.left, 0,
                    static_cast<size_t>(box.width()));
    if (box == s.marked) s.marked = Box{};
}

void screen_reset() {
    Screen& s = scr();
    s.pixels.clear();
    s.overlay.clear();
    s.mask.clear();
    s.width = s.height = 0;
    s.marked = Box{};
}

} // namespace ws

using namespace ws;

HDC CreateDC(LPCSTR driver, LPCSTR /*device*/, LPCSTR /*output*/, const void* /*init_data*/) {
    WS_OWNER_ONLY(0);
    if (!driver || strcasecmp(driver, "DISPLAY") != 0) return 0;
    return screen_dc(true);
}
