// Pictures of a replay drawn with Cairo: the pointer's path over the desktop,
// and where the pointer dwelt.  Each is composed at its own scale, at most
// kPlotMaxSide pixels on its long side, so memory follows the picture and not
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

// The desktop shrunk to fit, with a band below it for the legend and the scale.
class PlotCanvas {
  public:
    PlotCanvas();
    ~PlotCanvas();
    PlotCanvas(const PlotCanvas&) = delete;
    PlotCanvas& operator=(const PlotCanvas&) = delete;

    // Captures the desktop as it stands now.  False when out of memory.
    bool begin(double dpi);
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
    ~PathPlot();
    bool begin(double dpi);
    void move(int16_t x, int16_t y);
    void press(int16_t x, int16_t y, bool right);
    // Draws the markers, the legend and the scale and writes the picture.
    bool finish(const char* path);

  private:
    void flush();
    cairo_surface_t* presses_ = nullptr; // drawn over the path at the end
    bool started_ = false;
    int pending_ = 0; // segments not yet stroked
    double start_x_ = 0, start_y_ = 0, last_x_ = 0, last_y_ = 0;
    cairo_t* pen_ = nullptr; // draws the path on the picture
};

// Time the pointer spent at each cell of a grid over the desktop.
class DwellMap : public PlotCanvas {
  public:
    bool begin(double dpi);
    // The pointer is at (x, y) from `ms` on.
    void at(int16_t x, int16_t y, DWORD ms);
    bool finish(const char* path);

  private:
    static constexpr int kCell = 6; // picture pixels a side
    int grid_w_ = 0, grid_h_ = 0;
    std::unique_ptr<double[]> dwell_; // milliseconds per cell
    bool have_ = false;
    int cell_ = 0;
    DWORD since_ = 0;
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
