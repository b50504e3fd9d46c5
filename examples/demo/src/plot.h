// Pictures of a replay drawn with Cairo: the pointer's path over the desktop,
// and where the pointer dwelt.  A replay reads its trace once, so what the
// pictures frame is known only at its end: a PlotRecord keeps, while it runs,
// the desktop's look at the start and each position in a few bytes, and the
// pictures are composed from it at the end.  Each is at most kPlotMaxSide
// pixels on its long side, so memory follows the picture and the rows, never
// the coordinates of the trace.
#pragma once

#include <winsys/winsys.h>

#include <winsys/sim.h>

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace demo {

constexpr int kPlotMaxSide = 2048;

// What the plots need of a replay.
class PlotRecord {
  public:
    enum Mark : uint8_t { kMove = 0, kLeftPress = 1, kRightPress = 2 };

    PlotRecord();
    ~PlotRecord();
    PlotRecord(const PlotRecord&) = delete;
    PlotRecord& operator=(const PlotRecord&) = delete;

    // Captures the desktop as it stands now, shrunk to fit a picture: the
    // host's windows and the layout's frame.  False when out of memory.
    bool begin();
    // A replayed row: the pointer at (x, y) from `ms` on, pressing or not.
    void add(int16_t x, int16_t y, DWORD ms, Mark mark);
    // False when memory ran out while recording.
    bool ok() const { return ok_; }

    // From (0, 0) to the bottom-right of the windows at the start and of
    // every position (+1), cut to the desktop.
    int extent_width() const { return right_; }
    int extent_height() const { return bottom_; }

    struct Point {
        int16_t x, y;
        Mark mark;
    };
    const std::vector<Point>& points() const { return points_; }
    const std::vector<DWORD>& times() const { return times_; } // one a point
    // The desktop's look at the start: its top-left part, at look_scale().
    cairo_surface_t* look() const { return look_; }
    double look_scale() const { return look_scale_; }
    uint32_t desktop_rgb() const { return desktop_rgb_; } // outside the look

  private:
    std::vector<Point> points_;
    std::vector<DWORD> times_;
    cairo_surface_t* look_ = nullptr;
    double look_scale_ = 1;
    uint32_t desktop_rgb_ = 0;
    int right_ = 1, bottom_ = 1;
    int16_t screen_w_ = 0, screen_h_ = 0;
    bool ok_ = true;
};

// The recorded extent shrunk to fit, with a band below it for the legend and the scale.
class PlotCanvas {
  public:
    PlotCanvas();
    ~PlotCanvas();
    PlotCanvas(const PlotCanvas&) = delete;
    PlotCanvas& operator=(const PlotCanvas&) = delete;

    // Lays the desktop's look out at the picture's scale.  False when out of memory.
    bool begin(const PlotRecord& record, double dpi);
    // Writes the picture; false, with the reason on stderr, on failure.
    bool save(const char* path) const;

    int width() const { return width_; }
    int height() const { return height_; }
    double scale() const { return scale_; }
    // A desktop position in picture coordinates: the centre of its pixel.
    double px(int x) const { return (x + 0.5) * scale_; }
    double py(int y) const { return (y + 0.5) * scale_; }

  protected:
    cairo_surface_t* surface_ = nullptr; // the whole picture, RGB
    int width_ = 0, height_ = 0;         // of the picture
    int area_w_ = 0, area_h_ = 0;        // of the desktop's part of it
    double scale_ = 1;
    double dpi_ = 96;
    // A scale bar of a round number of desktop pixels at (x, y) of the band.
    void scale_bar(double x, double y) const;
};

// The path, its start and end, and the presses of each button.
class PathPlot : public PlotCanvas {
  public:
    // Composes the picture of the record and writes it; false, with the reason on stderr.
    bool draw(const PlotRecord& record, double dpi, const char* path);
};

// Time the pointer spent at each cell of a grid over the desktop.
class DwellMap : public PlotCanvas {
  public:
    bool draw(const PlotRecord& record, double dpi, const char* path);

  private:
    static constexpr int kCell = 6; // picture pixels a side
};

// Marks drawn over a screenshot, and a caption strip naming its step below it.
class Figure {
  public:
    // Draws on a copy of the image.
    explicit Figure(const WsimImage& image);
    ~Figure();
    Figure(const Figure&) = delete;
    Figure& operator=(const Figure&) = delete;

    bool ok() const { return cr_ != nullptr; }
    // A line through the points with a dot on each, in screen coordinates.
    void path(const std::vector<POINT>& points);
    // An outline just inside the rectangle, labelled at its top-right corner.
    void outline(const RECT& rect, const char* label);
    // Puts back on top whatever `over` shows differently from `under` (two
    // captures of the same screen, with the pointer and without).
    void on_top(const WsimImage& under, const WsimImage& over);
    // Adds the strip and writes the picture; false, with the reason on stderr.
    bool save(const char* path, const char* caption);

  private:
    WsimImage image_{};
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

constexpr int kCaptionStrip = 24; // pixels below a scripted screenshot
constexpr uint32_t kCaptionStripRgb = 0x202830;
constexpr uint32_t kMeasuredPathRgb = 0xE020C0; // magenta
constexpr uint32_t kPickOutlineRgb = 0xFFD000;  // yellow

} // namespace demo
