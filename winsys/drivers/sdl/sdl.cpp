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
// | buttons                             | goes on while a button is held or a window     |
// |                                     | holds the capture                              |
// | keys                                | key events, their repeats too; the character   |
// |                                     | from the text input event that follows, or,    |
// |                                     | for what it never carries (Enter, Backspace,   |
// |                                     | Tab, Esc, Ctrl with a letter), derived here;   |
// |                                     | scan codes are the core's US layout's          |
// | SetCursorPos                        | the pointer warped in the window; its echo     |
// |                                     | dropped, since the core queues the move        |
// | MessageBeep                         | SDL has no sound of its own to ring: the       |
// |                                     | window flashes briefly (the manager's urgency) |
// | closing the window                  | WM_QUIT                                        |
// | the X server going away             | the core told (WM_QUIT), Xlib's exit held off  |
// | the host's cursor, hidden, confined | SDL's system cursors or a colour cursor of the |
// |                                     | host's image, SDL_ShowCursor, the window's     |
// |                                     | mouse rectangle                                |
//
// Only a real display will do: SDL's dummy, offscreen and evdev video drivers
// are refused, so a missing display is an error, never an invisible window.
#include <winsys/driver.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Sdl {
    const WinsysDriverCore* core = nullptr;
    SDL_Window* window = nullptr;
    Uint32 wake_event = 0;
    int width = 0, height = 0; // the desktop's
    // Where the desktop shows in the window: its corner and scaled size.
    int view_x = 0, view_y = 0, view_w = 0, view_h = 0;
    bool scaled = false;
    bool captured = false;
    // Where a warp put the pointer (window coordinates) until its motion comes back.
    bool warped = false;
    int warp_x = 0, warp_y = 0;
    SDL_Cursor* shapes[WINSYS_DRIVER_CURSOR_SIZENS + 1] = {};
    SDL_Cursor* image = nullptr;
    bool clipped = false;
    RECT clip{}; // on the desktop
    // The X server under SDL went away: set by Xlib's I/O error, told to the
    // core once by the wait; from then on SDL is not called but to close.
#ifdef WS_SDL_GUARDS_X
    Display* x_display = nullptr;
#endif
    std::atomic<bool> lost{false};
    bool lost_told = false;
    int wake_fd = -1; // the wake once SDL can no longer carry it
};

#ifdef WS_SDL_GUARDS_X
Sdl* g_guarded = nullptr; // whose X connection the I/O handlers below keep
XIOErrorHandler g_previous_io_handler = nullptr;

int on_io_error(Display* dpy) {
    if (g_guarded && dpy == g_guarded->x_display) return 0;
    return g_previous_io_handler ? g_previous_io_handler(dpy) : 0;
}

// Xlib's own exit handler would end the process.
void on_io_exit(Display* dpy, void* self) {
    auto* d = static_cast<Sdl*>(self);
    d->lost = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t put = write(d->wake_fd, &one, sizeof one);
    // Xlib holds the display's lock for a handler not meant to return.
    XUnlockDisplay(dpy);
}

// On X, the server's loss ends the session instead of the process.
void guard_x(Sdl& d) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(d.window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    d.x_display = info.info.x11.display;
    g_guarded = &d;
    if (!g_previous_io_handler) g_previous_io_handler = XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(d.x_display, on_io_exit, &d);
}
#else
void guard_x(Sdl&) {}
#endif

int lost_wait(Sdl& d, int32_t timeout_ms) {
    if (!d.lost_told) {
        d.lost_told = true;
        char why[160];
#ifdef WS_SDL_GUARDS_X
        std::snprintf(why, sizeof why, "the X server of \"%s\" went away",
                      DisplayString(d.x_display));
#else
        std::snprintf(why, sizeof why, "the display went away");
#endif
        if (d.core->size >= offsetof(WinsysDriverCore, lost) + sizeof d.core->lost && d.core->lost)
            d.core->lost(why);
        else
            d.core->quit(1);
        return 0;
    }
    pollfd fd{d.wake_fd, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) > 0) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t got = read(d.wake_fd, &count, sizeof count);
    }
    return 0;
}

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

void* sdl_open(const WinsysDriverCore* core, WinsysDriverScreen* screen, char* error, size_t size) {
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
    d->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    guard_x(*d);
    fit_view(*d);
    SDL_StartTextInput();
    float dpi = 0;
    screen->dpi = SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0
                      ? static_cast<int16_t>(dpi + 0.5f)
                      : 96;
    return d;
}

