/*
 * Turns pointer positions into a path plot and a heatmap of dwell times, and marks up screen
 * pictures. PlotRecord holds rows back and draws them in batches into a PathLayer and a DwellGrid,
 * both of fixed size; when the frame outgrows the scale, both are shrunk in place. The order is
 * begin, add, finish, then the draw of DwellMap or PathPlot, which calls finish itself; PathPlot
 * takes the layer away from the record. PathLayer gathers coverage for a run of lines, then
 * composes it, skipping pixels that more ink would not change.
 */
#include "plot.h"

#include <demo/host.h>
#include <demo/odometer.h>

#include <winsys/png.h>
#include <winsys/sim.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace demo {
namespace {

constexpr int kBand = 72;      // legend and scale, below the desktop
constexpr int kMinWidth = 640; // room for the legend under a small desktop
constexpr const char* kFont = "DejaVu Sans";

// Components run from 0 to 1, as Cairo takes them.
struct Rgb {
    double r, g, b;
};
constexpr Rgb kPathInk{0.85, 0.10, 0.10};
constexpr Rgb kLeftInk{0.10, 0.35, 1.00};
constexpr Rgb kRightInk{1.00, 0.55, 0.00};
constexpr Rgb kText{0.10, 0.10, 0.10};

// Text loads process-wide font caches; they are released at exit, after the
// last picture is gone, so that a leak check sees only the program's own.
void release_fonts() {
    // Cairo's font caches hold Fontconfig objects, so they have to be dropped before FcFini.
    cairo_debug_reset_static_data();
    FcFini();
}

void select_font(cairo_t* cr, cairo_font_weight_t weight, double size) {
    // The static initialiser registers the release once, at the first use of text.
    static const bool registered = std::atexit(release_fonts) == 0;
    (void)registered;
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_set_font_size(cr, size);
}

void set(cairo_t* cr, Rgb c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void text(cairo_t* cr, double x, double y, const char* s, double size = 12) {
    select_font(cr, CAIRO_FONT_WEIGHT_NORMAL, size);
    set(cr, kText);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s);
}

// Measures in the font selected last, so a select_font or text call must come before it.
double text_width(cairo_t* cr, const char* s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    return e.x_advance;
}

void start_marker(cairo_t* cr, double x, double y) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 8, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Keeps the circle as the current path, so the stroke after it needs no second arc.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void end_marker(cairo_t* cr, double x, double y) {
    cairo_new_path(cr);
    cairo_rectangle(cr, x - 8, y - 8, 16, 16);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void press_marker(cairo_t* cr, double x, double y, bool right) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 5, 0, 2 * M_PI);
    set(cr, right ? kRightInk : kLeftInk);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// Dwell colours: blue for a moment, through cyan and yellow, to red for the longest.
Rgb heat(double t) {
    static const Rgb stops[] = {{0.1, 0.2, 0.9}, {0.0, 0.8, 0.9}, {1.0, 0.9, 0.0}, {0.9, 0.0, 0.0}};
    // The range is spread over the three gaps between four stops: t = 0.5 gives 1.5, halfway
    // between cyan and yellow. For t = 1 the index is held at 2, with f = 1, so stops[i + 1] stays
    // inside the array.
    t = std::clamp(t, 0.0, 1.0) * 3;
    const int i = std::min(static_cast<int>(t), 2);
    const double f = t - i;
    const Rgb a = stops[i], b = stops[i + 1];
    return Rgb{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

Rgb rgb_of(uint32_t c) {
    return Rgb{((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}

// An RGB surface over an image's own pixels: rows of 0x00RRGGBB are Cairo's layout.
cairo_surface_t* surface_over(const WsimImage& image) {
    // The surface borrows the pixels and must be destroyed before they are freed. Rows have to
    // follow each other without padding.
    if (!image.pixels ||
        cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.width) != image.width * 4)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image.pixels), CAIRO_FORMAT_RGB24, image.width,
        image.height, image.width * 4);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_destroy(s);
    return nullptr;
}

bool save_image(const char* path, const WsimImage& image) {
    if (wsim_save_image(path, &image)) return true;
    std::fprintf(stderr, "demo_host: cannot write %s: %s\n", path, std::strerror(errno));
    return false;
}

// 1500 gives "1.5 s"; seconds go on up to two minutes, so 120000 gives "2.0 min".
void duration(char* out, size_t size, double ms) {
    if (ms < 1000)
        std::snprintf(out, size, "%.0f ms", ms);
    else if (ms < 120000)
        std::snprintf(out, size, "%.1f s", ms / 1000);
    else
        std::snprintf(out, size, "%.1f min", ms / 60000);
}

// The scale at which a desktop part of w x h fits a picture with its band.
double fit(int w, int h) {
    // Never above 1: a small desktop is not enlarged. The height leaves room for the band.
    return std::min({1.0, static_cast<double>(kPlotMaxSide) / w,
                     static_cast<double>(kPlotMaxSide - kBand) / h});
}

int scaled(int length, double scale) {
    // At least one pixel: a length of 3 at scale 0.1 rounds to 0 and becomes 1.
    return std::clamp(static_cast<int>(std::lround(length * scale)), 1, length);
}

// The ink of the path as the compositor holds it: premultiplied, each 16-bit
// component of the colour cut to its high byte.
struct Ink {
    uint32_t a, r, g, b;
};
uint32_t ink_byte(double component, double alpha) {
    // An alpha of 0.85 becomes 55705, whose high byte is 217. The path's red, 0.85 * 0.85, gives
    // 184, and its green and blue give 21.
    return static_cast<uint32_t>(component * alpha * (65536.0 - 1e-5)) >> 8;
}
constexpr double kPathAlpha = 0.85;
const Ink kInk{ink_byte(1, kPathAlpha), ink_byte(kPathInk.r, kPathAlpha),
               ink_byte(kPathInk.g, kPathAlpha), ink_byte(kPathInk.b, kPathAlpha)};

// a * b / 255, rounded as the compositor rounds it.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    // Divides by 255 without a division: 217 * 128 is 27776, t is 27904, and the result is 109 for
    // an exact 108.9.
    const uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

// The ink over a pixel at coverage m (1..255), as a stroke composes it.
inline uint32_t over(uint32_t pixel, uint32_t m) {
    uint32_t a = kInk.a, r = kInk.r, g = kInk.g, b = kInk.b;
    if (m != 255) {
        a = mul255(a, m);
        r = mul255(r, m);
        g = mul255(g, m);
        b = mul255(b, m);
    }
    // What the ink lets through. At full coverage k is 255 - 217 = 38, so white becomes red 184 +
    // 38 = 222 and green and blue 21 + 38 = 59. The top byte of the pixel is kept, and the limit
    // of 255 guards against a carry into the next component.
    const uint32_t k = 255 - a;
    return (pixel & 0xFF000000u) | (std::min(255u, r + mul255((pixel >> 16) & 0xFF, k)) << 16) |
           (std::min(255u, g + mul255((pixel >> 8) & 0xFF, k)) << 8) |
           std::min(255u, b + mul255(pixel & 0xFF, k));
}

// The colour a pixel under the ink takes once covered often enough; none
// (an impossible pixel) when the compositor's rounding has no single one.
uint32_t lasting_ink() {
    // Starts from both extremes. Each pass keeps about 38/255 of the difference, so the two soon
    // meet; with this ink both end at red 216, green and blue 25. If they met nowhere, settled
    // would be false for every pixel and no ink would be left out.
    uint32_t from_black = 0, from_white = 0xFFFFFF;
    for (int i = 0; i < 64; ++i) {
        from_black = over(from_black, 255);
        from_white = over(from_white, 255);
    }
    return from_black == from_white ? from_black : 0xFFFFFFFFu;
}
// Has to stand below kInk, which over reads: constants of one source file are initialised from top
// to bottom.
const uint32_t kLastingInk = lasting_ink();

// Within the compositor's rounding of that colour: what a stroke over the
// pixel would leave it at, give or take as much.
inline bool settled(uint32_t p) {
    constexpr int kSlack = 2;
    auto near = [](uint32_t a, uint32_t b) {
        return std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF)) <= kSlack;
    };
    // The shifts bring each component to the low byte, the only one near compares.
    return kLastingInk != 0xFFFFFFFFu && near(p >> 16, kLastingInk >> 16) &&
           near(p >> 8, kLastingInk >> 8) && near(p, kLastingInk);
}

// A line 1.5 pixels wide with round ends and joins covers, of a pixel whose
// centre lies d from its axis, 1.25 - d of it (all within 0.25, none past 1.25).
constexpr float kReach = 1.25f, kReach2 = kReach * kReach;
constexpr int kLutSize = 1024;
// The table is indexed by the squared distance, which saves a square root for each pixel. A pixel
// 1 away from the axis has index 655 and coverage 64 of 255, a quarter.
constexpr float kLutScale = kLutSize / kReach2;
struct CoverageTable {
    // The extra entry takes a squared distance just under the limit whose product rounds up to
    // 1024.
    uint8_t at[kLutSize + 1];
    CoverageTable() {
        for (int i = 0; i <= kLutSize; ++i) {
            const double d = std::sqrt((i + 0.5) / kLutScale);
            at[i] = static_cast<uint8_t>(std::lround(std::clamp(kReach - d, 0.0, 1.0) * 255));
        }
    }
};
const CoverageTable kCoverage;

constexpr int kMargin = 3; // pixels past the desktop's part that the line may reach

} // namespace

