#include <demo/replay.h>

#include <demo/escape.h>
#include <demo/recording.h>

#include "plot.h"

#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace demo {

void json_string(FILE* out, const char* text) {
    std::fprintf(out, "\"%s\"", escaped(text, WINSYS_ESCAPE_JSON).c_str());
}

void print_pick(FILE* out, size_t n, const PickRecord& p) {
    char x_window[32] = "";
    if (p.x_window)
        std::snprintf(x_window, sizeof x_window, " (X window 0x%llx)",
                      static_cast<unsigned long long>(p.x_window));
    std::fprintf(out,
                 "pick %zu at %lu ms: window 0x%04X%s \"%s\" of class %s, (%d, %d)-(%d, %d), "
                 "clicked at (%d, %d)\n",
                 n, static_cast<unsigned long>(p.time), p.window, x_window,
                 escaped(p.title).c_str(), escaped(p.class_name).c_str(), p.rect.left, p.rect.top,
                 p.rect.right, p.rect.bottom, p.point.x, p.point.y);
}

void json_pick(FILE* out, const PickRecord& p, const char* lead) {
    std::fprintf(out, "{%s\"time\":%lu,\"hwnd\":%u,", lead, static_cast<unsigned long>(p.time),
                 p.window);
    if (p.x_window)
        std::fprintf(out, "\"x_window\":%llu,", static_cast<unsigned long long>(p.x_window));
    std::fprintf(out, "\"title\":");
    json_string(out, p.title);
    std::fprintf(out, ",\"class\":");
    json_string(out, p.class_name);
    std::fprintf(out, ",\"rect\":[%d,%d,%d,%d],\"point\":[%d,%d]}", p.rect.left, p.rect.top,
                 p.rect.right, p.rect.bottom, p.point.x, p.point.y);
}

Measures measures_of(const Odometer& odo) {
    Measures m;
    m.step_reports = odo.reports;
    m.step_sum = odo.total;
    m.exact_sum = odo.exact;
    m.dpi = odo.dpi;
    m.picks = odo.picks;
    return m;
}

void print_measures(FILE* out, const Measures& m) {
    std::fprintf(out,
                 "step reports  %10" PRIu64 "\n"
                 "step sum      %10" PRId64 " px (%.1f cm), as the hook reports it\n"
                 "exact path    %12.1f px (%.1f cm), at %.0f dpi\n"
                 "picks         %10" PRIu64 "\n",
                 m.step_reports, m.step_sum, pixels_to_cm(static_cast<double>(m.step_sum), m.dpi),
                 m.exact_sum, pixels_to_cm(m.exact_sum, m.dpi), m.dpi, m.picks);
}

void json_measures(FILE* out, const Measures& m, const std::vector<PickRecord>& picked) {
    std::fprintf(out,
                 "\"step_reports\":%" PRIu64 ",\"step_sum\":%" PRId64
                 ",\"step_sum_cm\":%.6g,\"exact_sum\":%.17g,\"exact_sum_cm\":%.6g,\"dpi\":%.17g"
                 ",\"picks\":%" PRIu64 ",\"picked\":[",
                 m.step_reports, m.step_sum, pixels_to_cm(static_cast<double>(m.step_sum), m.dpi),
                 m.exact_sum, pixels_to_cm(m.exact_sum, m.dpi), m.dpi, m.picks);
    for (size_t i = 0; i < picked.size(); ++i) {
        if (i) std::fputc(',', out);
        json_pick(out, picked[i]);
    }
    std::fputc(']', out);
}

namespace {

// Input is handed over in batches; a button event ends one so that the host
// has re-armed picking before the next right-button release arrives.
constexpr int kBatch = 256;
constexpr uint64_t kProgressMinBytes = 4u << 20;

class Progress {
  public:
    Progress(FILE* out, uint64_t total) : out_(out), total_(total) {
        on_ = out && total >= kProgressMinBytes && isatty(fileno(out));
    }
    void update(uint64_t done, uint64_t rows) {
        if (!on_) return;
        int percent = static_cast<int>(done * 100 / total_);
        if (percent == shown_) return;
        shown_ = percent;
        char bar[41];
        int filled = percent * 40 / 100;
        for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
        bar[40] = 0;
        std::fprintf(out_, "\r[%s] %3d%% %" PRIu64 " rows", bar, percent, rows);
        std::fflush(out_);
    }
    void finish() {
        if (on_ && shown_ >= 0) std::fprintf(out_, "\n");
    }

