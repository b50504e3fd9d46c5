// One injected mouse event through the input queue and retrieved, against
// SDL2's event queue with only the events subsystem started: SDL_PushEvent
// and SDL_PeepEvents, the queue's own work and nothing else, as the
// project's side pays no pump either.  Both take a burst of events and then
// retrieve until the queue answers that it has nothing left, as a frame loop
// does.  SDL_PollEvent, which pumps before each retrieval, is measured too,
// for what the pump adds; its pump leaves a marker that stops a drain, so one
// event per poll would not retrieve every event.
#include "bench_support.h"

#include <SDL.h>

namespace {

constexpr int kBurst = 64;

void BM_InjectedMoveRetrieved(benchmark::State& state) {
    bench::fresh_desktop(640, 480);
    if (!bench::popup(0, 0, 640, 480)) return state.SkipWithError("no window");
    bench::settle();
    int16_t x = 100;
    int64_t moves = 0;
    MSG msg;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            x = static_cast<int16_t>(x ^ 1);
            wsim_mouse_move(x, 200);
        }
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) moves += msg.message == WM_MOUSEMOVE;
    }
    if (moves != static_cast<int64_t>(state.iterations()) * kBurst)
        return state.SkipWithError("a move was not retrieved");
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["burst"] = kBurst;
}

// A burst of moves pushed onto SDL's queue and taken off again by `take`,
// which answers whether it took an event.
template <typename Take> void sdl_burst(benchmark::State& state, Take take) {
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return state.SkipWithError(SDL_GetError());
    SDL_Event in{};
    in.type = SDL_MOUSEMOTION;
    in.motion.y = 200;
    SDL_Event out;
    int x = 100;
    int64_t moves = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            x ^= 1;
            in.motion.x = x;
            SDL_PushEvent(&in);
        }
        while (take(&out)) moves += out.type == SDL_MOUSEMOTION;
    }
    // Whatever a drain left behind its marker.
    while (take(&out) || take(&out)) moves += out.type == SDL_MOUSEMOTION;
    SDL_Quit();
    if (moves != static_cast<int64_t>(state.iterations()) * kBurst)
        return state.SkipWithError("an event was not retrieved");
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["burst"] = kBurst;
}

// With SDL's pump, which the project's side does not pay: a bound.
void BM_SdlPushPoll(benchmark::State& state) {
    sdl_burst(state, [](SDL_Event* out) { return SDL_PollEvent(out) != 0; });
}

// The same queue work, no pump: the baseline.
void BM_SdlPushPeep(benchmark::State& state) {
    sdl_burst(state, [](SDL_Event* out) {
        return SDL_PeepEvents(out, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
    });
}

} // namespace

BENCHMARK(BM_InjectedMoveRetrieved);
BENCHMARK(BM_SdlPushPeep);
BENCHMARK(BM_SdlPushPoll);