PathLayer::~PathLayer() {
    std::free(pixels_);
    std::free(cover_);
}

// Returns null when any allocation fails; the unique_ptr then frees what was already made.
std::unique_ptr<PathLayer> PathLayer::make() {
    std::unique_ptr<PathLayer> layer(new (std::nothrow) PathLayer);
    if (!layer) return nullptr;
    // Pages are taken as the picture reaches them: a small desktop costs little.
    const size_t n = static_cast<size_t>(kStride) * kPlotMaxSide;
    layer->pixels_ = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
    // Has to start as zeros: a zero means that no line of the current run reached the pixel.
    layer->cover_ = static_cast<uint8_t*>(std::calloc(n, 1));
    try {
        layer->inked_.assign(kTiles * kTiles, 0);
        layer->open_.assign(static_cast<size_t>(kPlotMaxSide) * kTiles, 0);
        layer->open_rows_.assign(kPlotMaxSide, 0);
        layer->full_.assign(kTiles, 0);
        layer->open_sum_.assign((kTiles + 1) * (kTiles + 1), 0);
        layer->touched_.assign(kTiles * kTiles, 0);
        layer->box_.resize(kTiles * kTiles);
        layer->touched_list_.reserve(kTiles * kTiles);
        layer->stamps_.resize(kStampSide * kStampSide);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!layer->pixels_ || !layer->cover_) return nullptr;
    return layer;
}

// Makes sure the layer has a background for w x h and the margin, painting only what was not
// painted before, so ink already drawn stays. Must run before lines are drawn there.
void PathLayer::cover(int w, int h, uint32_t desktop_rgb, cairo_surface_t* look, double k) {
    const int pw = std::min(w + kMargin, kPlotMaxSide), ph = std::min(h + kMargin, kPlotMaxSide);
    if (pw <= painted_w_ && ph <= painted_h_) return;
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels_), CAIRO_FORMAT_RGB24, kPlotMaxSide, kPlotMaxSide,
        kStride * 4);
    cairo_t* cr = cairo_create(s);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_clip(cr);
    // Leaves the strips to the right of and below the old part. If only one side grew, the other
    // rectangle has a negative extent and lies outside the first clip.
    if (painted_w_ || painted_h_) {
        cairo_rectangle(cr, painted_w_, 0, pw - painted_w_, ph);
        cairo_rectangle(cr, 0, painted_h_, painted_w_, ph - painted_h_);
        cairo_clip(cr);
    }
    desktop_rgb_ = desktop_rgb;
    set(cr, rgb_of(desktop_rgb));
    cairo_paint(cr);
    // The look is drawn the first time only. Growth later on is past the frame it was taken for
    // and shows plain desktop.
    if (!painted_w_ && !painted_h_ && look) {
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, look, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 k == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    // Cairo must be done with the pixels before recount reads them directly.
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    painted_w_ = std::max(painted_w_, pw);
    painted_h_ = std::max(painted_h_, ph);
    recount();
}

// Rebuilds from the pixels what the drawing uses to skip work: open_ has a bit for each pixel that
// ink still changes, open_rows_ a bit for each tile with such pixels in that row, inked_ the count
// of finished pixels per tile, and full_ a bit per finished tile. One 32-bit word covers a tile's
// row and one 64-bit word a row of tiles, so the tile constants must keep to that.
void PathLayer::recount() {
    // What lies past the painted part the line never reaches: it counts as settled.
    std::fill(inked_.begin(), inked_.end(), uint16_t{kTile * kTile});
    for (int y = 0; y < kPlotMaxSide; ++y) {
        const uint32_t* p = pixels_ + static_cast<size_t>(y) * kStride;
        for (int x0 = 0; x0 < kPlotMaxSide; x0 += kTile) {
            uint32_t open_bits = 0;
            for (int x = x0; x < x0 + kTile && y < painted_h_; ++x)
                if (x < painted_w_ && !settled(p[x])) open_bits |= uint32_t{1} << (x - x0);
            open(x0, y) = open_bits;
            const uint64_t bit = uint64_t{1} << (x0 / kTile);
            open_rows_[static_cast<size_t>(y)] = open_bits
                                                     ? open_rows_[static_cast<size_t>(y)] | bit
                                                     : open_rows_[static_cast<size_t>(y)] & ~bit;
            // Every tile starts as finished, and the open pixels are taken off row by row.
            inked_[static_cast<size_t>(y / kTile * kTiles + x0 / kTile)] -=
                static_cast<uint16_t>(std::popcount(open_bits));
        }
    }
    for (int tile = 0; tile < kTiles * kTiles; ++tile)
        set_full(tile, inked_[static_cast<size_t>(tile)] == kTile * kTile);
}

