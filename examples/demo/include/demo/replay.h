// Replay of a pointer trace (mode 2) through the whole host, with measuring on.
#pragma once

#include <demo/host.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace demo {

// The desktop a replay runs on unless told otherwise: the largest the window
// system has, holding every position of the format from 0 up to 32766.
constexpr int16_t kReplayDesktopSide = 32767;

struct ReplayOptions {
    const char* path = nullptr; // a file, a FIFO, or "-" for standard input
    // Fixed before reading; a row outside it is skipped and reported.  At least
    // the demo's layout.
    int16_t desktop_width = kReplayDesktopSide;
    int16_t desktop_height = kReplayDesktopSide;
    PickMode pick = PickMode::None;
    bool json = false;             // the summary as one JSON object on the last line
    const char* plot = nullptr;    // PNG of the pointer path over the desktop
    const char* heatmap = nullptr; // PNG of where the pointer dwelt
    double dpi = kNominalDpi;      // for the lengths in centimetres
    FILE* out = stdout;
    FILE* progress = stderr; // the progress bar, shown only when this is a terminal
    bool quiet = false;      // print nothing at all (benchmarks)
};

constexpr int kListedSkips = 20; // skipped rows listed by line number

struct ReplaySummary {
    uint64_t rows = 0; // data rows read
    uint64_t replayed = 0;
    uint64_t left_out = 0; // wheel rows
    uint64_t skipped = 0;
    uint64_t step_reports = 0;
    int64_t step_sum = 0; // reported by the hook
    double exact_sum = 0; // the path's exact length, pixels
    double dpi = kNominalDpi;
    uint64_t picks = 0;
    std::vector<PickRecord> picked;
    int16_t width = 0, height = 0; // the desktop
    uint64_t skipped_lines[kListedSkips] = {};
};

// A pick as the replay and the desktop mode print it: the n-th pick's line,
// and its JSON object (with "x_window" for another application's window).
void print_pick(FILE* out, size_t n, const PickRecord& pick);
void json_pick(FILE* out, const PickRecord& pick);

// 0 on success; 2 when the trace cannot be read (opened, read to its end) or
// replays no row under a header other than the format's; 1 when the host
// cannot start or a plot cannot be made or written.  The summary is filled in
// either way.
int run_replay(const ReplayOptions& options, ReplaySummary* summary);

} // namespace demo
