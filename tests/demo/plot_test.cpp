// The plots as the rows stream: the pictures of two small recordings against those
// the plots drew when they kept every row, and long generated recordings counted
// row by row and drawn as Cairo draws the same path from memory.
#include "command.h"
#include "files.h"
#include "picture.h"
#include "plot.h"

#include <demo/host.h>

#include <winsys/png.h>
#include <winsys/sim.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

int difference(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                 static_cast<int>((b >> shift) & 0xFF)));
    return d;
}

// How far apart two pictures are, over the pixels `counted` keeps.
struct Apart {
    size_t pixels = 0, differing = 0, beyond = 0; // beyond: by more than kAntialias levels
    int most = 0;
};
constexpr int kAntialias = 8;

Apart apart(
    const Picture& a, const Picture& b,
    const std::function<bool(int, int)>& counted = [](int, int) { return true; }) {
    Apart r;
    for (int y = 0; y < a.image.height; ++y)
        for (int x = 0; x < a.image.width; ++x) {
            if (!counted(x, y)) continue;
            ++r.pixels;
            const int d = difference(a.at(x, y), b.at(x, y));
            r.differing += d > 0;
            r.beyond += d > kAntialias;
            r.most = std::max(r.most, d);
        }
    return r;
}

// The path is rasterised by the plot's own code, no longer stroked by Cairo:
// the pixels a line covers in part (its edges, and the few between two lines of
// one stroke passing within a pixel of each other, which Cairo covers as one
// shape) may differ; a line moved by a pixel, a stroke lost or drawn twice
// differs on thousands.
void expect_within_the_lines_edges(const Apart& a, double share_beyond) {
    EXPECT_LE(static_cast<double>(a.beyond), share_beyond * static_cast<double>(a.pixels))
        << a.beyond << " of " << a.pixels << " pixels differ by more than " << kAntialias;
    EXPECT_LE(a.most, 96);
}

TEST(PlotPictures, TheSmallRecordingsDrawAsWhenEveryRowWasKept) {
    // Drawn by the plots before they streamed, from the same recordings.
    struct Case {
        std::string recording, args, reference;
    } cases[] = {
        {DEMO_SAMPLE_RECORDING, "--pick plain", "sample"},
        {DEMO_PICTURES "/loops.csv", "", "loops"},
    };
    for (const Case& c : cases) {
        files::ScratchDir scratch;
        const std::string plot = scratch.path("p.png"), heatmap = scratch.path("h.png");
        command::Result r =
            command::run("env -u DISPLAY " + std::string(DEMO_HOST) + " --replay '" + c.recording +
                         "' " + c.args + " --plot '" + plot + "' --heatmap '" + heatmap + "' 2>&1");
        ASSERT_EQ(r.status, 0) << r.out;
        const Picture drawn(plot), reference(DEMO_PICTURES "/" + c.reference + "-plot.png");
        ASSERT_TRUE(drawn.image.pixels && reference.image.pixels) << c.reference;
        ASSERT_EQ(drawn.image.width, reference.image.width) << c.reference;
        ASSERT_EQ(drawn.image.height, reference.image.height) << c.reference;
        SCOPED_TRACE(c.reference);
        const Apart a = apart(drawn, reference);
        expect_within_the_lines_edges(a, 0.001);
        // The heatmap has no line: pixel for pixel.
        const Picture dwelt(heatmap),
            dwelt_before(DEMO_PICTURES "/" + c.reference + "-heatmap.png");
        ASSERT_TRUE(dwelt.image.pixels && dwelt_before.image.pixels);
        ASSERT_EQ(dwelt.image.width, dwelt_before.image.width);
        ASSERT_EQ(dwelt.image.height, dwelt_before.image.height);
        EXPECT_EQ(apart(dwelt, dwelt_before).differing, 0u);
    }
}

// A host on a desktop of the recording's size, as a replay has it.
class PlotStreaming : public ::testing::Test {
  protected:
    void start(int16_t w, int16_t h) {
        wsim_reset(w, h);
        demo::HostOptions o;
        o.live_panel = false;
        ASSERT_TRUE(demo::host_start(o));
        started_ = true;
    }
    void TearDown() override {
        if (started_) demo::host_stop();
    }
    files::ScratchDir scratch_;
    bool started_ = false;
};