void PathLayer::set_full(int tile, bool full) {
    const uint64_t bit = uint64_t{1} << (tile % kTiles);
    uint64_t& band = full_[static_cast<size_t>(tile / kTiles)];
    // Only a real change makes the sums stale, so any_open does not rebuild them for nothing.
    if (((band & bit) != 0) != full) open_sum_stale_ = true;
    band = full ? band | bit : band & ~bit;
}

// Tells whether a rectangle of tiles, corners included, has one that is not full. Entry (tx, ty)
// of the table counts such tiles above and to the left of that corner, so four look-ups give the
// count for any rectangle, however large.
bool PathLayer::any_open(int tx0, int ty0, int tx1, int ty1) {
    // The extra row and column stay zero, so rectangles at the edge need no special case.
    constexpr int kSide = kTiles + 1;
    if (open_sum_stale_) {
        for (int ty = 0; ty < kTiles; ++ty)
            for (int tx = 0; tx < kTiles; ++tx)
                open_sum_[static_cast<size_t>((ty + 1) * kSide + tx + 1)] = static_cast<uint16_t>(
                    !full(ty * kTiles + tx) + open_sum_[static_cast<size_t>(ty * kSide + tx + 1)] +
                    open_sum_[static_cast<size_t>((ty + 1) * kSide + tx)] -
                    open_sum_[static_cast<size_t>(ty * kSide + tx)]);
        open_sum_stale_ = false;
    }
    auto at = [this](int tx, int ty) { return open_sum_[static_cast<size_t>(ty * kSide + tx)]; };
    return at(tx1 + 1, ty1 + 1) - at(tx0, ty1 + 1) - at(tx1 + 1, ty0) + at(tx0, ty0) != 0;
}

void PathLayer::shrink(double f) {
    // Coverage still waiting belongs to the old scale, so it is composed before the pixels move.
    end_run();
    // Each new pixel the mean of the old ones it covers.  Row j takes rows
    // from j / f on, never above it, so the rows can be replaced in place.
    const int nw = std::max(1, static_cast<int>(std::ceil(painted_w_ * f)));
    const int nh = std::max(1, static_cast<int>(std::ceil(painted_h_ * f)));
    std::vector<uint32_t> row(static_cast<size_t>(nw));
    auto span = [f](int i, int limit) {
        // With f = 0.5 new pixel 3 takes old pixels 6 and 7; with f = 0.4 new pixel 1 takes 2, 3
        // and 4. The range has at least one pixel, so the mean below never divides by zero.
        const int a = std::min(static_cast<int>(i / f), limit - 1);
        return std::pair<int, int>{a, std::clamp(static_cast<int>((i + 1) / f), a + 1, limit)};
    };
    for (int j = 0; j < nh; ++j) {
        const auto [y0, y1] = span(j, painted_h_);
        for (int i = 0; i < nw; ++i) {
            const auto [x0, x1] = span(i, painted_w_);
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint32_t p = pixels_[static_cast<size_t>(y) * kStride + x];
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            // Adding n / 2 rounds the mean to the nearest value.
            row[static_cast<size_t>(i)] =
                ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | (b + n / 2) / n;
        }
        std::memcpy(pixels_ + static_cast<size_t>(j) * kStride, row.data(), sizeof(uint32_t) * nw);
    }
    // What lies past the shrunk part is painted again as the frame grows.
    for (int y = 0; y < painted_h_; ++y) {
        uint32_t* p = pixels_ + static_cast<size_t>(y) * kStride;
        for (int x = y < nh ? nw : 0; x < painted_w_; ++x) p[x] = desktop_rgb_;
    }
    painted_w_ = nw;
    painted_h_ = nh;
    // The next line_to arrives in the new scale and has to start from the same place in it.
    last_x_ *= f;
    last_y_ *= f;
    // Averaging mixes ink with background, so pixels that were settled may be open again.
    recount();
}

void PathLayer::move_to(double x, double y) {
    last_x_ = x;
    last_y_ = y;
}

// Records coverage only; the pixels change in end_run. The cheap stamp is tried first, and segment
// handles what it declines. The step must not be zero, as both divide by its squared length;
// PlotRecord::draw skips points that did not move.
void PathLayer::line_to(double x, double y) {
    const auto ax = static_cast<float>(last_x_), ay = static_cast<float>(last_y_);
    const auto bx = static_cast<float>(x), by = static_cast<float>(y);
    if (!stamp(ax, ay, bx, by)) segment(ax, ay, bx, by);
    last_x_ = x;
    last_y_ = y;
    if (++pending_ >= kStrokeRun) end_run();
}

// Composes a run as if it were one stroke: within a run overlapping lines keep the larger coverage
// and do not darken each other, while a later run does darken what is below it. Has to be called
// before the pixels are used, as lines may still be pending.
void PathLayer::end_run() {
    for (uint16_t t : touched_list_) compose_tile(t);
    touched_list_.clear();
    pending_ = 0;
}

// Notes that columns x0 to x1 of row y were written; both must lie in the given tile. Compose_tile
// looks at nothing outside the box, so coverage written without a touch would stay behind for a
// later run.
void PathLayer::touch(int tile, int x0, int x1, int y) {
    const auto t = static_cast<size_t>(tile);
    const auto bx0 = static_cast<uint8_t>(x0 % kTile), bx1 = static_cast<uint8_t>(x1 % kTile);
    const auto by = static_cast<uint8_t>(y % kTile);
    Box& b = box_[t];
    // The flag keeps a tile from being listed twice, so the list stays within the space reserved
    // in make.
    if (!touched_[t]) {
        touched_[t] = 1;
        touched_list_.push_back(static_cast<uint16_t>(tile));
        b = Box{bx0, by, bx1, by};
        return;
    }
    b.x0 = std::min(b.x0, bx0);
    b.x1 = std::max(b.x1, bx1);
    b.y0 = std::min(b.y0, by);
    b.y1 = std::max(b.y1, by);
}

