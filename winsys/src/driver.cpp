// Display drivers: loading one by name and running the window system on it.
//
// | a real window system                        | here                                       |
// |---------------------------------------------|--------------------------------------------|
// | one display, built into the system          | headless built in; any other driver a      |
// |                                             | library of its own, chosen by the host or  |
// |                                             | by WINSYS_DRIVER                           |
// | hardware input in the system queue          | the driver's events injected as wsim_*     |
// |                                             | does it: one function for routing and hooks|
// | GetTickCount counts from boot               | milliseconds since the driver opened       |
// | the capture follows the pointer everywhere  | a pointer grab, where the driver has one   |
//
// Driver libraries are never closed once opened: one that has started a display
// library's threads or handlers cannot be taken out from under them safely.
#include "foreign.h"
#include "seam.h"
#include "trace.h"
#include "wm.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace ws {
namespace {

constexpr const char* kHeadless = "headless";
constexpr int16_t kDefaultWidth = 1024, kDefaultHeight = 768;

struct DriverState {
    bool chosen = false; // by the host, or the default taken on first need
    std::string name = kHeadless;
    std::string error;
    const WinsysDriverBootstrap* boot = nullptr;
    void* self = nullptr;
    WinsysDriverScreen screen{};
    int16_t desktop_width = kDefaultWidth, desktop_height = kDefaultHeight; // as last started
    std::chrono::steady_clock::time_point origin;
    std::map<std::string, const WinsysDriverBootstrap*> loaded; // libraries stay mapped
    // Events handed over by a driver's own threads.
    std::mutex mailbox_lock;
    std::vector<WinsysDriverInput> mailbox;
    std::atomic<bool> mail = false; // something in the mailbox
    // The window the pointer grab was last asked for and its class, for the
    // trace lines a driver's own thread writes about that grab.
    std::mutex grab_lock;
    HWND grab_hwnd = 0;
    std::string grab_class;
    std::string lost;               // why the display went away; empty while it is there
    // What winsys_wake may call from another thread: set while a driver is open.
    std::mutex wake_lock;
};

DriverState& st() {
    static DriverState& s = *new DriverState;
    return s;
}

const WinsysDriverOps& ops() {
    return *st().boot->ops;
}

// ---- What the core offers a driver.

// The one way in for a driver's event, with all it says of it.
void core_input(const WinsysDriverInput* e) {
    WS_OWNER_ONLY();
    if (!e || !driver_live) return;
    InputEvent in;
    switch (e->kind) {
    case WINSYS_DRIVER_INPUT_MOVE:
        in.kind = InputEvent::Kind::Move;
        break;
    case WINSYS_DRIVER_INPUT_BUTTON:
        if (e->button != WSIM_LEFT && e->button != WSIM_RIGHT) return;
        in.kind = InputEvent::Kind::Button;
        in.code = static_cast<uint8_t>(e->button);
        break;
    case WINSYS_DRIVER_INPUT_KEY:
        if (e->key < 1 || e->key > 254) return;
        in.kind = InputEvent::Kind::Key;
        in.code = static_cast<uint8_t>(e->key);
        if (e->flags & WINSYS_DRIVER_INPUT_HAS_CHAR)
            in.character = static_cast<uint8_t>(e->character <= 0xFF ? e->character : 0);
        if (e->flags & WINSYS_DRIVER_INPUT_HAS_SCAN)
            in.scan = static_cast<uint16_t>(e->scan & (0xFF | WINSYS_DRIVER_SCAN_EXTENDED));
        break;
    default:
        return;
    }
    in.pt = POINT{e->x, e->y};
    in.down = e->down != 0;
    if (e->flags & WINSYS_DRIVER_INPUT_HAS_MODIFIERS) in.modifiers = e->modifiers;
    if (e->flags & WINSYS_DRIVER_INPUT_HAS_OVER) {
        // Only a top-level window, or the desktop, can be what a driver knows better.
        Window* top = e->over ? any_window(e->over) : desktop();
        if (top && (top == desktop() || top->tree_parent == desktop())) in.over = top;
    }
    if (e->flags & WINSYS_DRIVER_INPUT_HAS_TIME) in.time = e->time;
    input_inject(in);
}

void core_post_input(const WinsysDriverInput* e) {
    WS_ANY_THREAD("a driver's own threads hand their input to the owner: the mailbox is locked");
    if (!e) return;
    DriverState& s = st();
    {
        std::lock_guard<std::mutex> lock(s.mailbox_lock);
        s.mailbox.push_back(*e);
        s.mail = true;
    }
    if (s.boot && s.boot->ops->wake) s.boot->ops->wake(s.self);
}

void core_quit(int16_t exit_code) {
    PostQuitMessage(exit_code);
}

void core_lost(const char* why) {
    WS_OWNER_ONLY();
    DriverState& s = st();
    if (!s.lost.empty()) return;
    s.lost = why && *why ? why : "the display went away";
    PostQuitMessage(1);
}

void core_close_window(HWND hwnd) {
    PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void core_damage(const RECT* rect) {
    if (rect) damage_add(box_of(*rect));
}

DWORD core_time() {
    return now();
}

// A window manager placed one of the host's top-level windows.
void core_window_placed(HWND hwnd, const RECT* rect) {
    const Window* w = window_get(hwnd);
    if (!rect || !w || w->tree_parent != desktop() || w->destroying) return;
    MoveWindow(hwnd, rect->left, rect->top, static_cast<int16_t>(rect->right - rect->left),
               static_cast<int16_t>(rect->bottom - rect->top), TRUE);
}

// The desktop asked for a minimize or a restore, as a caption's box would.
void core_system_command(HWND hwnd, uint16_t command) {
    const Window* w = window_get(hwnd);
    if (!w || w->tree_parent != desktop() || w->destroying) return;
    const WPARAM kind = command & 0xFFF0;
    if (kind == SC_MINIMIZE || kind == SC_RESTORE) PostMessage(hwnd, WM_SYSCOMMAND, kind, 0);
}

// Any thread: the class is the one noted when the grab was asked for.
void core_trace_grab(HWND hwnd, const char* event, const char* reason) {
    WS_ANY_THREAD("a driver's own thread lets the grab go: the window is named as noted");
    if (!tracing(Channel::Capture) || !event) return;
    DriverState& s = st();
    std::string class_name;
    {
        std::lock_guard<std::mutex> lock(s.grab_lock);
        if (hwnd && hwnd == s.grab_hwnd) class_name = s.grab_class;
    }
    trace_note(Channel::Capture, hwnd, class_name.empty() ? nullptr : &class_name, event, reason);
}

constexpr WinsysDriverCore kCore = {
    WINSYS_DRIVER_ABI, sizeof(WinsysDriverCore), core_input, core_post_input, core_quit,
    core_close_window, core_damage, core_time, core_window_placed,
    // Other applications' windows: foreign.cpp.
    core_foreign_created, core_foreign_destroyed, core_foreign_moved, core_foreign_renamed,
    core_foreign_shown, core_foreign_restacked, core_system_command, core_trace_grab, core_lost};

// ---- Loading.

bool valid_name(const char* name) {
    if (!*name) return false;
    for (const char* c = name; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_')) return false;
    return true;
}

std::string format(const char* fmt, const char* a, const char* b = "", const char* c = "") {
    char text[1024];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

const WinsysDriverBootstrap* load(const char* name, std::string& error) {
    DriverState& s = st();
    if (auto found = s.loaded.find(name); found != s.loaded.end()) return found->second;
    std::string file = std::string("libwinsys_driver_") + name + ".so";
    // The private folder of an installed tree, then beside libwinsys (the build
    // tree), then the loader's path.  A library that is there but cannot load
    // (a dependency missing) says so.
    std::string first;
    void* library = nullptr;
    if (!winsys_directory().empty()) {
        for (const std::string& path :
             {winsys_directory() + WINSYS_DRIVER_SUBDIR "/" + file, winsys_directory() + file}) {
            library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library) break;
            const char* why = dlerror();
            if (first.empty() && why && !std::strstr(why, "No such file"))
                first = path + ": " + why;
        }
    }
    if (!library) library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (first.empty()) {
            error =
                format("unknown display driver \"%s\": no %s in %s nor beside libwinsys "
                       "nor on the loader's path",
                       name, file.c_str(), (winsys_directory() + WINSYS_DRIVER_SUBDIR "/").c_str());
        } else {
            error = format("display driver \"%s\": cannot load %s", name, first.c_str());
        }
        return nullptr;
    }
    auto entry = reinterpret_cast<WinsysDriverBootstrapFn>(dlsym(library, WINSYS_DRIVER_BOOTSTRAP));
    const WinsysDriverBootstrap* boot = entry ? entry() : nullptr;
    if (!boot) {
        error = format("display driver \"%s\": %s has no %s", name, file.c_str(),
                       WINSYS_DRIVER_BOOTSTRAP);
        return nullptr;
    }
    if (boot->abi != WINSYS_DRIVER_ABI || !boot->ops ||
        boot->ops->size < offsetof(WinsysDriverOps, window_changed) || !boot->ops->open ||
        !boot->ops->close || !boot->ops->present || !boot->ops->wait) {
        error = format("display driver \"%s\": %s was built for another version of winsys", name,
                       file.c_str());
        return nullptr;
    }
    if (!boot->name || std::strcmp(boot->name, name) != 0) {
        error = format("display driver \"%s\": %s calls itself \"%s\"", name, file.c_str(),
                       boot->name ? boot->name : "");
        return nullptr;
    }
    s.loaded[name] = boot;
    return boot;
}

void close_driver() {
    DriverState& s = st();
    if (s.boot) {
        // No wake from another thread reaches it while it goes; it is still
        // the driver in use for what its close calls on the core.
        std::lock_guard<std::mutex> lock(s.wake_lock);
        ops().close(s.self);
        s.boot = nullptr;
        s.self = nullptr;
    }
    s.lost.clear();
    s.name = kHeadless;
    driver_live = false;
    std::lock_guard<std::mutex> lock(s.mailbox_lock);
    s.mailbox.clear();
    s.mail = false;
}

// Opens `name` for a desktop of that size, or leaves headless in use.
bool open_driver(const char* name, int16_t& width, int16_t& height) {
    DriverState& s = st();
    close_driver();
    s.chosen = true;
    s.error.clear();
    if (!name || !*name) name = kHeadless;
    if (std::strcmp(name, kHeadless) == 0) return true;
    if (!valid_name(name)) {
        s.error = format("unknown display driver \"%s\": names are lower-case letters, digits "
                         "and _",
                         name);
        return false;
    }
    const WinsysDriverBootstrap* boot = load(name, s.error);
    if (!boot) return false;
    char why[512] = "";
    if (boot->available && !boot->available(why, sizeof why)) {
        s.error = format("display driver \"%s\" cannot run here: %s", name, why);
        return false;
    }
    WinsysDriverScreen screen{width, height, 96};
    void* self = boot->ops->open(&kCore, &screen, why, sizeof why);
    if (!self) {
        s.error = format("display driver \"%s\": cannot open the display: %s", name, why);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(s.wake_lock);
        s.boot = boot;
        s.self = self;
    }
    s.name = name;
    s.screen = screen;
    s.origin = std::chrono::steady_clock::now();
    width = screen.width;
    height = screen.height;
    driver_live = true;
    return true;
}

void drain_mailbox() {
    DriverState& s = st();
    if (!s.mail) return;
    std::vector<WinsysDriverInput> events;
    {
        std::lock_guard<std::mutex> lock(s.mailbox_lock);
        events.swap(s.mailbox);
        s.mail = false;
    }
    for (const WinsysDriverInput& e : events) core_input(&e);
}

} // namespace

void driver_fit_screen(int16_t& width, int16_t& height) {
    DriverState& s = st();
    if (!s.chosen) {
        if (!open_driver(std::getenv("WINSYS_DRIVER"), width, height)) {
            std::fprintf(stderr, "winsys: %s\n", s.error.c_str());
            std::exit(1);
        }
    } else if (driver_live && (width != s.screen.width || height != s.screen.height)) {
        WinsysDriverScreen screen{width, height, s.screen.dpi};
        if (ops().resize) {
            ops().resize(s.self, &screen);
            s.screen = screen;
        }
        width = s.screen.width;
        height = s.screen.height;
    }
    s.desktop_width = width;
    s.desktop_height = height;
}

DWORD driver_clock() {
    auto elapsed = std::chrono::steady_clock::now() - st().origin;
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool driver_pump(int32_t timeout_ms) {
    DriverState& s = st();
    size_t before = input_pending();
    drain_mailbox();
    if (input_pending() != before) timeout_ms = 0;
    ops().wait(s.self, timeout_ms);
    drain_mailbox();
    return input_pending() != before;
}

BOOL driver_grab(HWND hwnd) {
    if (!driver_live || !ops().grab_pointer) return FALSE;
    DriverState& s = st();
    if (const Window* w = window_get(hwnd)) {
        std::lock_guard<std::mutex> lock(s.grab_lock);
        s.grab_hwnd = hwnd;
        s.grab_class = w->class_name;
    }
    return ops().grab_pointer(s.self, hwnd);
}

void driver_release() {
    if (driver_live && ops().release_pointer) ops().release_pointer(st().self);
}

bool driver_tracks_windows() {
    return driver_live && ops().size >= offsetof(WinsysDriverOps, move_foreign) &&
           ops().window_changed && ops().window_destroyed;
}

void driver_window_changed(const WinsysDriverWindow& window) {
    ops().window_changed(st().self, &window);
}

void driver_window_destroyed(HWND hwnd) {
    ops().window_destroyed(st().self, hwnd);
}

void driver_present(const WinsysDriverFrame& frame) {
    if (driver_live) ops().present(st().self, &frame);
}

// A driver built with a shorter table has none of the entries past its end.
#define WS_DRIVER_HAS(entry)                                                                       \
    (driver_live && ops().size >= offsetof(WinsysDriverOps, entry) + sizeof(ops().entry) &&        \
     ops().entry)

BOOL driver_move_foreign(uint64_t id, const RECT& rect) {
    if (!WS_DRIVER_HAS(move_foreign)) return FALSE;
    return ops().move_foreign(st().self, id, &rect);
}

bool driver_move_resize(HWND hwnd, uint16_t edge, POINT at) {
    if (!WS_DRIVER_HAS(move_resize)) return false;
    return ops().move_resize(st().self, hwnd, edge, at.x, at.y) != FALSE;
}

bool driver_warp(POINT to) {
    return WS_DRIVER_HAS(warp_pointer) && ops().warp_pointer(st().self, to.x, to.y);
}

void driver_bell(UINT type) {
    if (WS_DRIVER_HAS(bell)) ops().bell(st().self, type);
}

void driver_set_cursor(const WinsysDriverCursor& cursor) {
    if (WS_DRIVER_HAS(set_cursor)) ops().set_cursor(st().self, &cursor);
}

void driver_clip_cursor(const RECT* rect) {
    if (WS_DRIVER_HAS(clip_cursor)) ops().clip_cursor(st().self, rect);
}

uint32_t driver_pending_input() {
    return WS_DRIVER_HAS(pending_input) ? ops().pending_input(st().self) : 0;
}

bool driver_reads_screen() {
    return WS_DRIVER_HAS(read_screen) && WS_DRIVER_HAS(draw_screen);
}

bool driver_read_screen(const Box& box, uint32_t* pixels, int stride) {
    const RECT rect = rect_of(box);
    return ops().read_screen(st().self, &rect, pixels, stride);
}

bool driver_draw_screen(const Box& box, const uint32_t* pixels, int stride) {
    const RECT rect = rect_of(box);
    return ops().draw_screen(st().self, &rect, pixels, stride);
}

} // namespace ws

using namespace ws;

BOOL winsys_use_driver(LPCSTR name) {
    WS_OWNER_ONLY(FALSE);
    if (!name || !*name) name = std::getenv("WINSYS_DRIVER");
    if (!name || !*name) name = kHeadless;
    DriverState& s = st();
    // The driver in use (headless until one opens) is kept as it is, desktop and all.
    if (s.name == name && (s.chosen || s.name == kHeadless)) {
        s.chosen = true;
        s.error.clear();
        return TRUE;
    }
    // The desktop keeps its size.
    int16_t width = s.desktop_width, height = s.desktop_height;
    bool opened = open_driver(name, width, height);
    wsim_reset(width, height);
    return opened ? TRUE : FALSE;
}

LPCSTR winsys_driver_name(void) {
    WS_OWNER_ONLY("");
    return st().name.c_str();
}

LPCSTR winsys_display_lost(void) {
    WS_OWNER_ONLY(nullptr);
    const DriverState& s = st();
    return s.lost.empty() ? nullptr : s.lost.c_str();
}

void winsys_wake(void) {
    WS_ANY_THREAD("the driver's wake may be called from any thread; the driver is locked");
    DriverState& s = st();
    std::lock_guard<std::mutex> lock(s.wake_lock);
    if (s.boot && s.boot->ops->wake) s.boot->ops->wake(s.self);
}

LPCSTR winsys_driver_error(void) {
    WS_OWNER_ONLY("called from a thread that does not own the window system");
    return st().error.c_str();
}

DWORD winsys_input_pending(void) {
    WS_OWNER_ONLY(0);
    return static_cast<DWORD>(input_pending() + driver_pending_input());
}
