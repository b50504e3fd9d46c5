#include "plot.h"

#include <demo/host.h>
#include <demo/odometer.h>

#include <winsys/png.h>
#include <winsys/sim.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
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
constexpr int kStrokeEvery = 1024;
constexpr const char* kFont = "DejaVu Sans";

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
    cairo_debug_reset_static_data();
    FcFini();
}

void select_font(cairo_t* cr, cairo_font_weight_t weight, double size) {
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

double text_width(cairo_t* cr, const char* s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    return e.x_advance;
}

void start_marker(cairo_t* cr, double x, double y) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 8, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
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
    return std::min({1.0, static_cast<double>(kPlotMaxSide) / w,
                     static_cast<double>(kPlotMaxSide - kBand) / h});
}

int scaled(int length, double scale) {
    return std::clamp(static_cast<int>(std::lround(length * scale)), 1, length);
}

} // namespace

PlotRecord::PlotRecord() = default;

PlotRecord::~PlotRecord() {
    if (look_) cairo_surface_destroy(look_);
}

bool PlotRecord::begin() {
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
    right_ = std::clamp<int>(right, 1, screen_w_);
    bottom_ = std::clamp<int>(bottom, 1, screen_h_);

    // The frame's look at the finest scale a picture of it can have: the
    // pixel at the centre of each cell, composed one at a time.
    look_scale_ = fit(right_, bottom_);
    const int lw = scaled(right_, look_scale_), lh = scaled(bottom_, look_scale_);
    look_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, lw, lh);
    if (cairo_surface_status(look_) != CAIRO_STATUS_SUCCESS) return false;
    cairo_surface_flush(look_);
    unsigned char* data = cairo_image_surface_get_data(look_);
    const int stride = cairo_image_surface_get_stride(look_);
    for (int y = 0; y < lh; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const auto sy = static_cast<int16_t>((2 * int64_t{y} + 1) * bottom_ / (2 * lh));
        for (int x = 0; x < lw; ++x)
            row[x] = wsim_screen_pixel(
                static_cast<int16_t>((2 * int64_t{x} + 1) * right_ / (2 * lw)), sy);
    }
    cairo_surface_mark_dirty(look_);
    // Past the frame only the desktop shows: its far corner is clear of every window.
    desktop_rgb_ =
        wsim_screen_pixel(static_cast<int16_t>(screen_w_ - 1), static_cast<int16_t>(screen_h_ - 1));
    return true;
}

void PlotRecord::add(int16_t x, int16_t y, DWORD ms, Mark mark) {
    if (!ok_) return;
    right_ = std::max<int>(right_, std::min<int>(x + 1, screen_w_));
    bottom_ = std::max<int>(bottom_, std::min<int>(y + 1, screen_h_));
    // A pause in one place is one point, at the time it began: time never goes
    // back, so the dwell there is counted to the next point all the same.
    if (mark == kMove && !points_.empty() && points_.back().x == x && points_.back().y == y) return;
    try {
        points_.push_back(Point{x, y, mark});
        times_.push_back(ms);
    } catch (const std::bad_alloc&) {
        ok_ = false;
    }
}

PlotCanvas::PlotCanvas() = default;

PlotCanvas::~PlotCanvas() {
    if (surface_) cairo_surface_destroy(surface_);
}

bool PlotCanvas::begin(const PlotRecord& record, double dpi) {
    dpi_ = dpi;
    if (!record.ok() || !record.look()) return false;
    const int ew = record.extent_width(), eh = record.extent_height();
    scale_ = fit(ew, eh);
    area_w_ = scaled(ew, scale_);
    area_h_ = scaled(eh, scale_);
    width_ = std::max(area_w_, kMinWidth);
    height_ = area_h_ + kBand;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return false;

    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, area_w_, area_h_);
    cairo_clip(cr);
    set(cr, rgb_of(record.desktop_rgb()));
    cairo_paint(cr);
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
    if (cairo_image_surface_get_stride(surface_) != width_ * 4) return false;
    WsimImage image{static_cast<int16_t>(width_), static_cast<int16_t>(height_),
                    reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_))};
    return save_image(path, image);
}