// Lays the gathered ink over the tile's open pixels and clears the coverage for the next run.
// Counters and bits follow along, so no recount is needed.
void PathLayer::compose_tile(int tile) {
    const auto t = static_cast<size_t>(tile);
    touched_[t] = 0;
    const Box b = box_[t];
    const int x0 = tile % kTiles * kTile, y0 = tile / kTiles * kTile;
    int inked = inked_[t];
    for (int y = y0 + b.y0; y <= y0 + b.y1; ++y) {
        uint32_t* p = pixels_ + static_cast<size_t>(y) * kStride + x0;
        uint8_t* c = cover_ + static_cast<size_t>(y) * kStride + x0;
        uint32_t& open_bits = open(x0, y);
        for (int x = b.x0; x <= b.x1; ++x) {
            if (!c[x]) continue;
            if (open_bits >> x & 1) {
                p[x] = over(p[x], c[x]);
                // A settled pixel stays so: the ink over it is left out from now on.
                if (settled(p[x])) {
                    open_bits &= ~(uint32_t{1} << x);
                    ++inked;
                }
            }
            // Cleared for settled pixels too: stamp writes coverage without looking at the open
            // bits.
            c[x] = 0;
        }
        // Once a row of the tile has no open pixel, segment can pass over it without reading its
        // word.
        if (!open_bits) open_rows_[static_cast<size_t>(y)] &= ~(uint64_t{1} << (tile % kTiles));
    }
    inked_[t] = static_cast<uint16_t>(inked);
    set_full(tile, inked == kTile * kTile);
}

namespace {

// The coverage of the pixel whose centre is (px, py) from the start of a step of (dx, dy).
inline uint8_t coverage_at(float px, float py, float dx, float dy, float inv) {
    // The nearest point of the step, as a fraction of its length; the limits give the line its
    // round ends. For a step of (4, 0) the pixel at (2, 1) has u = 8 / 16 = 0.5 and a squared
    // distance of 1, thus coverage 64.
    const float u = std::clamp((px * dx + py * dy) * inv, 0.0f, 1.0f);
    const float qx = px - u * dx, qy = py - u * dy;
    const float d2 = qx * qx + qy * qy;
    // The test also keeps the index within the table.
    return d2 < kReach2 ? kCoverage.at[static_cast<int>(d2 * kLutScale)] : 0;
}

} // namespace

// Draws a short step from one pixel centre to another from a stored pattern. Such a step covers
// the same pixels wherever it starts, so the pattern depends on (dx, dy) alone and is made on
// first use. True means the step is dealt with, false that segment has to draw it.
bool PathLayer::stamp(float ax, float ay, float bx, float by) {
    // Only between pixel centres, as every step is at full scale.
    if (std::abs(bx - ax) > kStampReach || std::abs(by - ay) > kStampReach) return false;
    // At a scale of 1 each point is a whole number plus 0.5, which a float holds exactly, so the
    // comparison can be exact. Scaled points usually fail it.
    const float fx = std::floor(ax), fy = std::floor(ay);
    if (ax - fx != 0.5f || ay - fy != 0.5f || bx - std::floor(bx) != 0.5f ||
        by - std::floor(by) != 0.5f)
        return false;
    const int dx = static_cast<int>(bx - ax), dy = static_cast<int>(by - ay);
    if (std::abs(dx) > kStampReach || std::abs(dy) > kStampReach) return false;
    Stamp& st = stamps_[static_cast<size_t>((dy + kStampReach) * kStampSide + dx + kStampReach)];
    if (!st.made) {
        st.made = true;
        // The reach of 1.25 rounds up to 2, so a step of (3, 0) looks at columns -2 to 5 and rows
        // -2 to 2.
        const int reach = static_cast<int>(std::ceil(kReach));
        st.x0 = std::min(0, dx) - reach;
        st.x1 = std::max(0, dx) + reach;
        st.y0 = std::min(0, dy) - reach;
        st.y1 = std::max(0, dy) + reach;
        const float inv = 1.0f / static_cast<float>(dx * dx + dy * dy);
        for (int y = st.y0; y <= st.y1; ++y)
            for (int x = st.x0; x <= st.x1; ++x)
                if (const uint8_t c =
                        coverage_at(static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(dx), static_cast<float>(dy), inv)) {
                    // Offsets count from the starting pixel and may be negative; the bounds test
                    // further down has to pass before they are used.
                    st.at.push_back(y * kStride + x);
                    st.coverage.push_back(c);
                }
    }
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    const int x0 = x + st.x0, x1 = x + st.x1, y0 = y + st.y0, y1 = y + st.y1;
    // Too close to the layer's edge for a stored pattern; segment clips each row.
    if (x0 < 0 || y0 < 0 || x1 >= kPlotMaxSide || y1 >= kPlotMaxSide) return false;
    bool all_full = true;
    for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty)
        for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx)
            all_full = all_full && full(ty * kTiles + tx);
    // All the tiles it reaches are finished, so there is nothing to write, and the step counts as
    // drawn.
    if (all_full) return true;
    for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty)
        for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) {
            const int cx0 = std::max(x0, tx * kTile), cx1 = std::min(x1, tx * kTile + kTile - 1);
            const int cy0 = std::max(y0, ty * kTile), cy1 = std::min(y1, ty * kTile + kTile - 1);
            // Touching the first and the last row is enough: the box grows over the rows between
            // them.
            touch(ty * kTiles + tx, cx0, cx1, cy0);
            touch(ty * kTiles + tx, cx0, cx1, cy1);
        }
    uint8_t* base = cover_ + static_cast<size_t>(y) * kStride + x;
    for (size_t i = 0; i < st.at.size(); ++i) {
        uint8_t& c = base[st.at[i]];
        // The maximum, not the sum: two steps that share an end point must not make it darker.
        c = std::max(c, st.coverage[i]);
    }
    return true;
}