void sdl_close(void* self) {
    auto* d = static_cast<Sdl*>(self);
    if (g_guarded == d) g_guarded = nullptr;
    if (d->wake_fd >= 0) close(d->wake_fd);
    // Closing SDL's connections after the server went would meet Xlib's exit
    // on the one it keeps to itself: they are left to the process's end.
    if (!d->lost) {
        if (d->captured) SDL_CaptureMouse(SDL_FALSE);
        SDL_SetWindowMouseRect(d->window, nullptr);
        SDL_SetCursor(SDL_GetDefaultCursor());
        for (SDL_Cursor* c : d->shapes)
            if (c) SDL_FreeCursor(c);
        if (d->image) SDL_FreeCursor(d->image);
        SDL_DestroyWindow(d->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    delete d;
}

void present_scaled(Sdl& d, SDL_Surface* surface, const WinsysDriverFrame* f) {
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

void sdl_present(void* self, const WinsysDriverFrame* f) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.lost) return;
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
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<int16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<int16_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<int16_t>(0x70 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<int16_t>(0x61 + (key - SDLK_KP_1));
    // The old system's virtual keys, by its <windows.h> numbers.
    switch (key) {
    case SDLK_BACKSPACE:
        return 0x08;
    case SDLK_TAB:
        return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 0x11;
    case SDLK_LALT:
    case SDLK_RALT:
        return 0x12;
    case SDLK_PAUSE:
        return 0x13;
    case SDLK_CAPSLOCK:
        return 0x14;
    case SDLK_ESCAPE:
        return 0x1B;
    case SDLK_SPACE:
        return 0x20;
    case SDLK_PAGEUP:
        return 0x21;
    case SDLK_PAGEDOWN:
        return 0x22;
    case SDLK_END:
        return 0x23;
    case SDLK_HOME:
        return 0x24;
    case SDLK_LEFT:
        return 0x25;
    case SDLK_UP:
        return 0x26;
    case SDLK_RIGHT:
        return 0x27;
    case SDLK_DOWN:
        return 0x28;
    case SDLK_PRINTSCREEN:
        return 0x2C;
    case SDLK_INSERT:
        return 0x2D;
    case SDLK_DELETE:
        return 0x2E;
    case SDLK_KP_0:
        return 0x60;
    case SDLK_KP_MULTIPLY:
        return 0x6A;
    case SDLK_KP_PLUS:
        return 0x6B;
    case SDLK_KP_MINUS:
        return 0x6D;
    case SDLK_KP_PERIOD:
        return 0x6E;
    case SDLK_KP_DIVIDE:
        return 0x6F;
    case SDLK_NUMLOCKCLEAR:
        return 0x90;
    case SDLK_SCROLLLOCK:
        return 0x91;
    case SDLK_SEMICOLON:
        return 0xBA;
    case SDLK_EQUALS:
        return 0xBB;
    case SDLK_COMMA:
        return 0xBC;
    case SDLK_MINUS:
        return 0xBD;
    case SDLK_PERIOD:
        return 0xBE;
    case SDLK_SLASH:
        return 0xBF;
    case SDLK_BACKQUOTE:
        return 0xC0;
    case SDLK_LEFTBRACKET:
        return 0xDB;
    case SDLK_BACKSLASH:
        return 0xDC;
    case SDLK_RIGHTBRACKET:
        return 0xDD;
    case SDLK_QUOTE:
        return 0xDE;
    }
    return 0;
}

// What a press made.  Text input never carries control characters: those the
// key makes come from the key itself; anything else from the text input
// event SDL queues right after the key's.
uint16_t character_of(const SDL_KeyboardEvent& k) {
    const SDL_Keycode key = k.keysym.sym;
    const bool ctrl = (k.keysym.mod & KMOD_CTRL) != 0 && (k.keysym.mod & KMOD_ALT) == 0;
    if (ctrl && key >= SDLK_a && key <= SDLK_z) return static_cast<uint16_t>(key - SDLK_a + 1);
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return ctrl ? 0x0A : 0x0D;
    case SDLK_BACKSPACE:
        return ctrl ? 0x7F : 0x08;
    case SDLK_TAB:
        return 0x09;
    case SDLK_ESCAPE:
        return 0x1B;
    }
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        next.type != SDL_TEXTINPUT)
        return 0;
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    // UTF-8 to Latin-1: one code point below 256, or nothing.
    const auto* t = reinterpret_cast<const unsigned char*>(next.text.text);
    if (t[0] < 0x80) return t[0];
    if ((t[0] == 0xC2 || t[0] == 0xC3) && (t[1] & 0xC0) == 0x80)
        return static_cast<uint16_t>((t[0] & 0x03) << 6 | (t[1] & 0x3F));
    return 0;
}

