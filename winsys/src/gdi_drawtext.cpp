// DrawText: lines of text laid out in a rectangle, in the selected font.
//
// clang-format off
// | real system                                      | here                                        |
// |--------------------------------------------------|---------------------------------------------|
// | count bytes read, past the NUL if count says so  | at most up to the NUL: a larger count stops there |
// | a null string or rectangle: undefined            | 0, nothing drawn                            |
// | CR, LF and CR LF end a line; a final one adds none | the same; with DT_SINGLELINE drawn as glyphs |
// | DT_WORDBREAK: breaks at spaces, a longer word clipped | the same; the spaces at a break are dropped |
// | DT_EXPANDTABS: stops every eight average widths  | every eight characters from the paragraph's start |
// | a tab without DT_EXPANDTABS                      | its glyph, the default box                  |
// | DT_CALCRECT: one line sets the right, several the bottom | the same                            |
// | the answer: the height drawn                     | lines times the font's height               |
// clang-format on
#include "gdi_internal.h"
#include "seam.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ws {
namespace {

constexpr int kTabCells = 8;

struct Cell {
    char c;
    bool underlined;
    int x = 0; // from the paragraph's start, in pixels
    int width = 0;
};
using Cells = std::vector<Cell>;

struct Line {
    const Cells* cells;
    size_t begin;
    size_t end;
    int width() const {
        if (end == begin) return 0;
        return (*cells)[end - 1].x + (*cells)[end - 1].width - (*cells)[begin].x;
    }
};

// Lays each cell at its place in the face.
void place(Cells& cells, const Face& face, int extra) {
    int x = 0;
    for (Cell& cell : cells) {
        cell.x = x;
        cell.width = face.glyph_width(static_cast<unsigned char>(cell.c)) + extra;
        x += cell.width;
    }
}

// The paragraphs of the text (split at line ends unless single-line), each as the
// cells it draws, prefixes and tabs resolved.
std::vector<Cells> paragraphs(const char* text, size_t n, UINT format) {
    std::vector<Cells> out(1);
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        bool underlined = false;
        if (!(format & DT_SINGLELINE) && (c == '\r' || c == '\n')) {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            if (i + 1 < n) out.emplace_back();
            continue;
        }
        if (c == '&' && !(format & DT_NOPREFIX)) {
            if (++i == n) break;
            c = text[i];
            underlined = c != '&';
        }
        Cells& cells = out.back();
        if (c == '\t' && (format & DT_EXPANDTABS)) {
            do cells.push_back(Cell{' ', false});
            while (cells.size() % kTabCells);
            continue;
        }
        cells.push_back(Cell{c, underlined});
    }
    return out;
}

// Greedy breaking at spaces: a line ends before the word that would cross the
// right edge; a word wider than the rectangle stands alone on its line.
void break_words(const Cells& cells, int width, std::vector<Line>& lines) {
    width = std::max(width, 0);
    const size_t n = cells.size();
    size_t i = 0;
    do {
        // The first cell from i that does not fit.
        size_t cut = i;
        while (cut < n && cells[cut].x + cells[cut].width - cells[i].x <= width) ++cut;
        if (cut == n) {
            lines.push_back(Line{&cells, i, n});
            return;
        }
        while (cut > i && cells[cut].c != ' ') --cut;
        if (cut == i) { // no space before the edge: the whole word
            cut = i + 1;
            while (cut < n && cells[cut].c != ' ') ++cut;
        }
        size_t end = cut;
        while (end > i && cells[end - 1].c == ' ') --end;
        lines.push_back(Line{&cells, i, end});
        i = cut;
        while (i < n && cells[i].c == ' ') ++i;
    } while (i < n);
}

} // namespace
} // namespace ws

using namespace ws;

int16_t DrawText(HDC dc, LPCSTR text, int16_t count, RECT* rect, UINT format) {
    WS_OWNER_ONLY(0);
    const DeviceContext* context = dc_get(dc);
    if (!context || !text || !rect) return 0;
    const size_t n = count < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(count));
    if (n == 0) {
        if (format & DT_CALCRECT) rect->right = rect->left, rect->bottom = rect->top;
        return 0;
    }

    const Face& face = dc_face(*context);
    std::vector<Cells> paras = paragraphs(text, n, format);
    std::vector<Line> lines;
    for (Cells& cells : paras) {
        place(cells, face, context->char_extra);
        if ((format & (DT_WORDBREAK | DT_SINGLELINE)) == DT_WORDBREAK)
            break_words(cells, rect->right - rect->left, lines);
        else
            lines.push_back(Line{&cells, 0, cells.size()});
    }
    const int height = static_cast<int>(lines.size()) * face.height;
    const int answer = std::min(height, 0x7FFF);

    if (format & DT_CALCRECT) {
        if (lines.size() == 1)
            rect->right =
                static_cast<int16_t>(std::min(rect->left + lines.front().width(), 0x7FFF));
        rect->bottom = static_cast<int16_t>(std::min(rect->top + height, 0x7FFF));
        return static_cast<int16_t>(answer);
    }

    const Pixmap p = dc_pixmap(dc, true);
    if (!p.pixels) return 0;
    const Box box = box_of(*rect);
    const Box clip = (format & DT_NOCLIP) ? p.bounds() : intersect(box, p.bounds());
    const uint32_t* back = context->back_mode == OPAQUE ? &context->back_rgb : nullptr;
    int y = box.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            y = box.bottom - face.height;
        else if (format & DT_VCENTER)
            y = box.top + (box.bottom - box.top - face.height) / 2;
    }
    std::string glyphs;
    for (const Line& line : lines) {
        const Cells& cells = *line.cells;
        int x = box.left;
        if (format & DT_CENTER)
            x = box.left + (box.right - box.left - line.width()) / 2;
        else if (format & DT_RIGHT)
            x = box.right - line.width();
        glyphs.clear();
        for (size_t i = line.begin; i < line.end; ++i) glyphs += cells[i].c;
        const Box drawn = intersect(clip, Box{x, y, x + line.width(), y + face.height});
        dc_fetch(dc, drawn);
        face_text(p, face, x, y, glyphs.data(), glyphs.size(), context->char_extra,
                  context->text_rgb, back, clip);
        for (size_t i = line.begin; i < line.end; ++i) {
            if (!cells[i].underlined) continue;
            const int cx = x + cells[i].x - cells[line.begin].x;
            fill_box(
                p,
                intersect(clip, Box{cx, y + face.ascent, cx + cells[i].width, y + face.ascent + 1}),
                context->text_rgb);
        }
        dc_drew(dc, drawn);
        y += face.height;
        if (y >= clip.bottom) break;
    }
    return static_cast<int16_t>(answer);
}
