// Pictures of a replay drawn as its rows stream: the pointer's path over the
// desktop, and where the pointer dwelt.  A replay reads its recording once, so what
// the pictures frame is known only at its end.  A PlotRecord holds the last
// rows in a fixed buffer until they are drawn at the scale of the frame known
// by then: the path into a picture, in runs of strokes, the dwell into a grid
// of cells.  Each picture is at most kPlotMaxSide pixels on its long side, so
// memory follows the picture, the held rows and the presses (drawn on top at
// the end), never the length of the recording or its coordinates.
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
constexpr int kDwellCell = 6; // picture pixels a side of the heatmap's cells
// Rows held before they are drawn: a recording whose frame is settled by then is
// drawn exactly as if every row had been kept.
constexpr size_t kPlotHeldRows = size_t{1} << 18;

class PathLayer;
class DwellGrid;

// What the plots need of a replay, drawn as it comes.
class PlotRecord {
  public:
    enum Mark : uint8_t { kMove = 0, kLeftPress = 1, kRightPress = 2 };

    explicit PlotRecord(size_t held = kPlotHeldRows);
    ~PlotRecord();
    PlotRecord(const PlotRecord&) = delete;
    PlotRecord& operator=(const PlotRecord&) = delete;

    // Captures the desktop as it stands now, shrunk to fit a picture: the
    // host's windows and the layout's frame; then draws the path, the dwell
    // or both.  False when out of memory.
    bool begin(bool path = true, bool dwell = true);
    // A replayed row: the pointer at (x, y) from `ms` on, pressing or not.
    void add(int16_t x, int16_t y, DWORD ms, Mark mark);
    // Draws the rows still held; the pictures call it, and it does its work once.
    void finish();
    // False when memory ran out.
    bool ok() const { return ok_; }

    // From (0, 0) to the bottom-right of the windows at the start and of
    // every position (+1), cut to the desktop.
    int extent_width() const { return right_; }
    int extent_height() const { return bottom_; }
    // The scale the rows are drawn at: that of the extent once finished.
    double scale() const { return scale_; }
    uint64_t rows() const { return rows_; } // rows added

    // The desktop's look at the start: its top-left part, at look_scale().
    cairo_surface_t* look() const { return look_; }
    double look_scale() const { return look_scale_; }
    uint32_t desktop_rgb() const { return desktop_rgb_; } // outside the look

    struct Press {
        int16_t x, y;
        bool right;
        uint32_t times; // pressed again and again at the same place
    };
    const std::vector<Press>& presses() const { return presses_; }
    bool empty() const { return !have_first_; }
    POINT first() const { return first_; }
    POINT last() const { return last_; }

    // The path over the desktop at scale(), the picture's rows kPlotMaxSide
    // pixels apart; null unless begun with the path (and after take_path()).
    PathLayer* path() const { return path_.get(); }
    std::unique_ptr<PathLayer> take_path();
    // Where the pointer dwelt, in cells of kDwellCell picture pixels at scale().
    const DwellGrid* dwell() const { return dwell_.get(); }

  private:
    struct Held {
        int16_t x, y;
        DWORD ms;
        uint32_t rows; // this row and the pauses at its place after it
    };
    void flush();
    void draw(const Held& h);
    void rescale(double scale);

    std::vector<Held> held_;
    size_t capacity_;
    std::vector<Press> presses_;
    std::unique_ptr<PathLayer> path_;
    std::unique_ptr<DwellGrid> dwell_;
    cairo_surface_t* look_ = nullptr;
    double look_scale_ = 1;
    double scale_ = 0; // 0 until the first rows are drawn
    uint32_t desktop_rgb_ = 0;
    int right_ = 1, bottom_ = 1;
    int16_t screen_w_ = 0, screen_h_ = 0;
    uint64_t rows_ = 0;
    bool have_first_ = false, have_prev_ = false, finished_ = false;
    POINT first_{}, last_{};
    Held prev_{}; // the last row drawn
    bool ok_ = true;
};

// The path drawn so far: a picture of kPlotMaxSide pixels a side, of which the
// top-left part holds the desktop at the record's scale.  Each run of
// kStrokeRun steps is one stroke: its steps cover a pixel once between them,
// and runs overlapping build up.
class PathLayer {
  public:
    static constexpr int kStrokeRun = 1024;
    static constexpr int kStride = kPlotMaxSide; // pixels from one row to the next

    ~PathLayer();
    static std::unique_ptr<PathLayer> make(); // null when out of memory

    // Paints the desktop over the part of the picture not yet painted, up to
    // (w, h) and a margin for the line; `look` at `k` times its own scale.
    void cover(int w, int h, uint32_t desktop_rgb, cairo_surface_t* look, double k);
    // Shrinks what is drawn by `f` (< 1).
    void shrink(double f);
    // The line from the last point to (x, y), picture coordinates.
    void move_to(double x, double y);
    void line_to(double x, double y);
    // Composes the run in progress.
    void end_run();