// Rows of a generated recording, made again the same from their seed.
struct Walk {
    int w, h;
    bool jumps;
    unsigned seed = 12345;
    int x, y;
    Walk(int width, int height, bool jump) : w(width), h(height), jumps(jump), x(w / 2), y(h / 2) {}
    unsigned next() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    }
    void step() {
        if (jumps) {
            x = static_cast<int>(next() % static_cast<unsigned>(w));
            y = static_cast<int>(next() % static_cast<unsigned>(h));
            return;
        }
        const unsigned r = next();
        x = std::clamp(x + static_cast<int>(r % 7) - 3, 0, w - 1);
        y = std::clamp(y + static_cast<int>((r >> 3) % 7) - 3, 0, h - 1);
    }
};

// The path as the plots stroked it when they kept every row: runs of 1024
// steps, each one stroke.
void cairo_path(cairo_t* cr, Walk walk, uint64_t rows) {
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 0.85, 0.10, 0.10, 0.85);
    int px = 0, py = 0, pending = 0;
    for (uint64_t i = 0; i < rows; ++i) {
        walk.step();
        if (i == 0) {
            cairo_move_to(cr, walk.x + 0.5, walk.y + 0.5);
        } else if (walk.x != px || walk.y != py) {
            cairo_line_to(cr, walk.x + 0.5, walk.y + 0.5);
            if (++pending == 1024) {
                cairo_stroke(cr);
                cairo_move_to(cr, walk.x + 0.5, walk.y + 0.5);
                pending = 0;
            }
        }
        px = walk.x;
        py = walk.y;
    }
    if (pending) cairo_stroke(cr);
}

TEST_F(PlotStreaming, LongRecordingsAreCountedRowByRowAndDrawnAsCairoDrawsThem) {
    struct Case {
        const char* name;
        bool jumps;
        uint64_t rows;
        double share_beyond; // of the desktop's pixels
    } cases[] = {
        {"ten million short steps", false, 10'000'000, 0.01},
        // Cairo takes about 0.2 ms a jump across the picture: fewer of them.
        {"jumps across the desktop", true, 20'000, 0.01},
    };
    constexpr int16_t kW = 1920, kH = 1080;
    start(kW, kH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plot = scratch_.path("p.png"), empty = scratch_.path("e.png");
        demo::PlotRecord record;
        ASSERT_TRUE(record.begin(true, true));
        Walk walk(kW, kH, c.jumps);
        int px = -1, py = -1;
        uint64_t first_ms = 0, last_ms = 0;
        for (uint64_t i = 0; i < c.rows; ++i) {
            walk.step();
            const auto ms = static_cast<DWORD>(i * 8);
            record.add(static_cast<int16_t>(walk.x), static_cast<int16_t>(walk.y), ms,
                       demo::PlotRecord::kMove);
            if (i == 0) first_ms = ms;
            if (walk.x != px || walk.y != py) last_ms = ms; // a pause counts from its start
            px = walk.x;
            py = walk.y;
        }
        record.finish();
        ASSERT_TRUE(record.ok());
        EXPECT_EQ(record.rows(), c.rows);
        uint64_t rows = 0, ms = 0;
        for (int cy = 0; cy < demo::DwellGrid::kSide; ++cy)
            for (int cx = 0; cx < demo::DwellGrid::kSide; ++cx) {
                rows += record.dwell()->rows(cx, cy);
                ms += record.dwell()->ms(cx, cy);
            }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(ms, last_ms - first_ms);
        demo::PathPlot path;
        ASSERT_TRUE(path.draw(record, 96, plot.c_str()));

        // The reference: the same desktop with one row in its far corner, which
        // frames it, and Cairo's strokes over it.
        demo::PlotRecord none;
        ASSERT_TRUE(none.begin(true, false));
        none.add(kW - 1, kH - 1, 0, demo::PlotRecord::kMove);
        demo::PathPlot background;
        ASSERT_TRUE(background.draw(none, 96, empty.c_str()));
        Picture reference(empty);
        ASSERT_EQ(reference.image.width, kW);
        ASSERT_EQ(reference.image.height, kH + 72);
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(reference.image.pixels), CAIRO_FORMAT_RGB24, kW,
            kH + 72, kW * 4);
        cairo_t* cr = cairo_create(s);
        cairo_rectangle(cr, 0, 0, kW, kH);
        cairo_clip(cr);
        cairo_path(cr, Walk(kW, kH, c.jumps), c.rows);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        cairo_surface_destroy(s);

        const Picture drawn(plot);
        ASSERT_EQ(drawn.image.width, kW);
        ASSERT_EQ(drawn.image.height, kH + 72);
        // Where the start and end marks lie, the reference has none.
        Walk end(kW, kH, c.jumps);
        end.step();
        const int sx = end.x, sy = end.y;
        for (uint64_t i = 1; i < c.rows; ++i) end.step();
        const Apart a = apart(drawn, reference, [&](int x, int y) {
            auto clear = [x, y](int mx, int my) {
                return std::max(std::abs(x - mx), std::abs(y - my)) > 10;
            };
            return y < kH && clear(sx, sy) && clear(end.x, end.y) && clear(kW - 1, kH - 1);
        });
        expect_within_the_lines_edges(a, c.share_beyond);
        std::printf("%s: %zu of %zu pixels differ, %zu by more than %d, at most by %d\n", c.name,
                    a.differing, a.pixels, a.beyond, kAntialias, a.most);
    }
}

