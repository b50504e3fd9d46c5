// The sdl display driver: the whole desktop in one SDL2 window.
//
// | what a user sees                    | how                                             |
// |-------------------------------------|-------------------------------------------------|
// | the desktop 1:1 in a window         | the window surface, through X shared memory    |
// |                                     | (framebuffer acceleration off: a GL texture    |
// |                                     | costs 30 times as much for a small change)     |
// | a resized window                    | the desktop scaled to fit, centred, the rest   |
// |                                     | black; pointer positions mapped back           |
// | the real pointer, left and right    | fed in as they come; a drag outside the window |
// | buttons, Shift, Ctrl, Alt, Escape   | goes on while a button is held or a window     |
// |                                     | holds the capture                              |
// | closing the window                  | WM_QUIT                                        |
//
// Only a real display will do: SDL's dummy, offscreen and evdev video drivers
// are refused, so a missing display is an error, never an invisible window.
#include <winsys/driver.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct Sdl {
    const WsDriverCore* core = nullptr;
    SDL_Window* window = nullptr;
    Uint32 wake_event = 0;
    int width = 0, height = 0; // the desktop's
    // Where the desktop shows in the window: its corner and scaled size.
    int view_x = 0, view_y = 0, view_w = 0, view_h = 0;
    bool scaled = false;
    bool captured = false;
};

void copy_error(char* out, size_t size, const char* what) {
    std::snprintf(out, size, "%s: %s", what, SDL_GetError());
}

// SDL's stand-ins for a display, which show nothing.
bool invisible(const char* video) {
    return !video || !std::strcmp(video, "dummy") || !std::strcmp(video, "offscreen") ||
           !std::strcmp(video, "evdev");
}

bool start_video(char* why, size_t size) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL drops a click that comes within 10 ms of the window getting the
    // focus; on the desktop every press is the user's.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        copy_error(why, size, "no display");
        return false;
    }
    if (invisible(SDL_GetCurrentVideoDriver())) {
        std::snprintf(why, size,
                      "no display: SDL picked its \"%s\" video driver, which shows nothing",
                      SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "(none)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

BOOL sdl_available(char* why, size_t size) {
    if (!start_video(why, size)) return FALSE;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return TRUE;
}

void fit_view(Sdl& d) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(d.window, &ww, &wh);
    d.scaled = ww != d.width || wh != d.height;
    if (!d.scaled) {
        d.view_x = d.view_y = 0;
        d.view_w = d.width;
        d.view_h = d.height;
        return;
    }
    // Uniform scale: the whole desktop shows, undistorted.
    if (static_cast<long>(ww) * d.height <= static_cast<long>(wh) * d.width) {
        d.view_w = ww;
        d.view_h = std::max(1, static_cast<int>(static_cast<long>(ww) * d.height / d.width));
    } else {
        d.view_h = wh;
        d.view_w = std::max(1, static_cast<int>(static_cast<long>(wh) * d.width / d.height));
    }
    d.view_x = (ww - d.view_w) / 2;
    d.view_y = (wh - d.view_h) / 2;
}

void* sdl_open(const WsDriverCore* core, WsDriverScreen* screen, char* error, size_t size) {
    if (!start_video(error, size)) return nullptr;
    auto* d = new Sdl;
    d->core = core;
    d->width = screen->width;
    d->height = screen->height;
    // Named after the program, as its users know it.
    d->window = SDL_CreateWindow(program_invocation_short_name, SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, d->width, d->height, SDL_WINDOW_RESIZABLE);
    d->wake_event = SDL_RegisterEvents(1);
    if (!d->window || !SDL_GetWindowSurface(d->window) || d->wake_event == (Uint32)-1) {
        copy_error(error, size, "cannot create the window");
        if (d->window) SDL_DestroyWindow(d->window);
        delete d;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    fit_view(*d);
    float dpi = 0;
    screen->dpi = SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0
                      ? static_cast<int16_t>(dpi + 0.5f)
                      : 96;
    return d;
}

void sdl_close(void* self) {
    auto* d = static_cast<Sdl*>(self);
    if (d->captured) SDL_CaptureMouse(SDL_FALSE);
    SDL_DestroyWindow(d->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    delete d;
}

void present_scaled(Sdl& d, SDL_Surface* surface, const WsDriverFrame* f) {
    SDL_Surface* desktop =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(f->pixels), f->width, f->height,
                                           32, f->stride * 4, SDL_PIXELFORMAT_RGB888);
    if (!desktop) return;
    SDL_FillRect(surface, nullptr, 0);
    SDL_Rect to{d.view_x, d.view_y, d.view_w, d.view_h};
    SDL_BlitScaled(desktop, nullptr, surface, &to);
    SDL_FreeSurface(desktop);
    SDL_UpdateWindowSurface(d.window);
}

void sdl_present(void* self, const WsDriverFrame* f) {
    auto& d = *static_cast<Sdl*>(self);
    SDL_Surface* surface = SDL_GetWindowSurface(d.window);
    if (!surface || f->count <= 0) return;
    if (d.scaled || surface->format->format != SDL_PIXELFORMAT_RGB888) {
        present_scaled(d, surface, f);
        return;
    }
    SDL_Rect rects[16];
    int n = 0;
    for (int i = 0; i < f->count; ++i) {
        const RECT& r = f->rects[i];
        int right = std::min<int>(r.right, surface->w),
            bottom = std::min<int>(r.bottom, surface->h);
        if (r.left >= right || r.top >= bottom) continue;
        const size_t bytes = static_cast<size_t>(right - r.left) * 4;
        for (int y = r.top; y < bottom; ++y)
            std::memcpy(static_cast<char*>(surface->pixels) +
                            static_cast<size_t>(y) * surface->pitch +
                            static_cast<size_t>(r.left) * 4,
                        f->pixels + static_cast<size_t>(y) * f->stride + r.left, bytes);
        if (n == 16) { // more than that: one update for all
            SDL_UpdateWindowSurfaceRects(d.window, rects, n);
            n = 0;
        }
        rects[n++] = SDL_Rect{r.left, r.top, right - r.left, bottom - r.top};
    }
    if (n > 0) SDL_UpdateWindowSurfaceRects(d.window, rects, n);
}

// A window position as a desktop position.
void to_desktop(const Sdl& d, int x, int y, int16_t* dx, int16_t* dy) {
    if (d.scaled) {
        x = static_cast<int>(static_cast<long>(x - d.view_x) * d.width / d.view_w);
        y = static_cast<int>(static_cast<long>(y - d.view_y) * d.height / d.view_h);
    }
    *dx = static_cast<int16_t>(std::clamp(x, 0, d.width - 1));
    *dy = static_cast<int16_t>(std::clamp(y, 0, d.height - 1));
}

int16_t virtual_key(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 0x10; // VK_SHIFT
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 0x11; // VK_CONTROL
    case SDLK_LALT:
    case SDLK_RALT:
        return 0x12; // VK_MENU
    case SDLK_ESCAPE:
        return 0x1B; // VK_ESCAPE
    }
    return 0;
}

// One SDL event in, if it means something to the desktop.
int feed(Sdl& d, const SDL_Event& ev) {
    WsDriverInput in{};
    switch (ev.type) {
    case SDL_QUIT:
        d.core->quit(0);
        return 1;
    case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
            d.core->quit(0);
            return 1;
        }
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fit_view(d);
        if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
            RECT all{0, 0, static_cast<int16_t>(d.width), static_cast<int16_t>(d.height)};
            d.core->damage(&all);
        }
        return 0;
    case SDL_MOUSEMOTION:
        in.kind = WSDRV_INPUT_MOVE;
        to_desktop(d, ev.motion.x, ev.motion.y, &in.x, &in.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ev.button.button != SDL_BUTTON_LEFT && ev.button.button != SDL_BUTTON_RIGHT) return 0;
        in.kind = WSDRV_INPUT_BUTTON;
        in.button = ev.button.button == SDL_BUTTON_LEFT ? 0 : 1; // WSIM_LEFT, WSIM_RIGHT
        in.down = ev.type == SDL_MOUSEBUTTONDOWN;
        to_desktop(d, ev.button.x, ev.button.y, &in.x, &in.y);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (ev.key.repeat) return 0;
        in.kind = WSDRV_INPUT_KEY;
        in.key = virtual_key(ev.key.keysym.sym);
        in.down = ev.type == SDL_KEYDOWN;
        if (!in.key) return 0;
        break;
    default:
        return 0;
    }
    d.core->input(&in);
    return 1;
}