// Covers a line of any length or direction. It discards finished parts from coarse to fine, first
// the whole rectangle, then a band of tiles, a row and single pixels, so that long lines over
// filled areas cost little.
void PathLayer::segment(float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const int last = kPlotMaxSide - 1;
    const int j0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - kReach)));
    const int j1 = std::min(last, static_cast<int>(std::floor(std::max(ay, by) + kReach)));
    const float xmin = std::min(ax, bx), xmax = std::max(ax, bx);
    // The tiles of a band that the line reaches between columns lo and hi.
    auto tiles = [last](float lo, float hi, int& t0, int& t1) {
        t0 = std::clamp(static_cast<int>(std::floor(lo - kReach)), 0, last) / kTile;
        t1 = std::clamp(static_cast<int>(std::floor(hi + kReach)), 0, last) / kTile;
        // A mask of bits t0 to t1: for 2 and 4 it has bits 2, 3 and 4 set, which is 0x1C.
        return (~uint64_t{0} >> (63 - t1)) & (~uint64_t{0} << t0);
    };
    // A jump across a part the ink has filled ends here.
    int tx0, tx1;
    tiles(xmin, xmax, tx0, tx1);
    if (!any_open(tx0, j0 / kTile, tx1, j1 / kTile)) return;
    const float inv = 1 / (dx * dx + dy * dy);
    // The columns of the line between rows at y0 and y1 (their centres), and its reach.
    const float slope = dy != 0 ? dx / dy : 0;
    auto columns = [&](float y0, float y1, float& lo, float& hi) {
        lo = xmin;
        hi = xmax;
        if (dy == 0) return;
        // Finds where the axis passes within reach of the rows. For a line from the origin with
        // slope 2, the row centred at 10.5 spans heights 9.25 to 11.75, so x runs from 18.5 to
        // 23.5; the callers add the reach sideways.
        const float xa = ax + (y0 - kReach - ay) * slope, xb = ax + (y1 + kReach - ay) * slope;
        lo = std::max(xmin, std::min(xa, xb));
        hi = std::min(xmax, std::max(xa, xb));
    };
    for (int band = j0 / kTile; band <= j1 / kTile; ++band) {
        const int r0 = std::max(j0, band * kTile), r1 = std::min(j1, band * kTile + kTile - 1);
        float lo, hi;
        columns(r0 + 0.5f, r1 + 0.5f, lo, hi);
        const uint64_t reached = tiles(lo, hi, tx0, tx1);
        // None of the tiles the line reaches in this band is open.
        if (!(~full_[static_cast<size_t>(band)] & reached)) continue;
        for (int j = r0; j <= r1; ++j) {
            if (!(open_rows_[static_cast<size_t>(j)] & reached)) continue;
            const float py = j + 0.5f - ay;
            columns(j + 0.5f, j + 0.5f, lo, hi);
            const int i0 = std::clamp(static_cast<int>(std::floor(lo - kReach)), 0, last);
            const int i1 = std::clamp(static_cast<int>(std::floor(hi + kReach)), 0, last);
            uint8_t* row = cover_ + static_cast<size_t>(j) * kStride;
            const uint32_t* open_row = &open_[static_cast<size_t>(j) * kTiles];
            for (int t = i0 / kTile; t <= i1 / kTile; ++t) {
                // Only the pixels of the tile's row that the ink still changes.
                const int b0 = std::max(i0 - t * kTile, 0),
                          b1 = std::min(i1 - t * kTile, kTile - 1);
                // Keeps bits b0 to b1 of the open pixels. The shifts, and the countl_zero below,
                // are right only for tiles 32 pixels wide.
                uint32_t bits =
                    open_row[t] & (~uint32_t{0} >> (kTile - 1 - b1)) & (~uint32_t{0} << b0);
                if (!bits) continue;
                touch(band * kTiles + t, t * kTile + std::countr_zero(bits),
                      t * kTile + kTile - 1 - std::countl_zero(bits), j);
                // Visits the set bits from the lowest up; bits & (bits - 1) removes the one just
                // handled.
                for (; bits; bits &= bits - 1) {
                    const int i = t * kTile + std::countr_zero(bits);
                    const uint8_t c = coverage_at(i + 0.5f - ax, py, dx, dy, inv);
                    if (c > row[i]) row[i] = c;
                }
            }
        }
    }
}

std::unique_ptr<DwellGrid> DwellGrid::make() {
    std::unique_ptr<DwellGrid> grid(new (std::nothrow) DwellGrid);
    if (!grid) return nullptr;
    try {
        grid->cells_.resize(static_cast<size_t>(kSide) * kSide);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return grid;
}

// Moves each cell's time and rows to the cell that its centre falls into, so the totals are kept.
// With f = 0.5 the centre of cell 5, at 5.5, goes to 2.75 and lands in cell 2.
void DwellGrid::shrink(double f) {
    // A cell moves up and to the left, onto one already moved: in place.
    for (int cy = 0; cy < kSide; ++cy)
        for (int cx = 0; cx < kSide; ++cx) {
            const size_t i = static_cast<size_t>(cy) * kSide + cx;
            if (!cells_[i].ms && !cells_[i].rows) continue;
            const int nx = static_cast<int>((cx + 0.5) * kDwellCell * f) / kDwellCell;
            const int ny = static_cast<int>((cy + 0.5) * kDwellCell * f) / kDwellCell;
            const size_t n = static_cast<size_t>(ny) * kSide + nx;
            // A cell that stays where it is would otherwise be doubled and then cleared.
            if (n == i) continue;
            cells_[n].ms += cells_[i].ms;
            cells_[n].rows += cells_[i].rows;
            cells_[i] = Cell{};
        }
}

// At least one row is held, so that add has room for its point.
PlotRecord::PlotRecord(size_t held) : capacity_(std::max<size_t>(held, 1)) {}

PlotRecord::~PlotRecord() {
    if (look_) cairo_surface_destroy(look_);
}

// Takes the picture of the windows that later plots use as background, so they must be on screen
// by now. On failure ok_ turns false, and add and finish do nothing from then on.
bool PlotRecord::begin(bool path, bool dwell) {
    wsim_screen_size(&screen_w_, &screen_h_);
    // The host lays its windows out on this frame; any that reach past it widen it.
    int right = kLayoutWidth, bottom = kLayoutHeight;
    const HostWindows& w = host_windows();
    for (HWND h : {w.main, w.satellite[0], w.satellite[1], w.control, w.popup, w.overlapped}) {
        if (!h || !IsWindowVisible(h)) continue;
        RECT r;
        GetWindowRect(h, &r);
        right = std::max<int>(right, r.right);
        bottom = std::max<int>(bottom, r.bottom);
    }
    // GetWindowRect may reach past the screen, where there are no pixels to read.
    right_ = std::clamp<int>(right, 1, screen_w_);
    bottom_ = std::clamp<int>(bottom, 1, screen_h_);

    // The frame's look at the finest scale a picture of it can have: the
    // pixel at the centre of each cell, composed one at a time.
    look_scale_ = fit(right_, bottom_);
    const int lw = scaled(right_, look_scale_), lh = scaled(bottom_, look_scale_);
    look_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, lw, lh);
    if (cairo_surface_status(look_) != CAIRO_STATUS_SUCCESS) return ok_ = false;
    cairo_surface_flush(look_);
    unsigned char* data = cairo_image_surface_get_data(look_);
    const int stride = cairo_image_surface_get_stride(look_);
    for (int y = 0; y < lh; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // Takes the pixel at the middle of the cell: with 100 rows shown in 50, y = 0 reads row 1
        // and y = 49 row 99. At full size it reads row y itself. The 64-bit product cannot
        // overflow.
        const auto sy = static_cast<int16_t>((2 * int64_t{y} + 1) * bottom_ / (2 * lh));
        for (int x = 0; x < lw; ++x)
            row[x] = wsim_screen_pixel(
                static_cast<int16_t>((2 * int64_t{x} + 1) * right_ / (2 * lw)), sy);
    }
    cairo_surface_mark_dirty(look_);
    // Past the frame only the desktop shows: its far corner is clear of every window.
    desktop_rgb_ =
        wsim_screen_pixel(static_cast<int16_t>(screen_w_ - 1), static_cast<int16_t>(screen_h_ - 1));
    if (path && !(path_ = PathLayer::make())) return ok_ = false;
    if (dwell && !(dwell_ = DwellGrid::make())) return ok_ = false;
    try {
        // Reserved once: add flushes as soon as this many are held, so its push_back never has to
        // allocate.
        held_.reserve(capacity_);
    } catch (const std::bad_alloc&) {
        return ok_ = false;
    }
    return true;
}