TEST_F(PlotStreaming, AFrameThatGrowsAfterTheHeldRowsShrinksWhatWasDrawn) {
    start(8192, 4096);
    // A ring on the layout, then a jump that quarters the scale: with every row
    // held, and with only 500 held, so that the ring was drawn at full scale.
    auto feed = [](demo::PlotRecord& r) {
        for (int i = 0; i < 3000; ++i) {
            const double a = i * 0.01;
            r.add(static_cast<int16_t>(400 + std::lround(200 * std::cos(a))),
                  static_cast<int16_t>(300 + std::lround(200 * std::sin(a))),
                  static_cast<DWORD>(i * 10), demo::PlotRecord::kMove);
        }
        r.add(8191, 4095, 40000, demo::PlotRecord::kMove);
        r.add(700, 300, 41000, demo::PlotRecord::kMove);
    };
    demo::PlotRecord held, drawn_early(500);
    ASSERT_TRUE(held.begin(true, true));
    ASSERT_TRUE(drawn_early.begin(true, true));
    feed(held);
    feed(drawn_early);
    const std::string a = scratch_.path("a.png"), b = scratch_.path("b.png");
    for (demo::PlotRecord* r : {&held, &drawn_early}) {
        r->finish();
        uint64_t rows = 0, ms = 0;
        for (int cy = 0; cy < demo::DwellGrid::kSide; ++cy)
            for (int cx = 0; cx < demo::DwellGrid::kSide; ++cx) {
                rows += r->dwell()->rows(cx, cy);
                ms += r->dwell()->ms(cx, cy);
            }
        EXPECT_EQ(rows, 3002u);
        EXPECT_EQ(ms, 41000u);
        EXPECT_EQ(r->scale(), 0.25);
        // The ring's dwell in the cells it passes at a quarter.
        EXPECT_GT(r->dwell()->ms(400 / 4 / demo::kDwellCell, 500 / 4 / demo::kDwellCell), 0u);
    }
    demo::PathPlot pa, pb;
    ASSERT_TRUE(pa.draw(held, 96, a.c_str()));
    ASSERT_TRUE(pb.draw(drawn_early, 96, b.c_str()));
    const Picture exact(a), shrunk(b);
    ASSERT_EQ(shrunk.image.width, 2048);
    ASSERT_EQ(shrunk.image.height, 1024 + 72);
    // The ring where the exact picture has it, (400, 500) at a quarter, red over
    // the teal desktop; shrunk, a quarter as wide, it shows fainter.
    const uint32_t ink = exact.at(100, 125), faint = shrunk.at(100, 125);
    EXPECT_GT(static_cast<int>(ink >> 16), static_cast<int>((ink >> 8) & 0xFF) + 40);
    EXPECT_GT(static_cast<int>(faint >> 16), 40);
    // Shrunk, the layout's part is blurred; past it, where the later rows were
    // drawn at their scale, nothing changes.
    const Apart d =
        apart(exact, shrunk, [](int x, int y) { return y < 1024 && (x > 202 || y > 152); });
    EXPECT_EQ(d.beyond, 0u) << d.most;
}

} // namespace