// One SDL event in, if it means something to the desktop.
int feed(Sdl& d, const SDL_Event& ev) {
    WinsysDriverInput in{};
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
        if (d.warped && ev.motion.x == d.warp_x && ev.motion.y == d.warp_y) {
            d.warped = false; // the core has queued this move already
            return 0;
        }
        d.warped = false;
        in.kind = WINSYS_DRIVER_INPUT_MOVE;
        to_desktop(d, ev.motion.x, ev.motion.y, &in.x, &in.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ev.button.button != SDL_BUTTON_LEFT && ev.button.button != SDL_BUTTON_RIGHT) return 0;
        in.kind = WINSYS_DRIVER_INPUT_BUTTON;
        in.button = ev.button.button == SDL_BUTTON_LEFT ? 0 : 1; // WSIM_LEFT, WSIM_RIGHT
        in.down = ev.type == SDL_MOUSEBUTTONDOWN;
        to_desktop(d, ev.button.x, ev.button.y, &in.x, &in.y);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        in.kind = WINSYS_DRIVER_INPUT_KEY;
        in.key = virtual_key(ev.key.keysym.sym);
        in.down = ev.type == SDL_KEYDOWN;
        if (!in.key) return 0;
        if (in.down) {
            in.flags |= WINSYS_DRIVER_INPUT_HAS_CHAR;
            in.character = character_of(ev.key);
        }
        break;
    default:
        return 0;
    }
    d.core->input(&in);
    return 1;
}

// SDL's wait goes on reading a dead connection until its timeout: it is
// waited on in slices, the loss looked for between them.  Long ones: each
// slice's end wakes an idle host.
constexpr int32_t kWaitSliceMs = 2000;

int sdl_wait(void* self, int32_t timeout_ms) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.lost) return lost_wait(d, timeout_ms);
    SDL_Event ev;
    int fed = 0;
    bool got = false;
    if (timeout_ms == 0) {
        got = SDL_PollEvent(&ev) != 0;
    } else {
        const Uint64 start = SDL_GetTicks64();
        for (;;) {
            int32_t slice = kWaitSliceMs;
            if (timeout_ms > 0) {
                const Uint64 spent = SDL_GetTicks64() - start;
                if (spent >= static_cast<Uint64>(timeout_ms)) break;
                slice = static_cast<int32_t>(
                    std::min<Uint64>(static_cast<Uint64>(kWaitSliceMs), timeout_ms - spent));
            }
            got = SDL_WaitEventTimeout(&ev, slice) != 0;
            if (got || d.lost) break;
        }
    }
    while (got) {
        if (ev.type != d.wake_event) fed += feed(d, ev);
        got = !d.lost && SDL_PollEvent(&ev) != 0;
    }
    if (d.lost) lost_wait(d, 0);
    return fed;
}

void sdl_wake(void* self) {
    auto& d = *static_cast<Sdl*>(self);
    uint64_t one = 1;
    [[maybe_unused]] ssize_t put = write(d.wake_fd, &one, sizeof one);
    if (d.lost) return;
    SDL_Event ev{};
    ev.type = d.wake_event;
    SDL_PushEvent(&ev);
}

SDL_Rect window_rect(const Sdl& d, const RECT& r);

void sdl_resize(void* self, WinsysDriverScreen* screen) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.lost) return;
    d.width = screen->width;
    d.height = screen->height;
    SDL_SetWindowSize(d.window, d.width, d.height);
    fit_view(d);
    if (d.clipped) {
        const SDL_Rect r = window_rect(d, d.clip);
        SDL_SetWindowMouseRect(d.window, &r);
    }
}

BOOL sdl_grab(void* self, HWND) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.lost) return FALSE;
    d.captured = SDL_CaptureMouse(SDL_TRUE) == 0;
    return d.captured ? TRUE : FALSE;
}

void sdl_release(void* self) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.lost) return;
    if (d.captured) SDL_CaptureMouse(SDL_FALSE);
    d.captured = false;
}

// Answers FALSE: the core queues the move, and its echo is dropped.
BOOL sdl_warp(void* self, int16_t x, int16_t y) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.lost) return FALSE;
    int wx = x, wy = y;
    if (d.scaled) {
        wx = d.view_x + static_cast<int>(static_cast<long>(x) * d.view_w / d.width);
        wy = d.view_y + static_cast<int>(static_cast<long>(y) * d.view_h / d.height);
    }
    SDL_WarpMouseInWindow(d.window, wx, wy);
    d.warped = true;
    d.warp_x = wx;
    d.warp_y = wy;
    return FALSE;
}