// Takes the next row of the recording; rows have to come in order of time. Presses are kept apart
// from the points, because they are drawn last, on top of the path.
void PlotRecord::add(int16_t x, int16_t y, DWORD ms, Mark mark) {
    if (!ok_ || finished_) return;
    ++rows_;
    // The frame only ever grows, up to the screen's size. This is why the scale only ever goes
    // down.
    right_ = std::max<int>(right_, std::min<int>(x + 1, screen_w_));
    bottom_ = std::max<int>(bottom_, std::min<int>(y + 1, screen_h_));
    const bool same = have_first_ && last_.x == x && last_.y == y;
    try {
        if (mark != kMove) {
            const bool right = mark == kRightPress;
            // Repeated presses of one button on the spot share one entry with a count.
            if (same && !presses_.empty() && presses_.back().x == x && presses_.back().y == y &&
                presses_.back().right == right)
                ++presses_.back().times;
            else
                presses_.push_back(Press{x, y, right, 1});
        }
    } catch (const std::bad_alloc&) {
        ok_ = false;
        return;
    }
    // A pause in one place is one point, at the time it began: time never goes
    // back, so the dwell there is counted to the next point all the same.
    if (mark == kMove && same) {
        // If the point was flushed already, its row is counted straight into the grid, at the cell
        // of prev_. A flush has happened by then, so scale_ is set.
        if (!held_.empty())
            ++held_.back().rows;
        else if (dwell_)
            dwell_->add(static_cast<int>((prev_.x + 0.5) * scale_) / kDwellCell,
                        static_cast<int>((prev_.y + 0.5) * scale_) / kDwellCell, 0, 1);
        return;
    }
    if (!have_first_) first_ = POINT{x, y};
    have_first_ = true;
    last_ = POINT{x, y};
    held_.push_back(Held{x, y, ms, 1});
    if (held_.size() >= capacity_) flush();
}

// Draws the held points at a scale that fits the frame known so far. With nothing held it still
// sets the scale and paints the background, so an empty recording gives a picture too.
void PlotRecord::flush() {
    const double s = fit(right_, bottom_);
    // Zero means that nothing has been drawn yet, so there is nothing to shrink.
    if (scale_ == 0)
        scale_ = s;
    else if (s < scale_)
        rescale(s);
    // Before the points are drawn: they may lie in a part that has no background yet.
    if (path_)
        path_->cover(scaled(right_, scale_), scaled(bottom_, scale_), desktop_rgb_, look_,
                     scale_ / look_scale_);
    for (const Held& h : held_) draw(h);
    held_.clear();
}

// The half moves a point to the middle of its pixel.
void PlotRecord::draw(const Held& h) {
    const double x = (h.x + 0.5) * scale_, y = (h.y + 0.5) * scale_;
    if (path_) {
        if (!have_prev_)
            path_->move_to(x, y);
        else if (h.x != prev_.x || h.y != prev_.y)
            path_->line_to(x, y);
    }
    if (dwell_) {
        // Each point's cell holds the time until the next point.
        if (have_prev_ && h.ms > prev_.ms)
            dwell_->add(static_cast<int>((prev_.x + 0.5) * scale_) / kDwellCell,
                        static_cast<int>((prev_.y + 0.5) * scale_) / kDwellCell, h.ms - prev_.ms,
                        0);
        // Adds the rows without time. The time is known when the next point comes, so the last
        // point of a recording gets none; with points at 100 and 350 ms the first one's cell gets
        // 250.
        dwell_->add(static_cast<int>(x) / kDwellCell, static_cast<int>(y) / kDwellCell, 0, h.rows);
    }
    prev_ = h;
    have_prev_ = true;
}

// Both layers shrink by the same factor, so they keep matching. scale_ changes last, as the factor
// is taken from its old value.
void PlotRecord::rescale(double s) {
    // The frame grew past what the rows drawn so far were drawn for.
    if (path_) path_->shrink(s / scale_);
    if (dwell_) dwell_->shrink(s / scale_);
    scale_ = s;
}

// A second call does nothing, so each plot can call it. Rows added afterwards are ignored.
void PlotRecord::finish() {
    if (finished_ || !ok_) return;
    flush();
    // The last run is usually shorter than kStrokeRun and would otherwise stay uncomposed.
    if (path_) path_->end_run();
    finished_ = true;
}

// Can give the layer away once; after that the record has none.
std::unique_ptr<PathLayer> PlotRecord::take_path() {
    return std::move(path_);
}

PlotCanvas::PlotCanvas() = default;

PlotCanvas::~PlotCanvas() {
    if (surface_) cairo_surface_destroy(surface_);
}

// Works out the picture's size without making a surface. An extent of 400 x 300 at scale 1 gives
// 640 x 372: the width is raised for the legend, and the band adds 72 below.
bool PlotCanvas::measure(const PlotRecord& record, double dpi) {
    dpi_ = dpi;
    if (!record.ok() || !record.look()) return false;
    const int ew = record.extent_width(), eh = record.extent_height();
    scale_ = fit(ew, eh);
    area_w_ = scaled(ew, scale_);
    area_h_ = scaled(eh, scale_);
    width_ = std::max(area_w_, kMinWidth);
    height_ = area_h_ + kBand;
    return true;
}

// Makes the surface with a grey ground and the desktop's look in its upper left part. The clip
// keeps the look out of the band and the space to the right.
bool PlotCanvas::begin(const PlotRecord& record, double dpi) {
    if (!measure(record, dpi)) return false;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return false;

    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, area_w_, area_h_);
    cairo_clip(cr);
    set(cr, rgb_of(record.desktop_rgb()));
    cairo_paint(cr);
    // The look was taken at its own scale, so only the ratio is applied. At a ratio of 1 the
    // nearest filter copies the pixels unchanged.
    const double k = scale_ / record.look_scale();
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, record.look(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             k == 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    return ok;
}

void PlotCanvas::scale_bar(double x, double y) const {
    // The longest 1, 2 or 5 times a power of ten that stays under 200 picture pixels.
    double length = 1;
    // The candidates rise, so the last that fits wins: at scale 0.25 a length of 500 makes 125
    // picture pixels and fits, while 1000 would make 250.
    for (double p = 1; p <= 1e6; p *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (m * p * scale_ <= 200) length = m * p;
    const double w = length * scale_;
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, x, y, w, 4);
    cairo_fill(cr);
    for (double tick : {x, x + w}) {
        cairo_rectangle(cr, tick - 1, y - 4, 2, 12);
        cairo_fill(cr);
    }
    char label[96];
    std::snprintf(label, sizeof label, "%.0f px = %.2f cm at %.0f dpi", length,
                  pixels_to_cm(length, dpi_), dpi_);
    text(cr, x + w + 12, y + 6, label);
    cairo_destroy(cr);
}

