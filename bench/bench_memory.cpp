// A GlobalLock and GlobalUnlock pair on button-sized records, against indexing
// a plain array of as many records of the same size, in the same order.
#include "bench_support.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

constexpr int kRecords = 1024; // a power of two: the order wraps with a mask
constexpr DWORD kRecordBytes = 54;

std::vector<uint16_t> shuffled_order() {
    std::vector<uint16_t> order(kRecords);
    for (int i = 0; i < kRecords; ++i) order[i] = static_cast<uint16_t>(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(6));
    return order;
}

void BM_GlobalLockUnlock(benchmark::State& state) {
    bench::fresh_desktop(640, 480);
    std::vector<HGLOBAL> handles(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        handles[i] = GlobalAlloc(GHND, kRecordBytes);
        auto* record = static_cast<uint8_t*>(GlobalLock(handles[i]));
        if (!record) return state.SkipWithError("no record");
        record[0] = static_cast<uint8_t>(i);
        GlobalUnlock(handles[i]);
    }
    std::vector<HGLOBAL> order;
    for (uint16_t i : shuffled_order()) order.push_back(handles[i]);
    unsigned k = 0;
    unsigned sum = 0;
    for (auto _ : state) {
        const HGLOBAL h = order[k++ & (kRecords - 1)];
        const auto* record = static_cast<const uint8_t*>(GlobalLock(h));
        sum += record[0];
        GlobalUnlock(h);
    }
    benchmark::DoNotOptimize(sum);
    if (wsim_counters().global_locks != 0) return state.SkipWithError("a record stayed locked");
}

void BM_PlainArrayIndex(benchmark::State& state) {
    std::vector<std::array<uint8_t, kRecordBytes>> records(kRecords);
    for (int i = 0; i < kRecords; ++i) records[i][0] = static_cast<uint8_t>(i);
    const std::vector<uint16_t> order = shuffled_order();
    unsigned k = 0;
    unsigned sum = 0;
    for (auto _ : state) {
        const auto& record = records[order[k++ & (kRecords - 1)]];
        benchmark::DoNotOptimize(record.data());
        sum += record[0];
    }
    benchmark::DoNotOptimize(sum);
}

// Two calls of the cheapest export there is: the floor under any pair of calls
// into the window system, whatever they do.
void BM_TwoExportedCalls(benchmark::State& state) {
    DWORD sum = 0;
    for (auto _ : state) {
        sum += wsim_time();
        sum += wsim_time();
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_GlobalLockUnlock);
BENCHMARK(BM_PlainArrayIndex);
BENCHMARK(BM_TwoExportedCalls);
