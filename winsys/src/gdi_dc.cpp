// Device contexts: display contexts on a window's client area or on the whole
// screen (gdi_screen.cpp), and memory contexts on a selected bitmap.
//
// | real system                                  | here                                   |
// |----------------------------------------------|----------------------------------------|
// | five cached display contexts                 | a settable limit, 5 by default         |
// | clipping regions                             | clipped to the surface                  |
// | SaveDC keeps the selected bitmap too         | a memory context keeps its bitmap       |
// | a context outliving its window: undefined    | it draws nothing until released        |
// | ReleaseDC with another window                | refused, the context stays out         |
// | bitmaps selected into display contexts       | refused; only memory contexts hold them |
// | the screen's drawing lost where windows repaint | the same: a window's drawing given back, |
// |                                              | or its moving, drops it there          |
#include "gdi_internal.h"
#include "seam.h"

#include <memory>
#include <unordered_map>

namespace ws {
namespace {

constexpr int kDefaultDcLimit = 5;

// Owns every context by its handle. The display count includes screen contexts made with created
// set, though only the others are held to the limit: with the limit at 5 and one created context
// out, GetDC can hand out four more.
struct Contexts {
    std::unordered_map<uint16_t, std::unique_ptr<DeviceContext>> all;
    int display = 0;
    int memory = 0;
    int limit = kDefaultDcLimit;
};

Immortal<Contexts> state;
Contexts& contexts() {
    return state.value;
}

// Fills in the stock brush, pen and font, then files the context. The holds and the count are
// taken only once a handle exists, so a failed filing leaves nothing to undo.
HDC new_dc(std::unique_ptr<DeviceContext> dc) {
    DeviceContext* raw = dc.get();
    raw->brush = GetStockObject(WHITE_BRUSH);
    raw->pen = GetStockObject(BLACK_PEN);
    raw->font = stock_font(SYSTEM_FONT);
    Contexts& c = contexts();
    HDC handle = file_new(c.all, Kind::DC, dc);
    if (!handle) return 0;
    state_hold(*raw, 1);
    ++(raw->memory ? c.memory : c.display);
    return handle;
}

// Gives back what the context holds selected, then forgets it.
void drop_dc(DeviceContext& dc) {
    state_hold(dc, -1);
    // SaveDC took a separate hold for each saved state, so each is given back separately.
    for (const DcState& saved : dc.saved) state_hold(saved, -1);
    if (Bitmap* bitmap = bitmap_get(dc.bitmap); bitmap && bitmap->selected_in == dc.handle)
        bitmap->selected_in = 0;
    Contexts& c = contexts();
    --(dc.memory ? c.memory : c.display);
    // Copied out because the erase destroys dc, and its handle field with it; dc must not be read
    // after that.
    HDC handle = dc.handle;
    handle_delete(handle);
    c.all.erase(handle);
}

// A null HWND stands for the desktop window.
const Window* window_of(HWND hwnd) {
    return hwnd ? window_get(hwnd) : desktop();
}

} // namespace

DeviceContext* dc_get(HDC dc) {
    return lookup<DeviceContext>(Kind::DC, dc);
}

// Adds by, 1 or -1, to the selection count of the brush, pen and font named in a state. A brush
// selected in one context that has been saved once counts 2. font_delete refuses a font while its
// count is above zero, so every hold needs its matching release. Bitmaps are not counted here;
// selected_in tracks them.
void state_hold(const DcState& held, int by) {
    if (Brush* brush = brush_get(held.brush)) brush->selections += by;
    if (Pen* pen = pen_get(held.pen)) pen->selections += by;
    if (Font* font = font_get(held.font)) font->selections += by;
}

// Gives an empty Pixmap unless the buffer holds exactly stride times height pixels, so a surface
// without matching storage is never drawn on.
Pixmap pixmap_of(Surface& s) {
    if (s.width <= 0 || s.height <= 0 || s.stride < s.width ||
        s.pixels.size() != static_cast<size_t>(s.stride) * static_cast<size_t>(s.height))
        return Pixmap{};
    return Pixmap{s.pixels.data(), s.width, s.height, s.stride};
}

void dc_drew(HDC handle, const Box& part) {
    if (!part.empty()) dc_drew(dc_get(handle), part);
}

void dc_fetch(HDC handle, const Box& box) {
    dc_fetch(dc_get(handle), box);
}

// Created contexts skip the limit check but are still counted as display contexts by new_dc.
HDC screen_dc(bool created) {
    if (!created && contexts().display >= contexts().limit) return 0;
    return failing_with<HDC>(0, [&] {
        auto dc = std::make_unique<DeviceContext>();
        dc->screen = true;
        dc->created = created;
        return new_dc(std::move(dc));
    });
}

// Finds the pixels behind a context: the screen's, the selected bitmap's or the window's client
// surface. An empty Pixmap means there is nothing to draw on, and callers must test for it.
Pixmap dc_pixmap(const DeviceContext* dc, bool write) {
    if (!dc) return Pixmap{};
    if (dc->screen) return screen_pixmap();
    if (dc->memory) {
        const Bitmap* bitmap = bitmap_get(dc->bitmap);
        // Stock bitmaps can be read through a context but not written.
        if (!bitmap || (write && bitmap->stock)) return Pixmap{};
        return Pixmap{bitmap->pixels, bitmap->width, bitmap->height, bitmap->stride, bitmap->mono};
    }
    // The handle must still lead to the same window object the context was taken on; a closed
    // window, or another one now under that handle, gives no pixels.
    Window* window = dc->window ? window_get(dc->window) : desktop();
    if (!window || window != dc->owner) return Pixmap{};
    if (!surface_realize(window->client)) return Pixmap{}; // out of memory: draws nothing
    return pixmap_of(window->client);
}

Pixmap dc_pixmap(HDC handle, bool write) {
    return dc_pixmap(dc_get(handle), write);
}

void dc_reset() {
    Contexts& c = contexts();
    // A handle is deleted only while it still leads to this very context, so an entry that now
    // belongs to something else is left alone.
    for (auto& [handle, dc] : c.all)
        if (handle_object(Kind::DC, handle) == dc.get()) handle_delete(handle);
    c.all.clear();
    c.display = 0;
    c.memory = 0;
    // A limit set through wsim_set_dc_limit does not survive a reset.
    c.limit = kDefaultDcLimit;
    screen_reset();
}
namespace {
const ResetStep registered{Part::Contexts, dc_reset};
} // namespace

void dc_counters(WsimCounters& out) {
    out.display_dcs = contexts().display;
    out.memory_dcs = contexts().memory;
}

} // namespace ws

