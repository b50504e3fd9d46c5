// Text: TextOut, ExtTextOut, alignment, metrics and extents in the selected font.
//
// | real system                               | here                                       |
// |-------------------------------------------|--------------------------------------------|
// | bytes with no character in the code page  | the default glyph, a hollow box            |
// | GetTextExtent of a long string            | the width capped at 32767, the largest coordinate |
// | TA_UPDATECP with TA_CENTER                | drawn centred on the position, which stays |
// | GetTextFace's answer                      | the characters copied, without the NUL     |
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ws {
namespace {

// GetTextMetrics writes this record straight into the caller's memory, so a change of packing or
// field order that moves these offsets stops the build here.
static_assert(offsetof(TEXTMETRIC, tmItalic) == 16 && offsetof(TEXTMETRIC, tmCharSet) == 24 &&
              offsetof(TEXTMETRIC, tmOverhang) == 26 && sizeof(TEXTMETRIC) == 32);

// TA_CENTER (6) contains the TA_RIGHT bit (2) and TA_BASELINE (24) the TA_BOTTOM bit (8), so with
// TA_UPDATECP (1) the mask is 31.
constexpr int16_t kAlignments = TA_UPDATECP | TA_CENTER | TA_BASELINE; // every flag

// Where text of that width starts for the reference point (x, y) and the
// context's alignment: the top-left of its first cell.  The one place where
// TextOut's coordinates become the device's.
POINT text_origin(const DeviceContext& dc, const Face& face, int x, int y, int width) {
    x = device_x(dc, x);
    y = device_y(dc, y);
    // The widest flag of each axis doubles as its mask. The results must be compared for equality:
    // a test of the TA_RIGHT bit alone would also catch centred text.
    const int horizontal = dc.text_align & TA_CENTER;
    const int vertical = dc.text_align & TA_BASELINE;
    // With x at 100 and a width of 25, right-aligned text starts at 75 and centred text at 88,
    // since 25 / 2 drops the half.
    if (horizontal == TA_RIGHT) x -= width;
    if (horizontal == TA_CENTER) x -= width / 2;
    if (vertical == TA_BOTTOM) y -= face.height;
    if (vertical == TA_BASELINE) y -= face.ascent;
    return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// Draws the text as ExtTextOut does and answers the box it covered.
BOOL draw(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, int count,
          const int* dx) {
    DeviceContext* dc = dc_get(handle);
    const Pixmap p = dc_pixmap(handle, true);
    // Null text passes only with a count of 0, which lets ExtTextOut fill a rectangle without
    // drawing a character.
    if (!dc || !p.pixels || count < 0 || (!text && count > 0)) return FALSE;
    const Face& face = dc_face(*dc);
    const bool update = dc->text_align & TA_UPDATECP;
    // The current position replaces the caller's x and y. It is in logical units like them, and x
    // is needed again below to move the position.
    if (update) x = dc->position.x, y = dc->position.y;
    int width = 0;
    // Given advances replace both the glyph widths and char_extra. They count as device pixels: 8,
    // 10 and 6 make a width of 24.
    if (dx)
        for (int i = 0; i < count; ++i) width += dx[i];
    else
        width = face_extent(face, text, static_cast<size_t>(count), dc->char_extra);
    const POINT at = text_origin(*dc, face, x, y, width);
    Box clip = p.bounds();
    Box covered = Box{at.x, at.y, at.x + width, at.y + face.height};
    const Box given =
        rect ? device_box(*dc, rect->left, rect->top, rect->right, rect->bottom) : Box{};
    // Only the glyphs and their background obey this narrower clip; the ETO_OPAQUE fill below
    // covers the given rectangle either way.
    if (rect && (options & ETO_CLIPPED)) clip = intersect(clip, given);
    if (rect && (options & ETO_OPAQUE)) {
        fill_box(p, given, dc->back_rgb);
        covered = unite(covered, intersect(given, p.bounds()));
    }
    covered = intersect(covered, p.bounds());
    dc_fetch(handle, covered);
    // Null stands for a transparent background: pixels between the strokes keep what they had.
    const uint32_t* back = dc->back_mode == OPAQUE ? &dc->back_rgb : nullptr;
    if (dx) {
        int cx = at.x;
        for (int i = 0; i < count; ++i) {
            // Each character is confined to its own advance, so a glyph wider than dx[i] is cut.
            // The background is filled here, not by face_text, which would stop at the glyph's own
            // width: an 8-pixel glyph with an advance of 12 would leave 4 columns unfilled.
            const Box cell = intersect(clip, Box{cx, at.y, cx + dx[i], at.y + face.height});
            if (back) fill_box(p, cell, *back);
            face_text(p, face, cx, at.y, &text[i], 1, 0, dc->text_rgb, nullptr, cell);
            cx += dx[i];
        }
    } else {
        face_text(p, face, at.x, at.y, text, static_cast<size_t>(count), dc->char_extra,
                  dc->text_rgb, back, clip);
    }
    if (update && (dc->text_align & TA_CENTER) != TA_CENTER) {
        // Right-aligned text ends at the position, so the position moves left to where the text
        // began, ready for more text before it.
        const int moved = (dc->text_align & TA_CENTER) == TA_RIGHT ? -width : width;
        // The width is in device pixels, so the sum is made there and then mapped back. Under a
        // one-to-one mapping, a position of 100 and a width of 24 give 124, or 76 with TA_RIGHT.
        const int logical = dc->mapping.to_logical_x(device_x(*dc, x) + moved);
        // Clamping first keeps a far position at the edge; the bare cast would wrap it to the
        // opposite side.
        dc->position.x = static_cast<int16_t>(std::clamp(logical, -32768, 32767));
    }
    dc_drew(handle, covered);
    return TRUE;
}

} // namespace

void face_text(const Pixmap& dst, const Face& face, int x, int y, const char* text, size_t count,
               int extra, uint32_t rgb, const uint32_t* back, Box clip) {
    if (!text) return;
    // The row writes below have no bounds check of their own and rely on this intersection.
    clip = intersect(clip, dst.bounds());
    rgb = dst.ink(rgb);
    int cx = x;
    for (size_t i = 0; i < count; ++i) {
        if (cx >= clip.right || !dst.pixels) break; // no byte past the clip is read
        // A plain char may be signed, and bytes from 128 up would then index the glyph table below
        // its start.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int advance = face.glyph_width(c) + extra;
        const Box cell = intersect(clip, Box{cx, y, cx + advance, y + face.height});
        if (!cell.empty()) {
            if (back) fill_box(dst, cell, *back);
            const unsigned char* glyph = face.glyphs[c];
            // A glyph row is one byte, so ink ends after 8 columns; a wider cell, as char_extra
            // can make, gets only background there.
            const int right = std::min(cell.right, cx + 8);
            for (int py = cell.top; py < cell.bottom; ++py) {
                const uint8_t bits = glyph[py - y];
                if (!bits) continue;
                uint32_t* row = dst.row(py);
                for (int px = cell.left; px < right; ++px)
                    if (bits & (0x80 >> (px - cx))) row[px] = rgb;
            }
        }
        // Characters left of the clip draw nothing but must still advance, or the visible ones
        // would shift.
        cx += advance;
    }
}

// The extra space counts after the last character too, as face_text advances: three 8-pixel
// characters with an extra of 2 measure 30.
int face_extent(const Face& face, const char* text, size_t count, int extra) {
    // A fixed pitch needs no byte read: the old calls took a count beyond the text.
    if (!face.variable())
        return static_cast<int>(
            std::min<int64_t>(static_cast<int64_t>(count) * (face.width + extra), 0x7FFFFFFF));
    int width = 0;
    // Unlike the fixed-pitch branch, this one must read the text, so null text measures 0.
    for (size_t i = 0; text && i < count; ++i)
        width += face.glyph_width(static_cast<unsigned char>(text[i])) + extra;
    return width;
}

void text_box(const Pixmap& dst, int x, int y, const char* text, size_t count, uint32_t rgb,
              const uint32_t* back, Box clip) {
    face_text(dst, system_face(), x, y, text, count, 0, rgb, back, clip);
}

void draw_text(Surface& surface, int x, int y, const char* text, size_t count, uint32_t rgb) {
    const Pixmap p = pixmap_of(surface);
    text_box(p, x, y, text, count, rgb, nullptr, p.bounds());
}

} // namespace ws

using namespace ws;

BOOL TextOut(HDC dc, int16_t x, int16_t y, LPCSTR text, int16_t count) {
    WS_OWNER_ONLY(FALSE);
    // Null text fails here even with a count of 0, which draw would accept. A negative count is
    // left for draw to refuse.
    if (!text) return FALSE;
    return draw(dc, x, y, 0, nullptr, text, count, nullptr);
}

BOOL ExtTextOut(HDC dc, int16_t x, int16_t y, UINT options, const RECT* rect, LPCSTR text,
                UINT count, const int* dx) {
    WS_OWNER_ONLY(FALSE);
    // The count is unsigned, so a 16-bit -1 arrives as 65535 and is refused before the cast to
    // int.
    if (count > 0x7FFF) return FALSE;
    return draw(dc, x, y, options, rect, text, static_cast<int>(count), dx);
}

UINT SetTextAlign(HDC handle, UINT align) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    if (!dc) return 0;
    const UINT previous = static_cast<UINT>(dc->text_align);
    // Unknown bits are dropped, so GetTextAlign may return less than was set.
    dc->text_align = static_cast<int16_t>(align & kAlignments);
    return previous;
}

