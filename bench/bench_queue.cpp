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

void BM_SdlPushPoll(benchmark::State& state) {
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
        while (SDL_PollEvent(&out)) moves += out.type == SDL_MOUSEMOTION;
    }
    // Whatever a drain left behind its marker.
    while (SDL_PollEvent(&out) || SDL_PollEvent(&out)) moves += out.type == SDL_MOUSEMOTION;
    SDL_Quit();
    if (moves != static_cast<int64_t>(state.iterations()) * kBurst)
        return state.SkipWithError("an event was not retrieved");
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["burst"] = kBurst;
}

void BM_SdlPushPeep(benchmark::State& state) {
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
        while (SDL_PeepEvents(&out, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
            moves += out.type == SDL_MOUSEMOTION;
    }
    SDL_Quit();
    if (moves != static_cast<int64_t>(state.iterations()) * kBurst)
        return state.SkipWithError("an event was not retrieved");
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["burst"] = kBurst;
}

} // namespace

BENCHMARK(BM_InjectedMoveRetrieved);
BENCHMARK(BM_SdlPushPeep);
BENCHMARK(BM_SdlPushPoll);