using namespace ws;

// A negative limit becomes 0, which refuses every GetDC. Lowering the limit takes back no context
// already out; new ones are refused until the count falls below it.
void wsim_set_dc_limit(int limit) {
    WS_OWNER_ONLY();
    contexts().limit = limit < 0 ? 0 : limit;
}

HDC GetDC(HWND hwnd) {
    WS_OWNER_ONLY(0);
    const Window* window = window_of(hwnd);
    if (!window) return 0;
    if (fault_hit(WSIM_FAULT_GET_DC)) return 0;
    // screen_dc makes its own check of the limit.
    if (!hwnd) return screen_dc(false);
    if (contexts().display >= contexts().limit) return 0;
    return failing_with<HDC>(0, [&] {
        auto dc = std::make_unique<DeviceContext>();
        dc->window = hwnd;
        dc->owner = window;
        return new_dc(std::move(dc));
    });
}

int16_t ReleaseDC(HWND hwnd, HDC handle) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    // Memory and created contexts end through DeleteDC instead, and the window must be the one
    // given to GetDC.
    if (!dc || dc->memory || dc->created || dc->window != hwnd) return 0;
    // The owner is compared before it is used, since the window may have gone while the context
    // was out.
    if (!dc->screen && !dc->drawn.empty() && window_of(hwnd) == dc->owner) {
        // The window repainted there: what screen contexts drew over it is gone.
        const Box client = client_box(dc->owner);
        // The drawn box is in client coordinates and the overlay in screen ones: with the client
        // area at (100, 50), a box from (10, 10) to (20, 20) becomes (110, 60) to (120, 70).
        screen_overlay_clear(intersect(dc->drawn.moved(client.left, client.top), client));
        if (driver_live) damage_client(dc->owner, dc->drawn);
    }
    drop_dc(*dc);
    return 1;
}

HDC CreateCompatibleDC(HDC like) {
    WS_OWNER_ONLY(0);
    // The other context is only checked for being valid; nothing is copied from it.
    if (like && !dc_get(like)) return 0;
    if (fault_hit(WSIM_FAULT_CREATE_DC)) return 0;
    HBITMAP bitmap = stock_bitmap();
    if (!bitmap) return 0;
    return failing_with<HDC>(0, [&] {
        auto dc = std::make_unique<DeviceContext>();
        dc->memory = true;
        dc->bitmap = bitmap;
        return new_dc(std::move(dc));
    });
}

