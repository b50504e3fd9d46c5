// The replay's plots, rows a second: the path (--plot), the dwell (--heatmap)
// and both, drawn as the rows come, on a 1920x1080 desktop, over a recording of
// short steps and one of jumps across the desktop; against Cairo stroking the
// same path from memory as the plots did when they kept every row (runs of 1024
// steps, each one stroke, 1.5 pixels wide with round joins and ends, onto an
// RGB picture of the same size).  Neither side writes a file.  Links demo_core.
#include "plot.h"

#include <demo/host.h>

#include <winsys/sim.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int16_t kW = 1920, kH = 1080;
// Cairo takes about 0.2 ms a jump: fewer rows of them, the same on both sides.
constexpr int kShortRows = 200000, kJumpRows = 2000, kLongJumpRows = 1000000;

struct Row {
    int16_t x, y;
};

std::vector<Row> rows_of(bool jumps, int n) {
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(n));
    unsigned seed = 12345;
    int x = kW / 2, y = kH / 2;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < n; ++i) {
        if (jumps) {
            x = static_cast<int>(next() % kW);
            y = static_cast<int>(next() % kH);
        } else {
            const unsigned r = next();
            x = std::clamp(x + static_cast<int>(r % 7) - 3, 0, kW - 1);
            y = std::clamp(y + static_cast<int>((r >> 3) % 7) - 3, 0, kH - 1);
        }
        rows.push_back(Row{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    }
    return rows;
}

const std::vector<Row>& recording(bool jumps, int n) {
    static const std::vector<Row> short_steps = rows_of(false, kShortRows);
    static const std::vector<Row> jumps_few = rows_of(true, kJumpRows);
    static const std::vector<Row> jumps_many = rows_of(true, kLongJumpRows);
    return !jumps ? short_steps : n == kJumpRows ? jumps_few : jumps_many;
}

// The host on the desktop, as a replay has it, once for the whole suite.
bool host() {
    static const bool started = [] {
        wsim_reset(kW, kH);
        demo::HostOptions o;
        o.live_panel = false;
        return demo::host_start(o);
    }();
    return started;
}

// A fixed number of iterations: each takes the desktop's look first, untimed,
// which would otherwise be repeated until the timed part adds up.
void plot(benchmark::State& state, bool jumps, int n, bool path, bool dwell) {
    if (!host()) return state.SkipWithError("the host did not start");
    const std::vector<Row>& rows = recording(jumps, n);
    uint64_t counted = 0;
    for (auto _ : state) {
        // Its look of the desktop at the start is taken once a replay, whatever its length.
        state.PauseTiming();
        demo::PlotRecord record;
        if (!record.begin(path, dwell)) return state.SkipWithError("out of memory");
        state.ResumeTiming();
        DWORD ms = 0;
        for (const Row& r : rows) record.add(r.x, r.y, ms += 8, demo::PlotRecord::kMove);
        record.finish();
        counted += record.rows();
        benchmark::DoNotOptimize(record.path());
    }
    if (counted != state.iterations() * rows.size()) return state.SkipWithError("a row was lost");
    state.SetItemsProcessed(static_cast<int64_t>(counted));
}

void cairo_path(benchmark::State& state, bool jumps, int n) {
    const std::vector<Row>& rows = recording(jumps, n);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH + 72);
    int64_t strokes = 0;
    for (auto _ : state) {
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0, 0.5, 0.5);
        cairo_paint(cr);
        cairo_rectangle(cr, 0, 0, kW, kH);
        cairo_clip(cr);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgba(cr, 0.85, 0.10, 0.10, 0.85);
        int pending = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const double x = rows[i].x + 0.5, y = rows[i].y + 0.5;
            if (i == 0) {
                cairo_move_to(cr, x, y);
            } else if (rows[i].x != rows[i - 1].x || rows[i].y != rows[i - 1].y) {
                cairo_line_to(cr, x, y);
                if (++pending == 1024) {
                    cairo_stroke(cr);
                    ++strokes;
                    cairo_move_to(cr, x, y);
                    pending = 0;
                }
            }
        }
        if (pending) cairo_stroke(cr), ++strokes;
        cairo_destroy(cr);
        cairo_surface_flush(s);
    }
    cairo_surface_destroy(s);
    if (!strokes) return state.SkipWithError("nothing was stroked");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows.size()));
}

BENCHMARK_CAPTURE(plot, path_short_steps, false, kShortRows, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(plot, dwell_short_steps, false, kShortRows, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(plot, both_short_steps, false, kShortRows, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(cairo_path, short_steps, false, kShortRows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plot, path_jumps, true, kJumpRows, true, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(plot, dwell_jumps, true, kJumpRows, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(plot, both_jumps, true, kJumpRows, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(cairo_path, jumps, true, kJumpRows)->Unit(benchmark::kMillisecond);
// A long recording of jumps: the picture fills, and a jump through a filled part costs little.
BENCHMARK_CAPTURE(plot, both_jumps_long, true, kLongJumpRows, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