  private:
    FILE* out_;
    uint64_t total_;
    bool on_ = false;
    int shown_ = -1;
};

DWORD to_ms(double seconds) {
    if (!(seconds > 0)) return 0;
    double ms = std::floor(seconds * 1000.0 + 0.5);
    return ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(ms);
}

void report_skip(const ReplayOptions& o, const RecordingRow& row, const std::string& reason) {
    if (o.quiet) return;
    std::fprintf(o.out, "line %" PRIu64 ": skipped: %s\n", row.line, reason.c_str());
}

const char* label(const char* path) {
    return std::strcmp(path, "-") ? path : "standard input";
}

// Presses and releases the modifier keys so that those of the row are held.
void hold_keys(uint8_t& held, uint8_t wanted) {
    static const struct {
        uint8_t bit;
        int16_t vk;
    } kKeys[] = {{kKeyShift, VK_SHIFT}, {kKeyCtrl, VK_CONTROL}, {kKeyAlt, VK_MENU}};
    for (auto k : kKeys)
        if ((held ^ wanted) & k.bit) wsim_key(k.vk, (wanted & k.bit) ? TRUE : FALSE);
    held = wanted;
}

void print_summary(const ReplayOptions& o, const ReplaySummary& s) {
    if (o.quiet) return;
    if (s.skipped > kListedSkips)
        std::fprintf(o.out, "... %" PRIu64 " more skipped rows not listed\n",
                     s.skipped - kListedSkips);
    for (size_t i = 0; i < s.picked.size(); ++i) print_pick(o.out, i + 1, s.picked[i]);
    std::fprintf(o.out,
                 "rows read     %10" PRIu64 "\n"
                 "replayed      %10" PRIu64 "\n"
                 "left out      %10" PRIu64 " (wheel)\n"
                 "skipped       %10" PRIu64 "\n",
                 s.rows, s.replayed, s.left_out, s.skipped);
    Measures m;
    m.step_reports = s.step_reports;
    m.step_sum = s.step_sum;
    m.exact_sum = s.exact_sum;
    m.dpi = s.dpi;
    m.picks = s.picks;
    print_measures(o.out, m);
    if (!o.json) return;
    std::fprintf(o.out,
                 "{\"rows\":%" PRIu64 ",\"replayed\":%" PRIu64 ",\"left_out\":%" PRIu64
                 ",\"skipped\":%" PRIu64 ",",
                 s.rows, s.replayed, s.left_out, s.skipped);
    json_measures(o.out, m, s.picked);
    std::fprintf(o.out, ",\"desktop\":[%d,%d],\"skipped_lines\":[", s.width, s.height);
    uint64_t listed = std::min<uint64_t>(s.skipped, kListedSkips);
    for (uint64_t i = 0; i < listed; ++i)
        std::fprintf(o.out, "%s%" PRIu64, i ? "," : "", s.skipped_lines[i]);
    std::fprintf(o.out, "]}\n");
}

void collect_pick(const HostEvent& e, void* context) {
    if (e.kind == HostEvent::Pick && e.pick)
        static_cast<std::vector<PickRecord>*>(context)->push_back(*e.pick);
}

} // namespace