UINT GetTextAlign(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? static_cast<UINT>(dc->text_align) : 0;
}

int16_t SetTextCharacterExtra(HDC handle, int16_t extra) {
    WS_OWNER_ONLY(0);
    DeviceContext* dc = dc_get(handle);
    if (!dc) return 0;
    const int16_t previous = dc->char_extra;
    dc->char_extra = extra;
    return previous;
}

int16_t GetTextCharacterExtra(HDC handle) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    return dc ? dc->char_extra : 0;
}

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metrics) {
    WS_OWNER_ONLY(FALSE);
    const DeviceContext* dc = dc_get(handle);
    if (!dc || !metrics) return FALSE;
    const Face& face = dc_face(*dc);
    *metrics = TEXTMETRIC{};
    metrics->tmHeight = static_cast<int16_t>(face.height);
    metrics->tmAscent = static_cast<int16_t>(face.ascent);
    metrics->tmDescent = static_cast<int16_t>(face.descent);
    metrics->tmAveCharWidth = static_cast<int16_t>(face.glyph_width('x'));
    int widest = 0;
    // The range includes face.last, and an int counter can pass 255, where a byte would wrap to 0
    // and never end the loop.
    for (int c = face.first; c <= face.last; ++c)
        widest = std::max(widest, face.glyph_width(static_cast<unsigned char>(c)));
    metrics->tmMaxCharWidth = static_cast<int16_t>(widest);
    metrics->tmWeight = FW_NORMAL;
    metrics->tmFirstChar = face.first;
    metrics->tmLastChar = face.last;
    metrics->tmDefaultChar = face.default_char;
    metrics->tmBreakChar = ' ';
    // The low bit set means variable pitch.
    metrics->tmPitchAndFamily =
        static_cast<BYTE>(face.family | (face.variable() ? TMPF_FIXED_PITCH : 0));
    metrics->tmCharSet = face.charset;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    return TRUE;
}

DWORD GetTextExtent(HDC handle, LPCSTR text, int16_t count) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    if (!dc || !text || count < 0) return 0;
    const Face& face = dc_face(*dc);
    const int width =
        std::min(face_extent(face, text, static_cast<size_t>(count), dc->char_extra), 0x7FFF);
    // The width goes in the low word and the height in the high one: 80 by 16 gives 0x00100050.
    // Empty text still reports the height, unlike the 0 for failure.
    return static_cast<DWORD>(MAKELONG(width, face.height));
}
