// Replay of a pointer recording (mode 2) through the whole host, with measuring on.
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
    // For the lengths in centimetres when the recording gives no density (0:
    // kNominalDpi); a replay never asks a display.
    double dpi = 0;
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
    int64_t step_sum = 0;     // reported by the hook
    double exact_sum = 0;     // the path's exact length, pixels
    double dpi = kNominalDpi; // the recording's, else the options', else kNominalDpi
    uint64_t picks = 0;
    std::vector<PickRecord> picked;
    int16_t width = 0, height = 0; // the desktop
    uint64_t skipped_lines[kListedSkips] = {};
};

// A pick as the replay and the live modes print it: the n-th pick's line,
// and its JSON object (with "x_window" for another application's window),
// `lead` written first inside its braces.
void print_pick(FILE* out, size_t n, const PickRecord& pick);
void json_pick(FILE* out, const PickRecord& pick, const char* lead = "");
// A string in JSON, quotes included: valid UTF-8 whatever the bytes (escape.h).
void json_string(FILE* out, const char* text);

// What every mode's summary measured, in the replay's words and keys.
struct Measures {
    uint64_t step_reports = 0;
    int64_t step_sum = 0;
    double exact_sum = 0;
    double dpi = kNominalDpi;
    uint64_t picks = 0;
};
Measures measures_of(const Odometer& odo);
// Its lines of text, and its keys of the JSON summary from "step_reports" to
// "picked" (the list of picks), without the braces around them.
void print_measures(FILE* out, const Measures& m);
void json_measures(FILE* out, const Measures& m, const std::vector<PickRecord>& picked);

// 0 on success; 2 when the recording cannot be read (opened, read to its end) or
// replays no row under a header other than the format's; 1 when the host
// cannot start or a plot cannot be made or written.  The summary is filled in
// either way.
int run_replay(const ReplayOptions& options, ReplaySummary* summary);

} // namespace demo
