/*
 * Runs the simulated desktop live in an SDL window, driven by the real pointer and modifier keys.
 * Each turn of the main loop drains SDL's event queue into wsim calls and recorder rows, lets the
 * desktop run until idle, then captures its screen and presents it if a pixel changed. After the
 * loop the trace is committed, the last frame is saved if a directory was given, and SDL and the
 * host are shut down. The result is 1 if the setup, the trace or the saved picture failed,
 * otherwise 0.
 */
#include "viewer.h"

#include <demo/odometer.h>
#include <demo/trace.h>

#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <SDL.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace demo {
namespace {

// The trace of what the real pointer did, with the modifier keys the window
// system holds; a write that fails is reported once, and the session's exit
// status says so.
class Recorder {
  public:
    // A null path turns recording off: row() does nothing and finish() reports success. The
    // pointer is kept, not copied, so the string must outlive the recorder.
    explicit Recorder(const char* path) : path_(path) {
        if (path_ && !trace_.open(path_)) fail();
    }
    bool failed() const { return failed_; }
    void row(Uint32 ms, const char* button, const char* state, int x, int y) {
        if (!path_ || failed_) return;
        uint8_t keys = 0;
        // The top bit of the 16-bit result means the key is down now.
        if (GetAsyncKeyState(VK_SHIFT) & 0x8000) keys |= kKeyShift;
        if (GetAsyncKeyState(VK_CONTROL) & 0x8000) keys |= kKeyCtrl;
        if (GetAsyncKeyState(VK_MENU) & 0x8000) keys |= kKeyAlt;
        if (!trace_.row(ms, button, state, x, y, keys)) fail();
    }
    bool finish() {
        if (path_ && !failed_ && !trace_.commit()) fail();
        return !failed_;
    }

  private:
    // Has to run straight after the call that failed, before anything else can change errno. Once
    // failed_ is set, row() and finish() leave the trace alone, so the message appears once.
    void fail() {
        failed_ = true;
        std::fprintf(stderr, "demo_host: cannot write the trace %s: %s\n", path_,
                     std::strerror(errno));
    }
    const char* path_;
    TraceWriter trace_;
    bool failed_ = false;
};

int16_t modifier_key(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    }
    return 0;
}

} // namespace

int run_viewer(const ViewerOptions& options) {
    wsim_reset(kLayoutWidth, kLayoutHeight);
    HostOptions ho;
    if (!host_start(ho)) return 1;
    host_set_pick_mode(options.pick);
    Recorder recorder(options.record);
    if (recorder.failed()) {
        host_stop();
        return 1;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "demo_host: no display: %s\n", SDL_GetError());
        host_stop();
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Odometer", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, kLayoutWidth, kLayoutHeight, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kLayoutWidth, kLayoutHeight)
                 : nullptr;
    // Each creation is skipped if the one before it failed, so a null texture covers all three.
    // SDL_GetError() is read before the cleanup can replace its text.
    if (!texture) {
        std::fprintf(stderr, "demo_host: cannot open the viewer: %s\n", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        host_stop();
        return 1;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);

    const Uint32 start = SDL_GetTicks();
    std::vector<uint32_t> shown;
    std::string title;
    int x = 0, y = 0;
    Uint32 held = 0; // SDL button mask
    bool running = true;
    while (running) {
        SDL_Event ev;
        bool got = SDL_WaitEventTimeout(&ev, 16);
        while (got) {
            Uint32 ms = SDL_GetTicks() - start;
            // The desktop's clock is only moved forward, as it may already be past ms.
            if (ms > wsim_time()) wsim_set_time(ms);
            switch (ev.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
                // An empty copy cannot match the size of the next frame, which forces a redraw
                // even if no pixel changed.
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) shown.clear();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (ev.key.keysym.sym == SDLK_ESCAPE) {
                    running = false;
                } else if (int16_t vk = modifier_key(ev.key.keysym.sym); vk && !ev.key.repeat) {
                    // Key repeats are dropped, so holding a key down reaches the desktop as a
                    // single press.
                    wsim_key(vk, ev.type == SDL_KEYDOWN ? TRUE : FALSE);
                }
                break;
            case SDL_MOUSEMOTION:
                x = ev.motion.x;
                y = ev.motion.y;
                wsim_mouse_move(static_cast<int16_t>(x), static_cast<int16_t>(y));
                recorder.row(ms, "NoButton", held ? "Drag" : "Move", x, y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.button != SDL_BUTTON_LEFT && ev.button.button != SDL_BUTTON_RIGHT)
                    break;
                bool right = ev.button.button == SDL_BUTTON_RIGHT;
                bool down = ev.type == SDL_MOUSEBUTTONDOWN;
                x = ev.button.x;
                y = ev.button.y;
                Uint32 bit = SDL_BUTTON(ev.button.button);
                // With left and right both down the mask is 1 | 4 = 5; letting go of the left
                // leaves 4, so motion is still recorded as a drag.
                held = down ? held | bit : held & ~bit;
                wsim_mouse_button_at(right ? WSIM_RIGHT : WSIM_LEFT, down ? TRUE : FALSE,
                                     static_cast<int16_t>(x), static_cast<int16_t>(y));
                recorder.row(ms, right ? "Right" : "Left", down ? "Pressed" : "Released", x, y);
                break;
            }
            case SDL_MOUSEWHEEL:
                // The position is the one left by the last motion or button event.
                recorder.row(ms, "Scroll", ev.wheel.y > 0 ? "Up" : "Down", x, y);
                break;
            }
            got = SDL_PollEvent(&ev);
        }
        // Runs even when the wait timed out, so the picture can change without input. A quit also
        // passes through here once more, so the last frame takes in the final events.
        wsim_run_until_idle();

        WsimImage frame = wsim_capture_screen();
        const size_t n = static_cast<size_t>(frame.width) * frame.height;
        // The texture has a fixed size, so a frame of another size is not shown. Comparing the
        // sizes before memcmp keeps it from reading past an empty copy.
        if (frame.pixels && frame.width == kLayoutWidth && frame.height == kLayoutHeight &&
            (shown.size() != n ||
             std::memcmp(shown.data(), frame.pixels, n * sizeof(uint32_t)) != 0)) {
            shown.assign(frame.pixels, frame.pixels + n);
            SDL_UpdateTexture(texture, nullptr, frame.pixels, kLayoutWidth * 4);
            SDL_RenderClear(renderer);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
        wsim_free_image(&frame);

        char caption[256];
        odometer_caption(host_odometer(), caption, sizeof caption);
        if (title != caption) {
            title = caption;
            SDL_SetWindowTitle(window, caption);
        }
    }

    int rc = recorder.finish() ? 0 : 1;
    if (options.out_dir && !shown.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.out_dir, ec);
        std::string path = std::string(options.out_dir) + "/viewer.png";
        // Borrows the pixels of shown, so it must not go to wsim_free_image().
        WsimImage last{kLayoutWidth, kLayoutHeight, shown.data()};
        if (!wsim_save_image(path.c_str(), &last)) {
            std::fprintf(stderr, "demo_host: cannot write %s: %s\n", path.c_str(),
                         std::strerror(errno));
            rc = 1;
        }
    }
    // The counters are read while the host is still running.
    const Odometer& odo = host_odometer();
    std::printf("viewer: %" PRIu64 " step reports, %" PRId64 " px, %" PRIu64 " picks\n",
                odo.reports, odo.total, odo.picks);

    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    host_stop();
    wsim_reset(kLayoutWidth, kLayoutHeight);
    return rc;
}

} // namespace demo