bool PathPlot::draw(const PlotRecord& record, double dpi, const char* path) {
    if (!begin(record, dpi)) {
        std::fprintf(stderr, "demo_host: cannot make the plot %s: out of memory\n", path);
        return false;
    }
    cairo_t* cr = cairo_create(surface_);
    const std::vector<PlotRecord::Point>& points = record.points();
    // The path, stroked in runs so that a long trace never builds one huge path.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, area_w_, area_h_);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set(cr, kPathInk, 0.85);
    double last_x = 0, last_y = 0;
    int pending = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double fx = px(points[i].x), fy = py(points[i].y);
        if (i == 0) {
            cairo_move_to(cr, fx, fy);
        } else if (fx != last_x || fy != last_y) {
            cairo_line_to(cr, fx, fy);
            if (++pending >= kStrokeEvery) {
                cairo_stroke(cr);
                cairo_move_to(cr, fx, fy);
                pending = 0;
            }
        }
        last_x = fx;
        last_y = fy;
    }
    if (pending) cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_restore(cr);
    if (!points.empty()) {
        start_marker(cr, px(points.front().x), py(points.front().y));
        end_marker(cr, last_x, last_y);
    }
    // The presses on top: a trace that starts or ends with one keeps it in sight.
    for (const PlotRecord::Point& p : points)
        if (p.mark != PlotRecord::kMove)
            press_marker(cr, px(p.x), py(p.y), p.mark == PlotRecord::kRightPress);
    // The legend: one sample of each mark, then the scale.
    double x = 12;
    const double y = area_h_ + 22;
    select_font(cr, CAIRO_FONT_WEIGHT_NORMAL, 12);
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
    return save(path);
}

bool DwellMap::draw(const PlotRecord& record, double dpi, const char* path) {
    const bool made = begin(record, dpi);
    const int grid_w = (area_w_ + kCell - 1) / kCell, grid_h = (area_h_ + kCell - 1) / kCell;
    const size_t cells = static_cast<size_t>(grid_w) * grid_h;
    std::unique_ptr<double[]> dwell(made ? new (std::nothrow) double[cells]() : nullptr);
    if (!dwell) {
        std::fprintf(stderr, "demo_host: cannot make the heatmap %s: out of memory\n", path);
        return false;
    }
    // Each point's cell holds the time until the next point.
    const std::vector<PlotRecord::Point>& points = record.points();
    const std::vector<DWORD>& times = record.times();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const int cx = std::clamp(static_cast<int>(px(points[i].x)) / kCell, 0, grid_w - 1);
        const int cy = std::clamp(static_cast<int>(py(points[i].y)) / kCell, 0, grid_h - 1);
        if (times[i + 1] > times[i])
            dwell[static_cast<size_t>(cy) * grid_w + cx] += times[i + 1] - times[i];
    }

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
            const uint32_t v = 150 + grey * 105 / 255;
            row[x] = (v << 16) | (v << 8) | v;
        }
    }
    cairo_surface_mark_dirty(surface_);

    double lo = 0, hi = 0;
    for (size_t i = 0; i < cells; ++i) {
        const double d = dwell[i];
        if (d <= 0) continue;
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
            cairo_rectangle(cr, std::min(cx * kCell, area_w_ - kCell),
                            std::min(cy * kCell, area_h_ - kCell), kCell, kCell);
            cairo_fill(cr);
        }

    // The colour scale with its ends, then the grid and the length scale.
    const double bx = 12, by = area_h_ + 8, bw = 200, bh = 12;
    cairo_pattern_t* ramp = cairo_pattern_create_linear(bx, 0, bx + bw, 0);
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
    text(cr, bx + bw - text_width(cr, high), by + bh + 14, hi > 0 ? high : "");
    std::snprintf(note, sizeof note, "time the pointer dwelt per cell of %.0f x %.0f px",
                  kCell / scale_, kCell / scale_);
    text(cr, bx + bw + 16, by + bh - 1, note);
    cairo_destroy(cr);
    scale_bar(bx, area_h_ + 54);
    return save(path);
}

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

void Figure::on_top(const WsimImage& under, const WsimImage& over) {
    if (!cr_ || !under.pixels || !over.pixels || under.width != image_.width ||
        over.width != image_.width || under.height != over.height ||
        under.height != image_.height - kCaptionStrip)
        return;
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
    for (const POINT& p : points) cairo_line_to(cr_, p.x + 0.5, p.y + 0.5);
    set(cr_, rgb_of(kMeasuredPathRgb));
    cairo_set_line_width(cr_, 3);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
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
    if (right <= left || bottom <= top) return;
    cairo_new_path(cr_);
    cairo_rectangle(cr_, left, top, right - left, bottom - top);
    set(cr_, rgb_of(kPickOutlineRgb));
    cairo_set_line_width(cr_, 3);
    cairo_stroke(cr_);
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
