// Replay throughput: rows a second through the recording reader alone, and through
// the whole host (parsing, injected input, hit tests, the hook, step and pick
// reports, the button library) as `demo_host --replay` runs it without --plot.
// Links demo_core.
#include <demo/recording.h>
#include <demo/replay.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kRows = 1000000;

// A synthetic session: a pointer wandering over a 1920x1080 screen, with a
// left or right click every 40 rows and a wheel row every 500, as real
// sessions have them.  Named after the process, so that two runs at once
// never read a recording that the other is rewriting; removed at exit.
struct RecordingFile {
    std::string path;
    ~RecordingFile() { std::remove(path.c_str()); }
};

const std::string& recording_path() {
    static const RecordingFile file{[] {
        std::string p = (std::filesystem::temp_directory_path() /
                         ("bench_replay_recording." + std::to_string(getpid()) + ".csv"))
                            .string();
        FILE* f = std::fopen(p.c_str(), "w");
        if (!f) return p;
        std::fprintf(f, "record timestamp,client timestamp,button,state,x,y\n");
        unsigned seed = 12345;
        int x = 960, y = 540;
        double t = 0;
        for (int i = 0; i < kRows; ++i) {
            seed = seed * 1103515245u + 12345u;
            x = (x + static_cast<int>((seed >> 16) % 41) - 20 + 1920) % 1920;
            y = (y + static_cast<int>((seed >> 8) % 31) - 15 + 1080) % 1080;
            t += 0.008;
            const char* button = "NoButton";
            const char* state = "Move";
            if (i % 500 == 250)
                button = "Scroll", state = "Down";
            else if (i % 40 == 20)
                button = i % 80 == 20 ? "Left" : "Right", state = "Pressed";
            else if (i % 40 == 21)
                button = i % 80 == 21 ? "Left" : "Right", state = "Released";
            std::fprintf(f, "%.6f,%.6f,%s,%s,%d,%d\n", t, t, button, state, x, y);
        }
        std::fclose(f);
        return p;
    }()};
    return file.path;
}

void BM_ParseRecording(benchmark::State& state) {
    const std::string& path = recording_path();
    int64_t rows = 0;
    for (auto _ : state) {
        demo::RecordingReader reader;
        if (!reader.open(path.c_str())) {
            state.SkipWithError("cannot open the recording");
            return;
        }
        demo::RecordingRow row;
        int64_t sum = 0;
        while (reader.next(row)) {
            sum += row.x;
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
    }
    if (rows != static_cast<int64_t>(state.iterations()) * kRows)
        return state.SkipWithError("a row was not read");
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_ParseRecording)->Unit(benchmark::kMillisecond);

void BM_Replay(benchmark::State& state) {
    const std::string& path = recording_path();
    demo::ReplayOptions o;
    o.path = path.c_str();
    o.pick = demo::PickMode::Plain;
    o.quiet = true;
    o.desktop_width = 1920; // the session's screen
    o.desktop_height = 1080;
    int64_t rows = 0;
    for (auto _ : state) {
        demo::ReplaySummary s;
        if (demo::run_replay(o, &s) != 0) {
            state.SkipWithError("replay failed");
            return;
        }
        rows += static_cast<int64_t>(s.rows);
    }
    if (rows != static_cast<int64_t>(state.iterations()) * kRows)
        return state.SkipWithError("a row was not replayed");
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