bool PlotCanvas::save(const char* path) const {
    cairo_surface_flush(surface_);
    // The image has no field for a row length, so padded rows could not be written correctly.
    if (cairo_image_surface_get_stride(surface_) != width_ * 4) return false;
    WsimImage image{static_cast<int16_t>(width_), static_cast<int16_t>(height_),
                    reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_))};
    return save_image(path, image);
}

PathPlot::~PathPlot() {
    // The surface is over the layer's pixels: it goes first.
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
}

// Finishes the picture on the layer's own pixels, which spares a second surface of that size. It
// uses the layer up, so a record can be plotted this way once.
bool PathPlot::draw(PlotRecord& record, double dpi, const char* path) {
    record.finish();
    if (measure(record, dpi)) layer_ = record.take_path();
    if (layer_)
        surface_ = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(layer_->pixels()), CAIRO_FORMAT_RGB24, width_, height_,
            PathLayer::kStride * 4);
    if (!layer_ || cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "demo_host: cannot make the plot %s: out of memory\n", path);
        return false;
    }
    cairo_t* cr = cairo_create(surface_);
    // Past the desktop's part, the band's grey, as if the path had been cut there.
    cairo_rectangle(cr, area_w_, 0, width_ - area_w_, area_h_);
    // The ink may reach up to kMargin pixels past the desktop's part; the grey covers it before
    // the legend is drawn.
    cairo_rectangle(cr, 0, area_h_, width_, height_ - area_h_);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_fill(cr);
    if (!record.empty()) {
        start_marker(cr, px(record.first().x), py(record.first().y));
        end_marker(cr, px(record.last().x), py(record.last().y));
    }
    // The presses on top: a recording that starts or ends with one keeps it in sight.
    for (const PlotRecord::Press& p : record.presses())
        // By 256 times over, every pixel of the ring has stopped changing.
        for (uint32_t n = 0; n < std::min<uint32_t>(p.times, 256); ++n)
            press_marker(cr, px(p.x), py(p.y), p.right);
    // The legend: one sample of each mark, then the scale.
    double x = 12;
    const double y = area_h_ + 22;
    select_font(cr, CAIRO_FONT_WEIGHT_NORMAL, 12);
    // The sample takes 12 pixels and the gap 6, so the label starts at x + 18. A label 30 wide
    // moves x on by 18 + 30 + 24 = 72 for the next entry.
    auto entry = [&](const char* label) {
        text(cr, x + 18, y + 4, label);
        x += 18 + text_width(cr, label) + 24;
    };
    set(cr, kPathInk);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 12, y);
    cairo_stroke(cr);
    entry("path");
    start_marker(cr, x + 6, y);
    entry("start");
    end_marker(cr, x + 6, y);
    entry("end");
    press_marker(cr, x + 6, y, false);
    entry("left press");
    press_marker(cr, x + 6, y, true);
    entry("right press");
    cairo_destroy(cr);
    scale_bar(12, area_h_ + 48);
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
    // Gone before the pixels are moved by hand; the null keeps the destructor from destroying it
    // again.
    surface_ = nullptr;
    // The rows closed up, one after the other, for the writer.
    uint32_t* p = layer_->pixels();
    // Row 0 is in place already. Going upwards never overwrites a row still to be moved, since
    // each goes to a lower or equal address; source and target may overlap, hence memmove.
    for (int row = 1; row < height_; ++row)
        std::memmove(p + static_cast<size_t>(row) * width_,
                     p + static_cast<size_t>(row) * PathLayer::kStride, sizeof(uint32_t) * width_);
    const bool saved =
        save_image(path, WsimImage{static_cast<int16_t>(width_), static_cast<int16_t>(height_), p});
    // The image handed to the writer pointed into the layer, so it is released only after the
    // save.
    layer_.reset();
    return saved;
}