BOOL DeleteDC(HDC handle) {
    WS_OWNER_ONLY(FALSE);
    DeviceContext* dc = dc_get(handle);
    if (!dc || !(dc->memory || dc->created)) return FALSE;
    drop_dc(*dc);
    return TRUE;
}

// Tries the object as a bitmap, font, brush and pen in turn, and returns the handle it replaces,
// or 0 if nothing was selected.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    if (!dc) return 0;
    if (Bitmap* bitmap = bitmap_get(object)) {
        if (!dc->memory) return 0;
        // A bitmap that is not stock can be in only one memory context at a time; selecting it
        // again into the same one is allowed.
        if (!bitmap->stock && bitmap->selected_in && bitmap->selected_in != handle) return 0;
        HBITMAP previous = dc->bitmap;
        // The old bitmap is let go before the new one is marked; in the other order, reselecting
        // the same bitmap would leave it marked as free.
        if (Bitmap* old = bitmap_get(previous); old && old->selected_in == handle)
            old->selected_in = 0;
        if (!bitmap->stock) bitmap->selected_in = handle;
        dc->bitmap = object;
        return previous;
    }
    if (Font* font = font_get(object)) {
        HFONT previous = dc->font;
        if (Font* old = font_get(previous)) --old->selections;
        ++font->selections;
        dc->font = object;
        return previous;
    }
    if (Brush* brush = brush_get(object)) {
        // Aligns the pattern to this context's brush origin, but only if the brush is not yet
        // realized. A later SetBrushOrg has no effect on it until UnrealizeObject.
        brush_realize(*brush, dc->brush_org);
        HBRUSH previous = dc->brush;
        if (Brush* old = brush_get(previous)) --old->selections;
        ++brush->selections;
        dc->brush = object;
        return previous;
    }
    if (Pen* pen = pen_get(object)) {
        HPEN previous = dc->pen;
        if (Pen* old = pen_get(previous)) --old->selections;
        ++pen->selections;
        dc->pen = object;
        dc->style_phase = 0;
        return previous;
    }
    return 0;
}

int16_t SaveDC(HDC handle) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    // The cap keeps the returned level within int16_t.
    if (!dc || dc->saved.size() >= 0x7FFF) return 0;
    if (!failing_with(false, [&] {
            dc->saved.push_back(*dc);
            return true;
        }))
        return 0;
    // Taken only after the copy succeeded, so running out of memory leaves the counts unchanged.
    state_hold(*dc, 1);
    return static_cast<int16_t>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int16_t which) {
    WS_OWNER_ONLY(FALSE);
    DeviceContext* dc = dc_get(handle);
    if (!dc) return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // With three states saved, -1 gives index 2, -3 gives index 0 and 2 gives index 1.
    const int index = which < 0 ? count + which : which - 1; // -1: the last saved
    if (which == 0 || index < 0 || index >= count) return FALSE;
    // Must come before the assignment, which overwrites the handles whose holds are given up.
    state_hold(*dc, -1);
    static_cast<DcState&>(*dc) = dc->saved[static_cast<size_t>(index)];
    // The state taken back keeps the hold it had; those after it give theirs up.
    for (int i = index + 1; i < count; ++i) state_hold(dc->saved[static_cast<size_t>(i)], -1);
    // Drops the restored state as well as the later ones: restoring level 2 of three leaves one
    // saved.
    dc->saved.resize(static_cast<size_t>(index));
    dc->style_phase = 0;
    return TRUE;
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
    WS_OWNER_ONLY(0xFFFFFFFF);
    DeviceContext* dc = dc_get(handle);
    // Failure is 0xFFFFFFFF because 0 is a real colour, black.
    if (!dc) return 0xFFFFFFFF;
    COLORREF previous = rgb_to_colorref(dc->text_rgb);
    dc->text_rgb = colorref_to_rgb(color);
    return previous;
}

COLORREF GetTextColor(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? rgb_to_colorref(dc->text_rgb) : 0;
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
    WS_OWNER_ONLY(0xFFFFFFFF);
    DeviceContext* dc = dc_get(handle);
    if (!dc) return 0xFFFFFFFF;
    COLORREF previous = rgb_to_colorref(dc->back_rgb);
    dc->back_rgb = colorref_to_rgb(color);
    return previous;
}

COLORREF GetBkColor(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? rgb_to_colorref(dc->back_rgb) : 0;
}

int16_t SetBkMode(HDC handle, int16_t mode) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    // An unknown mode is refused and the current one stays.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int16_t previous = dc->back_mode;
    dc->back_mode = mode;
    return previous;
}

int16_t GetBkMode(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? dc->back_mode : 0;
}