void sdl_bell(void* self, UINT) {
    if (static_cast<Sdl*>(self)->lost) return;
    SDL_FlashWindow(static_cast<Sdl*>(self)->window, SDL_FLASH_BRIEFLY);
}

// SDL's system cursors; it has no up arrow nor icon shape, which show as the arrow.
SDL_SystemCursor system_cursor(int shape) {
    switch (shape) {
    case WINSYS_DRIVER_CURSOR_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case WINSYS_DRIVER_CURSOR_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case WINSYS_DRIVER_CURSOR_CROSS:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case WINSYS_DRIVER_CURSOR_SIZE:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case WINSYS_DRIVER_CURSOR_SIZENWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case WINSYS_DRIVER_CURSOR_SIZENESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case WINSYS_DRIVER_CURSOR_SIZEWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case WINSYS_DRIVER_CURSOR_SIZENS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

void sdl_set_cursor(void* self, const WinsysDriverCursor* c) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.lost) return;
    if (!c) return;
    SDL_ShowCursor(c->hidden ? SDL_DISABLE : SDL_ENABLE);
    if (c->hidden) return;
    SDL_Cursor* cursor = nullptr;
    if (c->shape == WINSYS_DRIVER_CURSOR_IMAGE && c->pixels) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(c->pixels),
                                                            c->width, c->height, 32, c->width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        cursor = SDL_CreateColorCursor(s, c->hot_x, c->hot_y);
        SDL_FreeSurface(s);
        if (!cursor) return;
        SDL_SetCursor(cursor);
        if (d.image) SDL_FreeCursor(d.image);
        d.image = cursor;
        return;
    }
    if (c->shape < WINSYS_DRIVER_CURSOR_ARROW || c->shape > WINSYS_DRIVER_CURSOR_SIZENS) return;
    SDL_Cursor*& slot = d.shapes[c->shape];
    if (!slot) slot = SDL_CreateSystemCursor(system_cursor(c->shape));
    if (slot) SDL_SetCursor(slot);
}

// The desktop's rectangle as the window shows it.
SDL_Rect window_rect(const Sdl& d, const RECT& r) {
    if (!d.scaled) return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    auto sx = [&](int v) {
        return d.view_x + static_cast<int>(static_cast<long>(v) * d.view_w / d.width);
    };
    auto sy = [&](int v) {
        return d.view_y + static_cast<int>(static_cast<long>(v) * d.view_h / d.height);
    };
    return SDL_Rect{sx(r.left), sy(r.top), std::max(1, sx(r.right) - sx(r.left)),
                    std::max(1, sy(r.bottom) - sy(r.top))};
}

// SDL confines the pointer to a rectangle of its window, moving it in.
void sdl_clip_cursor(void* self, const RECT* rect) {
    auto& d = *static_cast<Sdl*>(self);
    if (d.lost) return;
    d.clipped = rect != nullptr;
    if (rect) d.clip = *rect;
    if (!rect) {
        SDL_SetWindowMouseRect(d.window, nullptr);
        return;
    }
    const SDL_Rect r = window_rect(d, *rect);
    SDL_SetWindowMouseRect(d.window, &r);
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    if (mx < r.x || my < r.y || mx >= r.x + r.w || my >= r.y + r.h)
        SDL_WarpMouseInWindow(d.window, std::clamp(mx, r.x, r.x + r.w - 1),
                              std::clamp(my, r.y, r.y + r.h - 1));
}

constexpr WinsysDriverOps kOps = {
    sizeof(WinsysDriverOps), sdl_open, sdl_close, sdl_present, sdl_wait, sdl_wake, sdl_resize,
    sdl_grab, sdl_release,
    // One window shows every host window; no other application's windows.
    nullptr, nullptr, nullptr, nullptr, sdl_warp, sdl_bell, sdl_set_cursor, sdl_clip_cursor,
    // The screen is the composed desktop.
    nullptr, nullptr,
    // SDL's own queue holds the input: nothing waits here.
    nullptr};

constexpr WinsysDriverBootstrap kBootstrap = {
    WINSYS_DRIVER_ABI, "sdl", "the whole desktop in one SDL2 window", sdl_available, &kOps};

} // namespace

WINSYS_DRIVER_EXPORT const WinsysDriverBootstrap* winsys_driver_bootstrap(void) {
    return &kBootstrap;
}