// Only reads the record's grid and look, so it works before or after PathPlot has taken the path.
// The grid is copied into an array cut to the picture's size, then coloured cell by cell.
bool DwellMap::draw(PlotRecord& record, double dpi, const char* path) {
    record.finish();
    const bool made = record.dwell() && begin(record, dpi);
    // Rounded up, so that a cell cut by the edge is counted.
    const int grid_w = (area_w_ + kDwellCell - 1) / kDwellCell;
    const int grid_h = (area_h_ + kDwellCell - 1) / kDwellCell;
    const size_t cells = static_cast<size_t>(grid_w) * grid_h;
    // The empty brackets set the cells to zero, which stands for no dwell.
    std::unique_ptr<double[]> dwell(made ? new (std::nothrow) double[cells]() : nullptr);
    if (!dwell) {
        std::fprintf(stderr, "demo_host: cannot make the heatmap %s: out of memory\n", path);
        return false;
    }
    // A position at the extent's edge may fall just past the last cell: it counts in it.
    const DwellGrid& grid = *record.dwell();
    for (int cy = 0; cy < DwellGrid::kSide; ++cy)
        for (int cx = 0; cx < DwellGrid::kSide; ++cx)
            if (const uint64_t ms = grid.ms(cx, cy))
                dwell[static_cast<size_t>(std::min(cy, grid_h - 1)) * grid_w +
                      std::min(cx, grid_w - 1)] += static_cast<double>(ms);

    // The desktop paled to grey, so that the colours read as time alone.
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < area_h_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < area_w_; ++x) {
            const uint32_t p = row[x];
            const uint32_t grey =
                (((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
            // Squeezes the grey into the range 150 to 255: black becomes 150, a middle 128 becomes
            // 202, and white stays 255.
            const uint32_t v = 150 + grey * 105 / 255;
            row[x] = (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(surface_);

    double lo = 0, hi = 0;
    for (size_t i = 0; i < cells; ++i) {
        const double d = dwell[i];
        if (d <= 0) continue;
        // Zero means that no cell has been found yet; empty cells are skipped, so a real minimum
        // is never zero.
        lo = lo == 0 ? d : std::min(lo, d);
        hi = std::max(hi, d);
    }
    // A logarithmic scale: a few long pauses would otherwise hide every other cell.
    const double span = hi > lo ? std::log(hi / lo) : 1;
    cairo_t* cr = cairo_create(surface_);
    for (int cy = 0; cy < grid_h; ++cy)
        for (int cx = 0; cx < grid_w; ++cx) {
            const double d = dwell[static_cast<size_t>(cy) * grid_w + cx];
            if (d <= 0) continue;
            set(cr, heat(hi > lo ? std::log(d / lo) / span : 1), 0.85);
            // A cell cut by the edge shows whole, moved inside: the extent ends at the
            // farthest position, so a dwell there would otherwise be a sliver.
            cairo_rectangle(cr, std::min(cx * kDwellCell, area_w_ - kDwellCell),
                            std::min(cy * kDwellCell, area_h_ - kDwellCell), kDwellCell,
                            kDwellCell);
            cairo_fill(cr);
        }

    // The colour scale with its ends, then the grid and the length scale.
    const double bx = 12, by = area_h_ + 8, bw = 200, bh = 12;
    cairo_pattern_t* ramp = cairo_pattern_create_linear(bx, 0, bx + bw, 0);
    // Steps of a twelfth include 1/3 and 2/3, where heat changes direction, so the ramp shows the
    // same colours as the cells.
    for (int i = 0; i <= 12; ++i) {
        const Rgb c = heat(i / 12.0);
        cairo_pattern_add_color_stop_rgb(ramp, i / 12.0, c.r, c.g, c.b);
    }
    cairo_set_source(cr, ramp);
    cairo_rectangle(cr, bx, by, bw, bh);
    cairo_fill(cr);
    cairo_pattern_destroy(ramp);
    char low[32], high[32], note[128];
    duration(low, sizeof low, lo);
    duration(high, sizeof high, hi);
    if (hi == 0) std::snprintf(low, sizeof low, "no dwell");
    text(cr, bx, by + bh + 14, low);
    // Aligned to the right end of the ramp; the width is measured in the font that the text call
    // above selected.
    text(cr, bx + bw - text_width(cr, high), by + bh + 14, hi > 0 ? high : "");
    // The cell's size in screen pixels: at scale 0.5 it is twice kDwellCell.
    std::snprintf(note, sizeof note, "time the pointer dwelt per cell of %.0f x %.0f px",
                  kDwellCell / scale_, kDwellCell / scale_);
    text(cr, bx + bw + 16, by + bh - 1, note);
    cairo_destroy(cr);
    scale_bar(bx, area_h_ + 54);
    return save(path);
}

// Works on a copy, so the caller's image is not changed. If anything fails cr_ stays null, and the
// drawing methods then do nothing while save reports the failure.
Figure::Figure(const WsimImage& image) {
    // Room for the strip below the screen: the picture keeps the screen's coordinates.
    if (!image.pixels || image.height > INT16_MAX - kCaptionStrip) return;
    const size_t n = static_cast<size_t>(image.width) * image.height;
    image_.width = image.width;
    image_.height = static_cast<int16_t>(image.height + kCaptionStrip);
    image_.pixels = new (std::nothrow) uint32_t[static_cast<size_t>(image_.width) * image_.height];
    if (!image_.pixels) return;
    std::memcpy(image_.pixels, image.pixels, sizeof(uint32_t) * n);
    surface_ = surface_over(image_);
    if (surface_) cr_ = cairo_create(surface_);
}

// Copies the pixels in which the two images differ, putting back on top what was on screen in over
// but not in under. It also hides marks drawn there earlier. The images must match the figure's
// size without the caption strip.
void Figure::on_top(const WsimImage& under, const WsimImage& over) {
    if (!cr_ || !under.pixels || !over.pixels || under.width != image_.width ||
        over.width != image_.width || under.height != over.height ||
        under.height != image_.height - kCaptionStrip)
        return;
    // Cairo has to finish its drawing before the pixels are written directly, and is told of the
    // change afterwards.
    cairo_surface_flush(surface_);
    const size_t n = static_cast<size_t>(under.width) * under.height;
    for (size_t i = 0; i < n; ++i)
        if (over.pixels[i] != under.pixels[i]) image_.pixels[i] = over.pixels[i];
    cairo_surface_mark_dirty(surface_);
}

Figure::~Figure() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    wsim_free_image(&image_);
}

void Figure::path(const std::vector<POINT>& points) {
    if (!cr_ || points.empty()) return;
    cairo_new_path(cr_);
    // Without a current point the first cairo_line_to acts as a move. The half puts the line
    // through the middle of the pixels.
    for (const POINT& p : points) cairo_line_to(cr_, p.x + 0.5, p.y + 0.5);
    set(cr_, rgb_of(kMeasuredPathRgb));
    cairo_set_line_width(cr_, 3);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
    // A second pass, so that the dots lie over the line.
    for (const POINT& p : points) {
        cairo_new_path(cr_);
        cairo_arc(cr_, p.x + 0.5, p.y + 0.5, 3.5, 0, 2 * M_PI);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_fill_preserve(cr_);
        set(cr_, rgb_of(kMeasuredPathRgb));
        cairo_set_line_width(cr_, 1.5);
        cairo_stroke(cr_);
    }
}

void Figure::outline(const RECT& r, const char* label) {
    if (!cr_) return;
    // Clipped to the screen, so that the desktop's own outline shows too.
    const double left = std::max<int>(r.left, 0) + 1.5, top = std::max<int>(r.top, 0) + 1.5;
    const double right = std::min<int>(r.right, image_.width) - 1.5;
    const double bottom = std::min<int>(r.bottom, image_.height - kCaptionStrip) - 1.5;
    // Nothing of it is on the screen, or it is too small for an outline.
    if (right <= left || bottom <= top) return;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, left, top, right - left, bottom - top);
    set(cr_, rgb_of(kPickOutlineRgb));
    cairo_set_line_width(cr_, 3);
    cairo_stroke(cr_);
    // Selected before the label is measured, as the box is sized from its width with 5 pixels on
    // each side.
    select_font(cr_, CAIRO_FONT_WEIGHT_BOLD, 13);
    // At the top-right corner, clear of a title, which starts at the left.
    const double w = text_width(cr_, label) + 10, x = right + 1.5 - w;
    cairo_rectangle(cr_, x, top - 1.5, w, 19);
    set(cr_, rgb_of(kPickOutlineRgb));
    cairo_fill(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_move_to(cr_, x + 5, top + 12.5);
    cairo_show_text(cr_, label);
}

bool Figure::save(const char* path, const char* caption) {
    if (!cr_) {
        std::fprintf(stderr, "demo_host: cannot make the picture %s: out of memory\n", path);
        return false;
    }
    // The strip starts right below the screen's last row, so it hides nothing of the picture. It
    // is filled anew at each save, which allows several saves with different captions.
    const double y = image_.height - kCaptionStrip;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, y, image_.width, kCaptionStrip);
    set(cr_, rgb_of(kCaptionStripRgb));
    cairo_fill(cr_);
    select_font(cr_, CAIRO_FONT_WEIGHT_NORMAL, 13);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_move_to(cr_, 8, y + 17);
    cairo_show_text(cr_, caption);
    cairo_surface_flush(surface_);
    return save_image(path, image_);
}

} // namespace demo
