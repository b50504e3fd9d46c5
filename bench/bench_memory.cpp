// A GlobalLock and GlobalUnlock pair on button-sized records, in a shuffled
// order, against its floor: two calls of the cheapest export, GlobalFlags, on
// the same live handles in the same order.  Both look each handle up; the pair
// alone also counts the lock and hands out the address.
#include "bench_support.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kRecords = 1024; // a power of two: the order wraps with a mask
constexpr DWORD kRecordBytes = 54;

// kRecords live records, named in a shuffled order that is the same every run.
std::vector<HGLOBAL> shuffled_records() {
    bench::fresh_desktop(640, 480);
    std::vector<HGLOBAL> order;
    for (int i = 0; i < kRecords; ++i) {
        const HGLOBAL h = GlobalAlloc(GHND, kRecordBytes);
        if (!h) return {};
        order.push_back(h);
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(6));
    return order;
}

void BM_GlobalLockUnlock(benchmark::State& state) {
    const std::vector<HGLOBAL> order = shuffled_records();
    if (order.empty()) return state.SkipWithError("no record");
    unsigned k = 0;
    unsigned failed = 0;
    for (auto _ : state) {
        const HGLOBAL h = order[k++ & (kRecords - 1)];
        void* record = GlobalLock(h);
        benchmark::DoNotOptimize(record);
        failed += record == nullptr;
        GlobalUnlock(h);
    }
    if (failed) return state.SkipWithError("a lock failed");
    for (HGLOBAL h : order)
        if (GlobalFlags(h) != 0) return state.SkipWithError("a record stayed locked");
}

void BM_TwoGlobalFlagsCalls(benchmark::State& state) {
    const std::vector<HGLOBAL> order = shuffled_records();
    if (order.empty()) return state.SkipWithError("no record");
    unsigned k = 0;
    UINT flags = 0; // 0 for a live, unlocked block
    for (auto _ : state) {
        const HGLOBAL h = order[k++ & (kRecords - 1)];
        flags |= GlobalFlags(h);
        flags |= GlobalFlags(h);
        benchmark::DoNotOptimize(flags);
    }
    if (flags != 0) return state.SkipWithError("a handle was not live and unlocked");
}

} // namespace

BENCHMARK(BM_GlobalLockUnlock);
BENCHMARK(BM_TwoGlobalFlagsCalls);