int run_replay(const ReplayOptions& o, ReplaySummary* summary) {
    ReplaySummary s;
    *summary = s;
    RecordingReader reader;
    if (!reader.open(o.path)) {
        std::fprintf(stderr, "demo_host: cannot read the recording %s: %s\n",
                     o.path ? label(o.path) : "(none)", std::strerror(errno));
        return 2;
    }
    // The density comes before the first row, so that row is read first: a
    // replay measures from its input alone, never from a display.
    RecordingRow row;
    bool more = reader.next(row);
    s.dpi = reader.density() > 0 ? reader.density() : o.dpi > 0 ? o.dpi : kNominalDpi;
    if (reader.density() > 0 && o.dpi > 0 && o.dpi != reader.density() && !o.quiet)
        std::fprintf(stderr,
                     "demo_host: %s was recorded at %.17g dpi, which it measures at, not %g\n",
                     label(o.path), reader.density(), o.dpi);
    // The desktop is fixed before the first row: what lies outside it is
    // skipped here, never moved to its edge by the window system.
    wsim_reset(std::max(o.desktop_width, kLayoutWidth), std::max(o.desktop_height, kLayoutHeight));
    int16_t width = 0, height = 0;
    wsim_screen_size(&width, &height);
    s.width = width;
    s.height = height;

    HostOptions ho;
    ho.live_panel = false;
    ho.dpi = s.dpi;
    ho.sink = collect_pick;
    ho.context = &s.picked;
    if (!host_start(ho)) return 1;
    host_set_pick_mode(o.pick);
    if (!o.quiet)
        std::fprintf(o.out, "Replay of %s on a %dx%d desktop, right-click mode %s\n", label(o.path),
                     width, height, pick_mode_name(o.pick));

    // The plots show the desktop as it stands before the first row takes effect
    // (skipped rows change nothing) and are drawn at the end, framing what happened.
    PlotRecord record;
    const bool plotting = o.plot || o.heatmap;
    if (plotting && !record.begin(o.plot != nullptr, o.heatmap != nullptr)) {
        std::fprintf(stderr, "demo_host: out of memory for the plot\n");
        host_stop();
        return 1;
    }
    Progress progress(o.quiet ? nullptr : o.progress, reader.file_size());
    DWORD start_ms = 0, clock = 0; // clock: the virtual time, which never goes back
    bool first = true;
    uint8_t keys = 0;
    auto skip = [&](const std::string& reason) {
        if (s.skipped < kListedSkips) s.skipped_lines[s.skipped] = row.line;
        ++s.skipped;
        report_skip(o, row, reason);
    };
    for (; more; more = reader.next(row)) {
        ++s.rows;
        if (row.kind == RowKind::Bad || row.kind == RowKind::Range) {
            skip(skip_reason(row));
            continue;
        }
        if (row.kind == RowKind::Wheel) {
            ++s.left_out;
            continue;
        }
        if (row.x < 0 || row.y < 0 || row.x >= width || row.y >= height) {
            skip("position (" + std::to_string(row.x) + ", " + std::to_string(row.y) +
                 ") outside the " + std::to_string(width) + "x" + std::to_string(height) +
                 " desktop");
            continue;
        }
        // Virtual time follows the recording from its first replayed row; it never goes back.
        DWORD ms = to_ms(row.seconds);
        if (first) {
            start_ms = ms;
            first = false;
        }
        DWORD t = ms >= start_ms ? ms - start_ms : 0;
        if (t > wsim_time()) wsim_set_time(t);
        clock = std::max(clock, t);

        ++s.replayed;
        hold_keys(keys, row.keys);
        const bool press = row.kind == RowKind::Press;
        const bool right = row.button == Button::Right;
        if (plotting)
            record.add(row.x, row.y, clock,
                       !press  ? PlotRecord::kMove
                       : right ? PlotRecord::kRightPress
                               : PlotRecord::kLeftPress);
        if (row.kind == RowKind::Move) {
            wsim_mouse_move(row.x, row.y);
            if (wsim_pending_input() >= kBatch) wsim_run_until_idle();
        } else {
            wsim_mouse_button_at(right ? WSIM_RIGHT : WSIM_LEFT, press ? TRUE : FALSE, row.x,
                                 row.y);
            wsim_run_until_idle();
        }
        if ((s.rows & 0xFFF) == 0) progress.update(reader.bytes_consumed(), s.rows);
    }
    hold_keys(keys, 0);
    wsim_run_until_idle();
    progress.update(reader.file_size(), s.rows);
    progress.finish();

    const Odometer& odo = host_odometer();
    s.step_reports = odo.reports;
    s.step_sum = odo.total;
    s.exact_sum = odo.exact;
    s.picks = odo.picks;

    int rc = 0;
    if (reader.error()) {
        std::string after = s.rows ? " (after line " + std::to_string(row.line) + ")" : "";
        std::fprintf(stderr, "demo_host: cannot read the recording %s: %s%s\n", label(o.path),
                     std::strerror(reader.error()), after.c_str());
        rc = 2;
    } else if (s.replayed == 0) {
        // Nothing measured: say what the recording holds instead.
        const std::string header = escaped(reader.header());
        const char* name = label(o.path);
        const int format = static_cast<int>(kRecordingHeader.size());
        if (reader.has_header() && !is_expected_header(reader.header()))
            std::fprintf(stderr,
                         "demo_host: %s: no row replayed; its header is \"%s\", not \"%.*s\"\n",
                         name, header.c_str(), format, kRecordingHeader.data());
        else if (s.rows == 0)
            std::fprintf(stderr, "demo_host: %s: no row replayed: %s\n", name,
                         reader.has_header() ? "it has the header and no row"
                                             : "it holds no header and no row");
        else if (!reader.has_header())
            std::fprintf(stderr, "demo_host: %s: no row replayed and no header line (\"%.*s\")\n",
                         name, format, kRecordingHeader.data());
        else
            std::fprintf(stderr,
                         "demo_host: %s: no row replayed: %s %" PRIu64 " %s skipped or left out\n",
                         name, s.rows == 1 ? "its" : "all its", s.rows,
                         s.rows == 1 ? "row was" : "rows were");
        rc = 2;
    }
    // A recording that could not be read draws nothing; one failed plot does not
    // stop the other.
    const bool replayed = rc == 0;
    if (o.plot && replayed) {
        PathPlot plot;
        if (!plot.draw(record, s.dpi, o.plot))
            rc = 1;
        else if (!o.quiet)
            std::fprintf(o.out, "plot %s\n", o.plot);
    }
    if (o.heatmap && replayed) {
        DwellMap dwell;
        if (!dwell.draw(record, s.dpi, o.heatmap))
            rc = 1;
        else if (!o.quiet)
            std::fprintf(o.out, "heatmap %s\n", o.heatmap);
    }
    host_stop();
    *summary = s;
    print_summary(o, s);
    return rc;
}

} // namespace demo
