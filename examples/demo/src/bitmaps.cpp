/*
 * Draws the faces of the six button types in memory, raised or pressed, and turns each into a
 * 32-bit bitmap. Everything is built from clipped rectangle fills on one square canvas, painted
 * back to front: frame, face, then the digit or arrow.
 */
#include "bitmaps.h"

#include <array>
#include <cstdint>
#include <vector>

namespace demo {
namespace {

// 5x7 digits 1 to 6, one row a byte, bit 4 the leftmost column.
constexpr std::array<std::array<uint8_t, 7>, 6> kDigits{{
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
}};

// Face colours by type, 0x00RRGGBB.
constexpr std::array<uint32_t, 6> kFaces{0xC8D8F0, 0xC8F0D0, 0xF0E0B0,
                                         0xF0C8C8, 0xE0C8F0, 0xD0D0D0};

struct Canvas {
    std::vector<uint32_t> px = std::vector<uint32_t>(kButtonSize * kButtonSize);
    // Pixels outside the canvas are dropped one by one, so callers may draw across an edge.
    void fill(int x0, int y0, int w, int h, uint32_t c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (x >= 0 && y >= 0 && x < kButtonSize && y < kButtonSize)
                    px[static_cast<size_t>(y) * kButtonSize + x] = c;
    }
};

// Each fill covers part of the one before. What stays visible is a dark outline one pixel wide,
// then two pixels of light at the top and left and two of shade at the bottom and right, swapped
// when pressed.
void bevel(Canvas& c, bool pressed, uint32_t face) {
    const uint32_t light = 0xFFFFFF, shade = 0x707070, dark = 0x202020;
    c.fill(0, 0, kButtonSize, kButtonSize, dark);
    c.fill(1, 1, kButtonSize - 2, kButtonSize - 2, pressed ? shade : light);
    c.fill(3, 3, kButtonSize - 4, kButtonSize - 4, pressed ? light : shade);
    c.fill(3, 3, kButtonSize - 6, kButtonSize - 6, face);
}

// The type must be 1 to 6. Each set bit becomes a square of scale pixels: row 0x0E is 01110, so
// columns 1 to 3 are inked.
void digit(Canvas& c, int type, int x0, int y0, int scale, uint32_t ink) {
    const auto& rows = kDigits[static_cast<size_t>(type - 1)];
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col)
            if (rows[static_cast<size_t>(r)] & (0x10 >> col))
                c.fill(x0 + col * scale, y0 + r * scale, scale, scale, ink);
}

// A four-way arrow: the drag handle.
void grip(Canvas& c, int cx, int cy, uint32_t ink) {
    c.fill(cx - 13, cy - 1, 27, 3, ink);
    c.fill(cx - 1, cy - 13, 3, 27, ink);
    // Each head widens inwards from its tip, from 3 pixels at i = 1 to 9 at i = 4.
    for (int i = 1; i <= 4; ++i) {
        c.fill(cx - 13 + i, cy - i, 1, 2 * i + 1, ink); // left head
        c.fill(cx + 13 - i, cy - i, 1, 2 * i + 1, ink); // right head
        c.fill(cx - i, cy - 13 + i, 2 * i + 1, 1, ink); // top head
        c.fill(cx - i, cy + 13 - i, 2 * i + 1, 1, ink); // bottom head
    }
}

} // namespace

HBITMAP make_button_bitmap(int type, bool pressed) {
    // Keeps type - 1 inside both tables.
    if (type < 1 || type > 6) return 0;
    Canvas c;
    uint32_t face = kFaces[static_cast<size_t>(type - 1)];
    // Halves each channel, so 0xC8D8F0 becomes 0x646C78; the mask clears any bit shifted in from
    // the channel above.
    if (pressed) face = (face >> 1) & 0x7F7F7F; // a darker face while held
    bevel(c, pressed, face);
    // The picture moves one pixel down and right with the press.
    const int shift = pressed ? 1 : 0;
    const uint32_t ink = pressed ? 0xFFFFFF : 0x102040;
    if (type == 6) {
        grip(c, 23 + shift, 23 + shift, ink);
        digit(c, 6, 35 + shift, 34 + shift, 1, ink);
    } else {
        digit(c, type, 14 + shift, 10 + shift, 4, ink);
    }
    return CreateBitmap(kButtonSize, kButtonSize, 1, 32, c.px.data());
}

} // namespace demo