int sdl_wait(void* self, int32_t timeout_ms) {
    auto& d = *static_cast<Sdl*>(self);
    SDL_Event ev;
    int fed = 0;
    bool got =
        timeout_ms == 0 ? SDL_PollEvent(&ev) != 0 : SDL_WaitEventTimeout(&ev, timeout_ms) != 0;
    while (got) {
        if (ev.type != d.wake_event) fed += feed(d, ev);
        got = SDL_PollEvent(&ev) != 0;
    }
    return fed;
}

void sdl_wake(void* self) {
    SDL_Event ev{};
    ev.type = static_cast<Sdl*>(self)->wake_event;
    SDL_PushEvent(&ev);
}

void sdl_resize(void* self, WsDriverScreen* screen) {
    auto& d = *static_cast<Sdl*>(self);
    d.width = screen->width;
    d.height = screen->height;
    SDL_SetWindowSize(d.window, d.width, d.height);
    fit_view(d);
}

BOOL sdl_grab(void* self, HWND) {
    auto& d = *static_cast<Sdl*>(self);
    d.captured = SDL_CaptureMouse(SDL_TRUE) == 0;
    return d.captured ? TRUE : FALSE;
}

void sdl_release(void* self) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.captured) SDL_CaptureMouse(SDL_FALSE);
    d.captured = false;
}

constexpr WsDriverOps kOps = {sizeof(WsDriverOps), sdl_open, sdl_close, sdl_present, sdl_wait,
                              sdl_wake, sdl_resize, sdl_grab, sdl_release,
                              // One window shows every host window; no other application's windows.
                              nullptr, nullptr, nullptr, nullptr, nullptr};

constexpr WsDriverBootstrap kBootstrap = {
    WINSYS_DRIVER_ABI, "sdl", "the whole desktop in one SDL2 window", sdl_available, &kOps};

} // namespace

WINSYS_DRIVER_EXPORT const WsDriverBootstrap* winsys_driver_bootstrap(void) {
    return &kBootstrap;
}
