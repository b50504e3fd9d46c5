// Fonts: the stock fonts, bitmap faces from the X11 misc-fixed fonts, and
// CreateFont answering the nearest of them.
//
// | real system                                 | here                                    |
// |---------------------------------------------|-----------------------------------------|
// | fonts scaled, synthesised bold and italic   | the nearest stock face, as it is        |
// | SYSTEM_FONT proportional                    | the 8x16 system font, fixed pitch       |
// | face names of the system's fonts            | "System", "Fixed", "Variable", "OEM Fixed" |
//
// CreateFont picks, among the faces, the one a face name names; otherwise
// the OEM face for OEM_CHARSET, then a fixed face for FIXED_PITCH or
// FF_MODERN and the variable one for VARIABLE_PITCH, FF_SWISS or FF_ROMAN,
// and among those the one nearest the height asked for (cell height when
// positive, character height when negative).
#include "gdi_internal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>

namespace ws {
namespace {

#include "system_font.inc"

struct FontGlyphs {
    int height, ascent, descent;
    unsigned char widths[256];
    unsigned char rows[256][16];
};

#include "stock_fonts.inc"

constexpr int kFixedPitch = 1, kVariablePitch = 2; // LOGFONT's lfPitchAndFamily, low bits

const Face kSystem{"System",
                   kSystemFontGlyphs,
                   nullptr,
                   kGlyphWidth,
                   kGlyphHeight,
                   kSystemFontAscent,
                   kSystemFontDescent,
                   ANSI_CHARSET,
                   FF_MODERN,
                   0x20,
                   0xFF,
                   kSystemFontDefaultChar};
const Face kFixed{"Fixed",
                  kFixedFont.rows,
                  nullptr,
                  6,
                  kFixedFont.height,
                  kFixedFont.ascent,
                  kFixedFont.descent,
                  ANSI_CHARSET,
                  FF_MODERN,
                  0x20,
                  0xFF,
                  0x7F};
const Face kVariable{"Variable",
                     kVariableFont.rows,
                     kVariableFont.widths,
                     7,
                     kVariableFont.height,
                     kVariableFont.ascent,
                     kVariableFont.descent,
                     ANSI_CHARSET,
                     FF_SWISS,
                     0x20,
                     0xFF,
                     0x7F};
const Face kOem{"OEM Fixed",
                kOemFont.rows,
                nullptr,
                8,
                kOemFont.height,
                kOemFont.ascent,
                kOemFont.descent,
                OEM_CHARSET,
                FF_MODERN,
                0x01,
                0xFF,
                0x00};

constexpr std::array<const Face*, 4> kFaces = {&kSystem, &kFixed, &kVariable, &kOem};

// The stock fonts by index from OEM_FIXED_FONT (10) to SYSTEM_FIXED_FONT (16);
// 15 is the default palette.
const Face* stock_face(int index) {
    switch (index) {
    case OEM_FIXED_FONT:
        return &kOem;
    case ANSI_FIXED_FONT:
        return &kFixed;
    case ANSI_VAR_FONT:
        return &kVariable;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
        return &kSystem;
    default:
        return nullptr;
    }
}

struct Fonts {
    std::unordered_map<uint16_t, std::unique_ptr<Font>> all;
    std::array<HFONT, 7> stock{};
};
Immortal<Fonts> state;
Fonts& fonts() {
    return state.value;
}

HFONT new_font(const Face* face, bool stock) {
    return failing_with<HFONT>(0, [&] {
        auto font = std::make_unique<Font>();
        font->face = face;
        font->stock = stock;
        return file_new(fonts().all, Kind::Font, font);
    });
}

const Face& nearest(const LOGFONT& want) {
    for (const Face* f : kFaces)
        if (want.lfFaceName[0] && strncasecmp(want.lfFaceName, f->name, LF_FACESIZE) == 0)
            return *f;
    const int pitch = want.lfPitchAndFamily & 3, family = want.lfPitchAndFamily & 0xF0;
    const Face* best = &kSystem;
    int best_score = 1 << 30;
    for (const Face* f : kFaces) {
        int score = 0;
        if ((want.lfCharSet == OEM_CHARSET) != (f->charset == OEM_CHARSET)) score += 10000;
        const bool wants_fixed = pitch == kFixedPitch || (pitch == 0 && family == FF_MODERN);
        const bool wants_variable =
            pitch == kVariablePitch || (pitch == 0 && (family == FF_SWISS || family == FF_ROMAN));
        if ((wants_fixed && f->variable()) || (wants_variable && !f->variable())) score += 1000;
        if (want.lfHeight != 0) {
            const int height = want.lfHeight > 0 ? f->height : f->ascent;
            score += 10 * std::abs(std::abs(want.lfHeight) - height);
        } else if (f != &kSystem) {
            score += 1; // the default height is the system font's
        }
        if (score < best_score) best = f, best_score = score;
    }
    return *best;
}

} // namespace

const Face& system_face() {
    return kSystem;
}

Font* font_get(HFONT font) {
    return lookup<Font>(Kind::Font, font);
}

const Face& dc_face(const DeviceContext& dc) {
    const Font* font = font_get(dc.font);
    return font && font->face ? *font->face : kSystem;
}

HFONT stock_font(int16_t index) {
    const Face* face = stock_face(index);
    if (!face) return 0;
    HFONT& stock = fonts().stock[static_cast<size_t>(index - OEM_FIXED_FONT)];
    if (!font_get(stock)) stock = new_font(face, true);
    return stock;
}

bool font_delete(HFONT handle) {
    Font* font = font_get(handle);
    if (!font || font->stock || font->selections > 0) return false;
    handle_delete(handle);
    fonts().all.erase(handle);
    return true;
}

int fonts_made() {
    int n = 0;
    for (const auto& [handle, font] : fonts().all) n += !font->stock;
    return n;
}

void fonts_reset() {
    Fonts& f = fonts();
    for (auto& [handle, font] : f.all)
        if (handle_object(Kind::Font, handle) == font.get()) handle_delete(handle);
    f.all.clear();
    f.stock = {};
}

} // namespace ws

using namespace ws;

HFONT CreateFontIndirect(const LOGFONT* font) {
    WS_OWNER_ONLY(0);
    if (!font) return 0;
    return new_font(&nearest(*font), false);
}

HFONT CreateFont(int16_t height, int16_t width, int16_t escapement, int16_t orientation,
                 int16_t weight, BYTE italic, BYTE underline, BYTE strike_out, BYTE char_set,
                 BYTE out_precision, BYTE clip_precision, BYTE quality, BYTE pitch_and_family,
                 LPCSTR face_name) {
    WS_OWNER_ONLY(0);
    LOGFONT f{height,         width,     escapement,       orientation, weight,
              italic,         underline, strike_out,       char_set,    out_precision,
              clip_precision, quality,   pitch_and_family, {}};
    if (face_name) std::strncpy(f.lfFaceName, face_name, LF_FACESIZE - 1);
    return CreateFontIndirect(&f);
}

int16_t GetTextFace(HDC handle, int16_t count, LPSTR face) {
    WS_OWNER_ONLY(0);
    const DeviceContext* dc = dc_get(handle);
    if (!dc || !face || count <= 0) return 0;
    const char* name = dc_face(*dc).name;
    const size_t n = std::min(std::strlen(name), static_cast<size_t>(count - 1));
    std::memcpy(face, name, n);
    face[n] = '\0';
    return static_cast<int16_t>(n);
}