    uint32_t* pixels() const { return pixels_; } // 0x00RRGGBB
    int painted_width() const { return painted_w_; }
    int painted_height() const { return painted_h_; }

  private:
    PathLayer() = default;
    void segment(float ax, float ay, float bx, float by);
    bool stamp(float ax, float ay, float bx, float by);
    // Notes the part of a tile's row that the run covers.
    void touch(int tile, int x0, int x1, int y);
    void compose_tile(int tile);
    void recount();

    uint32_t* pixels_ = nullptr;
    uint8_t* cover_ = nullptr; // the run's coverage of each pixel
    static constexpr int kTile = 32, kTiles = kPlotMaxSide / kTile;
    static_assert(kTiles <= 64, "a band's tiles in one word");
    // Pixels at the ink's lasting colour, which a stroke no longer changes (but
    // by the compositor's rounding), are passed over: a line through them costs
    // a test of a tile's row, or of the whole tile once all of it is there.
    std::vector<uint16_t> inked_; // pixels of each tile at that colour
    std::vector<uint64_t> full_;  // of each band of tiles, a bit for each full tile
    std::vector<uint8_t> touched_;
    // Of each tile's row, a bit for each pixel not yet at that colour.
    std::vector<uint32_t> open_;
    std::vector<uint64_t> open_rows_; // of each row, a bit for each tile with such a pixel
    uint32_t& open(int x, int y) { return open_[static_cast<size_t>(y) * kTiles + x / kTile]; }
    bool full(int tile) const {
        return full_[static_cast<size_t>(tile / kTiles)] >> (tile % kTiles) & 1;
    }
    void set_full(int tile, bool full);
    // Whether a tile from (tx0, ty0) to (tx1, ty1), inclusive, is not full.
    bool any_open(int tx0, int ty0, int tx1, int ty1);
    // Tiles not full above and left of each corner, made again when one fills.
    std::vector<uint16_t> open_sum_;
    bool open_sum_stale_ = true;
    struct Box {
        uint8_t x0, y0, x1, y1; // of a tile touched by the run, inclusive
    };
    std::vector<Box> box_;
    std::vector<uint16_t> touched_list_;
    // What a step between pixel centres covers, by its offsets: the same for
    // every step alike, worked out once.
    static constexpr int kStampReach = 8, kStampSide = 2 * kStampReach + 1;
    struct Stamp {
        bool made = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // its extent from the start's pixel
        std::vector<int32_t> at;            // offsets in the picture
        std::vector<uint8_t> coverage;
    };
    std::vector<Stamp> stamps_;
    double last_x_ = 0, last_y_ = 0;
    int pending_ = 0;
    int painted_w_ = 0, painted_h_ = 0;
    uint32_t desktop_rgb_ = 0;
};

// Milliseconds and rows per cell of kDwellCell picture pixels.
class DwellGrid {
  public:
    static constexpr int kSide = (kPlotMaxSide + kDwellCell - 1) / kDwellCell;

    static std::unique_ptr<DwellGrid> make(); // null when out of memory
    void add(int cx, int cy, uint64_t ms, uint64_t rows) {
        Cell& c = cells_[static_cast<size_t>(cy) * kSide + cx];
        c.ms += ms;
        c.rows += rows;
    }
    uint64_t ms(int cx, int cy) const { return cells_[static_cast<size_t>(cy) * kSide + cx].ms; }
    uint64_t rows(int cx, int cy) const {
        return cells_[static_cast<size_t>(cy) * kSide + cx].rows;
    }
    // Moves each cell's content to the cell its centre falls in at `f` times the scale.
    void shrink(double f);

  private:
    // Side by side: a jump to a far cell reads one line of the cache, not two.
    struct Cell {
        uint64_t ms = 0, rows = 0;
    };
    std::vector<Cell> cells_;
};

// The recorded extent shrunk to fit, with a band below it for the legend and the scale.
class PlotCanvas {
  public:
    PlotCanvas();
    ~PlotCanvas();
    PlotCanvas(const PlotCanvas&) = delete;
    PlotCanvas& operator=(const PlotCanvas&) = delete;

    // Writes the picture; false, with the reason on stderr, on failure.
    bool save(const char* path) const;

    int width() const { return width_; }
    int height() const { return height_; }
    double scale() const { return scale_; }
    // A desktop position in picture coordinates: the centre of its pixel.
    double px(int x) const { return (x + 0.5) * scale_; }
    double py(int y) const { return (y + 0.5) * scale_; }

  protected:
    // The picture's size for the record; false when it was never begun.
    bool measure(const PlotRecord& record, double dpi);
    // Lays the desktop's look out at the picture's scale.  False when out of memory.
    bool begin(const PlotRecord& record, double dpi);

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
    // Finishes the record, takes its path and writes the picture; false, with
    // the reason on stderr.
    bool draw(PlotRecord& record, double dpi, const char* path);

  private:
    std::unique_ptr<PathLayer> layer_;
};

// Time the pointer spent at each cell of a grid over the desktop.
class DwellMap : public PlotCanvas {
  public:
    bool draw(PlotRecord& record, double dpi, const char* path);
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
