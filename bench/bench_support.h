// What every suite needs to stand in for a host: a fresh desktop and windows
// whose procedure counts what reaches it.  A suite checks those counts after
// its loop, so that a figure is never reported for work that did not happen.
#pragma once

#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <benchmark/benchmark.h>

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

struct Counts {
    uint64_t mouse_moves = 0; // WM_MOUSEMOVE
    uint64_t steps = 0;       // WM_USER+3, the step report
    uint64_t commands = 0;    // WM_COMMAND
};

inline Counts& counts() {
    static Counts c;
    return c;
}

inline LRESULT counting_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        ++counts().mouse_moves;
        return 0;
    case WM_USER + 3:
        ++counts().steps;
        return 0;
    case WM_COMMAND:
        ++counts().commands;
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// A fresh desktop with the counting class registered.
inline void fresh_desktop(int16_t width, int16_t height) {
    wsim_reset(width, height);
    counts() = Counts{};
    WNDCLASS wc{};
    wc.lpfnWndProc = counting_proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "BenchCounting";
    RegisterClass(&wc);
}

// A visible pop-up window: no frame, so its client area is the whole window.
inline HWND popup(int16_t x, int16_t y, int16_t width, int16_t height) {
    return CreateWindow("BenchCounting", "bench", WS_POPUP | WS_VISIBLE, x, y, width, height, 0, 0,
                        0, nullptr);
}

// Dispatches whatever setting up left queued (paints included), so that a
// measured loop retrieves only its own messages.
inline void settle() {
    wsim_run_until_idle();
}

// Voluntary and involuntary context switches of a process, summed over every
// thread: its wakeups; the involuntary ones (preemptions) also alone.
inline long context_switches(pid_t pid, long* involuntary = nullptr) {
    long total = 0, preempted = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                total += std::atol(line.c_str() + line.find(':') + 1);
            } else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                const long n = std::atol(line.c_str() + line.find(':') + 1);
                total += n;
                preempted += n;
            }
    }
    if (involuntary) *involuntary = preempted;
    return total;
}

// Runs the suite with no warm-up, whatever the command line says: a figure
// whose manual time is a count of wakeups may never add up to a second, and a
// warm-up would wait for it.
// A suite's environment of type Env (with a std::string `error`, empty once
// it runs), started by `start` on first use and kept until the suite ends.
template <class Env, void (*start)(Env&)> Env& started() {
    static Env e;
    static const bool once = (start(e), true);
    (void)once;
    return e;
}

// Whether the environment runs; otherwise the benchmark is skipped with why.
inline bool runs(benchmark::State& state, const std::string& error) {
    if (error.empty()) return true;
    state.SkipWithError(error.c_str());
    return false;
}

inline int run_without_warm_up(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    static char no_warm_up[] = "--benchmark_min_warmup_time=0";
    args.push_back(no_warm_up);
    argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&argc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
