// The operations of the fuzzed host, one per opcode.
#include "ops.h"

#include <winsys/png.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzhost {
namespace {

Host* g_host = nullptr;

constexpr const char* kClass = "FuzzHost";
// A small desktop: every fresh desktop fills its pixels, and that would
// otherwise cost more than the operations themselves.
constexpr int16_t kScreenW = 160;
constexpr int16_t kScreenH = 120;

bool is_mouse_message(UINT m) {
    return (m >= WM_MOUSEMOVE && m <= 0x0209) || (m >= WM_NCMOUSEMOVE && m <= 0x00A9);
}

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void fresh_desktop(Host& h);

// A message loop inside a handler: what it takes is dispatched from there,
// and every message still passes the hooks once and reaches its window once.
void nested_loop(Host& h) {
    const Host::Nest n = h.nest;
    --h.nest.left;
    if (n.reset) return fresh_desktop(h);
    ++h.nest_depth;
    MSG msg;
    for (int i = 0; i < 8 && PeekMessage(&msg, n.hwnd, n.min, n.max, n.remove ? PM_REMOVE : 0);
         ++i) {
        if (!n.remove) break;
        if (msg.message != WM_QUIT) DispatchMessage(&msg);
    }
    --h.nest_depth;
}

bool nests_here(const Host& h, bool in_hook) {
    return h.nest.left > 0 && h.nest.in_hook == in_hook && h.nest_depth < 4;
}

LRESULT host_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Host& h = *g_host;
    if (is_mouse_message(message)) ++h.delivered[hwnd];
    if (is_mouse_message(message) && nests_here(h, false)) nested_loop(h);
    // A drag of the frame would follow the mouse in a loop of its own, whose
    // messages, as on the old system, never reach the window: these windows
    // stay where the operations put them, so that every message the hooks
    // pass is the window's.
    if (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_MOVE || (wParam & 0xFFF0) == SC_SIZE))
        return 0;
    // A button window forwards its mouse messages, as the library asks.
    if (message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK && h.krovetal_loaded()) {
        auto it = h.sets.find(hwnd);
        if (it != h.sets.end())
            h.k.QZBUTTONMANAGEMESSAGE(hwnd, message, wParam, lParam, it->second);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Counts what enters the chain, then passes it on untouched: a non-zero answer
// from the hooks behind it still discards the message.
LRESULT newest_hook_proc(int16_t code, WPARAM wParam, LPARAM lParam) {
    Host& h = *g_host;
    if (code == HC_ACTION) {
        const auto* mhs = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        ++h.seen_by_hook[mhs->hwnd];
        ++h.seen_total;
        ++h.seen_by_newest_pending;
        if (nests_here(h, true)) nested_loop(h);
    }
    return CallNextHookEx(h.newest_hook, code, wParam, lParam);
}

LRESULT oldest_hook_proc(int16_t code, WPARAM wParam, LPARAM lParam) {
    Host& h = *g_host;
    if (code == HC_ACTION) ++h.seen_by_oldest_pending;
    return CallNextHookEx(h.oldest_hook, code, wParam, lParam);
}

// Keeps our counting hook the newest, so that it sees every message first.
void rehook_newest(Host& h) {
    if (h.newest_hook) UnhookWindowsHookEx(h.newest_hook);
    h.newest_hook = SetWindowsHookEx(WH_MOUSE, newest_hook_proc, 0, 0);
}

bool load(Host& h, bool krovetal) {
    const HINSTANCE m = LoadLibrary(krovetal ? "KROVETAL.DLL" : "holmvera.dll");
    if (!m) return false;
    if (krovetal) {
        h.krovetal_module = m;
        ++h.krovetal_refs;
        KrovetalImport(m, &h.k);
    } else {
        h.holmvera_module = m;
        ++h.holmvera_refs;
        HolmveraImport(m, &h.hv);
    }
    return true;
}

// ---- drawing values

// Small values most of the time, the edges of the range and anything at all
// the rest: the libraries compare, add and wrap 16-bit values.
int16_t value16(Input& in) {
    static constexpr std::array<int16_t, 8> edges{0, 1, -1, 32767, -32768, 2, 255, -256};
    const uint8_t t = in.u8();
    switch (t >> 6) {
    case 0:
        return static_cast<int16_t>(t & 63);
    case 1:
        return static_cast<int16_t>(static_cast<int8_t>(in.u8()) * 4);
    case 2:
        return edges[t & 7];
    default:
        return static_cast<int16_t>(in.u16());
    }
}

WORD word(Input& in) {
    return static_cast<WORD>(value16(in));
}

template <class T> T from_pool(const std::vector<T>& pool, Input& in) {
    if (pool.empty()) return 0;
    return pool[in.u8() % pool.size()];
}

enum class Want { Record, Window, Bitmap };

// A handle of the kind wanted most of the time (alive or freed), else one of
// another kind, 0, the desktop or a value never issued.
uint16_t handle(Host& h, Input& in, Want want) {
    const uint8_t t = in.u8();
    if (t < 176) {
        switch (want) {
        case Want::Record:
            return from_pool(h.records, in);
        case Want::Window:
            return from_pool(h.windows, in);
        case Want::Bitmap:
            return from_pool(h.bitmaps, in);
        }
    }
    switch (t & 7) {
    case 0:
        return 0;
    case 1:
        return from_pool(h.records, in);
    case 2:
        return from_pool(h.windows, in);
    case 3:
        return from_pool(h.bitmaps, in);
    case 4:
        return GetDesktopWindow();
    case 5:
        return h.krovetal_module;
    case 6:
        return static_cast<uint16_t>(0xFF00 | in.u8());
    default:
        return in.u16();
    }
}

HGLOBAL record(Host& h, Input& in) {
    return handle(h, in, Want::Record);
}
HWND window(Host& h, Input& in) {
    return handle(h, in, Want::Window);
}
HBITMAP bitmap(Host& h, Input& in) {
    return handle(h, in, Want::Bitmap);
}

int16_t coord(Input& in, int16_t span) {
    const uint8_t t = in.u8();
    if (t < 224) return static_cast<int16_t>(t * span / 224);
    return value16(in);
}

// Window sizes stop at 1024 either way: winsys keeps every pixel of a client
// area, and one window of 32767 x 32767 takes seconds and gigabytes to make,
// which would stall the run without testing anything more.
int16_t window_size(Input& in, int16_t span) {
    return static_cast<int16_t>(std::clamp<int>(coord(in, span), -1024, 1024));
}

// ---- input through the message loop

// Retrieves and dispatches everything, counting the mouse events queued since
// `keys_queued` (what was pending once the key events were in).
void pump(Host& h, int keys_queued) {
    const int mouse = wsim_pending_input() - keys_queued;
    h.injected_total += static_cast<unsigned long>(mouse > 0 ? mouse : 0);
    ++h.pumping;
    wsim_run_until_idle();
    --h.pumping;
}

void inject_mouse(Host& h, Input& in) {
    const uint8_t t = in.u8();
    const int16_t x = coord(in, kScreenW);
    const int16_t y = coord(in, kScreenH);
    // Holding a modifier at random makes every key rule of the pick come up.
    if (t & 0x80) wsim_key(static_cast<int16_t>(VK_SHIFT + (t >> 5 & 3) % 3), (t & 0x10) != 0);
    const int keys = wsim_pending_input();
    switch (t & 3) {
    case 0:
        wsim_mouse_move(x, y);
        break;
    case 1:
        wsim_mouse_button_at(WSIM_LEFT, (t & 4) != 0, x, y);
        break;
    case 2:
        wsim_mouse_button_at(WSIM_RIGHT, (t & 4) != 0, x, y);
        break;
    default:
        // A whole click or a drag in one go.
        wsim_mouse_button_at((t & 8) ? WSIM_RIGHT : WSIM_LEFT, TRUE, x, y);
        wsim_mouse_move(static_cast<int16_t>(x + static_cast<int8_t>(in.u8())),
                        static_cast<int16_t>(y + static_cast<int8_t>(in.u8())));
        wsim_mouse_button((t & 8) ? WSIM_RIGHT : WSIM_LEFT, FALSE);
        break;
    }
    if (t & 0x40) wsim_advance_time(in.u8() * 4u);
    pump(h, keys);
}

// ---- windows and bitmaps

void create_window(Host& h, Input& in) {
    const uint8_t t = in.u8();
    DWORD style = (t & 1) ? WS_VISIBLE : 0;
    if (in.u8() & 1) style |= WS_VISIBLE;
    HWND parent = 0;
    switch ((t >> 1) & 3) {
    case 0:
        style |= WS_CAPTION;
        break;
    case 1:
        style |= WS_POPUP | ((t & 8) ? WS_BORDER : 0);
        parent = window(h, in);
        break;
    case 2:
        style |= WS_CHILD | ((t & 8) ? WS_BORDER : 0);
        parent = window(h, in);
        break;
    default:
        style |= WS_OVERLAPPED;
        parent = window(h, in);
        break;
    }
    const int16_t x = coord(in, kScreenW);
    const int16_t y = coord(in, kScreenH);
    const int16_t w = window_size(in, kScreenW);
    const int16_t ht = window_size(in, kScreenH);
    const HWND hwnd = CreateWindow(kClass, "w", style, x, y, w, ht, parent, 0, 0, nullptr);
    if (!hwnd) return;
    h.windows.push_back(hwnd);
    h.own_windows.insert(hwnd);
}

void create_bitmap(Host& h, Input& in) {
    const int16_t w = static_cast<int16_t>(in.u8() % 24 + 1);
    const int16_t ht = static_cast<int16_t>(in.u8() % 24 + 1);
    std::vector<uint32_t> bits(static_cast<size_t>(w) * ht);
    const uint32_t seed = in.u32() | 1;
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = (seed * static_cast<uint32_t>(i + 1)) >> 8;
    const HBITMAP b = CreateBitmap(w, ht, 1, 32, bits.data());
    if (b) h.bitmaps.push_back(b);
}

// ---- the operations

enum Op : uint8_t {
    NewPar,
    NewChild,
    InitPar,
    InitChild,
    DeletePar,
    DeleteChild,
    AddChild,
    FindChild,
    SetEnable,
    InitVariables,
    Browse,
    ManageMessage,
    MultipleWindow,
    AssignSet,
    BuildSet,
    CreateWin,
    DestroyWin,
    MoveWin,
    ShowWin,
    CreateBmp,
    DeleteBmp,
    Mouse,
    Key,
    Time,
    Load,
    Free,
    Install,
    Uninstall,
    SetVariables,
    SetChoose,
    FetchTopParent,
    MouseHookDirect,
    Wep,
    Fault,
    Limits,
    Pump,
    ResetHooked,
    Nest,
    Picture,
    OpCount
};

void build_set(Host& h, Input& in) {
    // The usual host: a set of up to eight buttons made in one go, which a
    // limit or a fault may cut short.
    const HGLOBAL par = h.k.QZNEWPAR();
    if (!par) return;
    h.records.push_back(par);
    const int n = in.u8() % 8 + 1;
    for (int i = 0; i < n; ++i) {
        const HGLOBAL c = h.k.QZNEWCHILD();
        if (!c) break;
        h.records.push_back(c);
        const int16_t x = coord(in, kScreenW);
        const int16_t y = coord(in, kScreenH);
        h.k.QZINITCHILD(c, static_cast<WORD>(in.u8() % 7), (in.u8() % 4) ? 1 : 0,
                        static_cast<WORD>(i + 1), from_pool(h.bitmaps, in),
                        from_pool(h.bitmaps, in), x, y, static_cast<int16_t>(in.u8() % 64),
                        static_cast<int16_t>(in.u8() % 64), 0);
        h.k.QZADDCHILD(par, c);
    }
    const HWND hwnd = from_pool(h.windows, in);
    if (hwnd) h.sets[hwnd] = par;
}

void multiple_window(Host& h, Input& in) {
    std::array<HWND, QZ_GROUP_SIZE> list{};
    const uint8_t t = in.u8();
    if (t == 0xFF) {
        h.k.QZBUTTONMULTIPLEWINDOW(nullptr);
        return;
    }
    const size_t n = t % (QZ_GROUP_SIZE + 1);
    for (size_t i = 0; i < n; ++i) list[i] = window(h, in);
    h.k.QZBUTTONMULTIPLEWINDOW(list.data());
}

void mouse_hook_direct(Host& h, Input& in) {
    static constexpr std::array<UINT, 8> messages{
        WM_MOUSEMOVE,   WM_NCMOUSEMOVE, WM_RBUTTONUP,   WM_NCRBUTTONUP,
        WM_LBUTTONDOWN, WM_LBUTTONUP,   WM_RBUTTONDOWN, 0};
    const uint8_t t = in.u8();
    int16_t code = HC_ACTION;
    if (t & 0x80)
        code = value16(in);
    else if (t & 0x40)
        code = -1;
    UINT message = messages[t & 7];
    if (message == 0) message = in.u16();
    MOUSEHOOKSTRUCT mhs{};
    mhs.pt.x = coord(in, kScreenW);
    mhs.pt.y = coord(in, kScreenH);
    mhs.hwnd = window(h, in);
    mhs.wHitTestCode = HTCLIENT;
    h.hv.MouseHook(code, static_cast<WPARAM>(message), reinterpret_cast<LPARAM>(&mhs));
}

void fault(Input& in) {
    const uint8_t t = in.u8();
    const auto kind = static_cast<WsimFault>(t % WSIM_FAULT_COUNT);
    wsim_fail(kind, in.u8() % 16, (t >> 4) % 4 + 1);
}

void limits(Host& h, Input& in) {
    const uint8_t t = in.u8();
    const WsimCounters c = wsim_counters();
    switch (t & 3) {
    case 0:
        wsim_set_handle_limit(c.global_blocks + in.u8() % 8);
        break;
    case 1:
        wsim_set_memory_budget(c.global_bytes + in.u8() % 256);
        break;
    case 2:
        wsim_set_queue_limit(c.queued_messages + in.u8() % 4);
        break;
    default:
        wsim_set_handle_limit(8192);
        wsim_set_memory_budget(16u << 20);
        wsim_set_queue_limit(4096);
        break;
    }
    (void)h;
}

// The class and the two counting hooks of a fresh desktop.
void set_up_desktop(Host& h) {
    wsim_set_relocating(TRUE);
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = host_proc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    h.oldest_hook = SetWindowsHookEx(WH_MOUSE, oldest_hook_proc, 0, 0);
    h.newest_hook = SetWindowsHookEx(WH_MOUSE, newest_hook_proc, 0, 0);
    h.own_hooks = (h.oldest_hook ? 1 : 0) + (h.newest_hook ? 1 : 0);
}

// A fresh desktop while hooks are in place, HOLMVERA's perhaps among them:
// every handle the host kept names nothing afterwards, and the library still
// believes its hook installed.
void reset_hooked(Host& h, Input& in) {
    const uint8_t t = in.u8();
    if ((t & 1) && h.holmvera_loaded()) {
        h.hv.InstallMouseHook(window(h, in));
        ++h.installs;
        h.hv.SetHookVariables(static_cast<int16_t>(t >> 4 & 7), 1, 0);
        rehook_newest(h);
    }
    // Input queued and never retrieved (nor counted), which the reset drops.
    if (t & 2) wsim_mouse_move(coord(in, kScreenW), coord(in, kScreenH));
    fresh_desktop(h);
}

// Also from inside a window procedure or a hook, while the chain runs.  The
// counting starts again with the windows; input a pump counted and the reset
// dropped never reaches the hooks.
void fresh_desktop(Host& h) {
    if (h.pumping > 0)
        h.injected_total -= std::min<unsigned long>(
            h.injected_total, static_cast<unsigned long>(wsim_pending_input()));
    wsim_reset(kScreenW, kScreenH);
    h.own_windows.clear();
    h.seen_by_hook.clear();
    h.delivered.clear();
    h.seen_by_newest_pending = h.seen_by_oldest_pending = 0;
    h.nest = Host::Nest{};
    set_up_desktop(h);
}

void plan_nest(Host& h, Input& in) {
    static constexpr std::array<std::array<UINT, 2>, 4> ranges{
        {{0, 0}, {WM_MOUSEMOVE, 0x0209}, {WM_NCMOUSEMOVE, WM_NCRBUTTONDBLCLK}, {WM_USER, 0x7FFF}}};
    const uint8_t t = in.u8();
    h.nest.left = t % 4 + 1;
    h.nest.in_hook = (t & 0x10) != 0;
    h.nest.remove = (t & 0x20) == 0;
    h.nest.hwnd = (t & 0x40) ? window(h, in) : 0;
    h.nest.reset = (t & 0x80) != 0;
    h.nest.min = ranges[t >> 2 & 3][0];
    h.nest.max = ranges[t >> 2 & 3][1];
}

// Where a picture goes: a directory of its own, removed with it.
std::string picture_dir() {
    std::string pattern = "/tmp/fuzz_host_ops.XXXXXX";
    if (!mkdtemp(pattern.data())) broken("no temporary directory for pictures");
    return pattern;
}

bool file_exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A picture of the screen or of one window written with winsys_png: written,
// it reads back as the capture it was made from; refused, it leaves no file,
// and a target that is a directory stays one.
void picture(Host& h, Input& in) {
    const uint8_t t = in.u8();
    const HWND w = (t & 1) ? window(h, in) : 0;
    const std::string dir = picture_dir();
    std::string path = dir + "/picture.png";
    if ((t & 6) == 2) path = dir + "/missing/picture.png";
    if ((t & 6) == 4) path = dir; // a directory
    WsimImage shot = w ? wsim_capture_window(w) : wsim_capture_screen();
    const BOOL saved =
        (t & 8) ? wsim_save_image(path.c_str(), &shot) : wsim_save_screenshot(path.c_str(), w);
    if (path == dir) {
        if (saved || access(dir.c_str(), W_OK) != 0) broken("a picture replaced its directory");
    } else if (!saved) {
        if (file_exists(path)) broken("a refused picture left a file");
        if (shot.pixels && (t & 6) == 0) broken("a capture could not be written");
    } else {
        WsimImage back = wsim_load_image(path.c_str());
        const size_t n = static_cast<size_t>(shot.width) * shot.height;
        if (back.width != shot.width || back.height != shot.height ||
            std::memcmp(back.pixels, shot.pixels, n * sizeof(uint32_t)) != 0)
            broken("a written picture does not read back as its capture");
        wsim_free_image(&back);
        std::remove(path.c_str());
    }
    wsim_free_image(&shot);
    if (rmdir(dir.c_str()) != 0) broken("a picture left something in its directory");
}

void run_krovetal(Host& h, Op op, Input& in) {
    KrovetalImports& k = h.k;
    switch (op) {
    case NewPar:
        if (HGLOBAL r = k.QZNEWPAR()) h.records.push_back(r);
        break;
    case NewChild:
        if (HGLOBAL r = k.QZNEWCHILD()) h.records.push_back(r);
        break;
    case InitPar: {
        const HGLOBAL p = record(h, in);
        const WORD a = word(in), b = word(in), c = word(in);
        k.QZINITPAR(p, a, b, c, record(h, in));
        break;
    }
    case InitChild: {
        const HGLOBAL c = record(h, in);
        const WORD type = (in.u8() & 1) ? word(in) : static_cast<WORD>(in.u8() % 8);
        const WORD enable = (in.u8() & 1) ? word(in) : static_cast<WORD>(in.u8() % 3);
        const WORD id = word(in);
        const HBITMAP up = bitmap(h, in), down = bitmap(h, in);
        const int16_t x = coord(in, kScreenW), y = coord(in, kScreenH);
        const int16_t w = coord(in, 128), ht = coord(in, 128);
        k.QZINITCHILD(c, type, enable, id, up, down, x, y, w, ht, record(h, in));
        break;
    }
    case DeletePar:
        k.QZDELETEPAR(record(h, in));
        break;
    case DeleteChild:
        k.QZDELETECHILD(record(h, in));
        break;
    case AddChild: {
        const HGLOBAL p = record(h, in);
        k.QZADDCHILD(p, record(h, in));
        break;
    }
    case FindChild: {
        const HGLOBAL p = record(h, in);
        k.QZFINDCHILD(p, word(in));
        break;
    }
    case SetEnable: {
        const HGLOBAL p = record(h, in);
        const WORD id = word(in);
        k.QZSETCHILDENABLEDISABLE(p, id, word(in));
        break;
    }
    case InitVariables:
        k.QZBUTTONINITVARIABELS();
        break;
    case Browse: {
        const HWND w = window(h, in);
        k.QZBROWSEBUTTONS(w, record(h, in));
        break;
    }
    case ManageMessage: {
        const HWND w = window(h, in);
        const uint8_t t = in.u8();
        const UINT message = t < 224 ? static_cast<UINT>(WM_MOUSEMOVE + t % 4) : in.u16();
        const WPARAM wp = in.u16();
        const LPARAM lp = static_cast<LPARAM>(in.u32());
        k.QZBUTTONMANAGEMESSAGE(w, message, wp, lp, record(h, in));
        break;
    }
    case MultipleWindow:
        multiple_window(h, in);
        break;
    case BuildSet:
        build_set(h, in);
        break;
    case Wep:
        k.WEP(value16(in));
        break;
    default:
        break;
    }
}

void run_holmvera(Host& h, Op op, Input& in) {
    HolmveraImports& v = h.hv;
    switch (op) {
    case Install:
        v.InstallMouseHook(window(h, in));
        ++h.installs;
        rehook_newest(h);
        break;
    case Uninstall:
        v.UninstallMouseHook();
        if (h.installs > 0) --h.installs;
        break;
    case SetVariables: {
        const int16_t right = (in.u8() & 1) ? value16(in) : static_cast<int16_t>(in.u8() % 6);
        const int16_t measure = (in.u8() & 1) ? value16(in) : static_cast<int16_t>(in.u8() % 3);
        v.SetHookVariables(right, measure, static_cast<LONG>(in.u32()));
        break;
    }
    case SetChoose:
        v.SetChoose((in.u8() & 1) ? value16(in) : 0);
        break;
    case FetchTopParent:
        v.FetchTopParent(window(h, in));
        break;
    case MouseHookDirect:
        mouse_hook_direct(h, in);
        break;
    case Wep:
        v.WEP(value16(in));
        break;
    default:
        break;
    }
}

} // namespace

bool Host::krovetal_loaded() const {
    return krovetal_refs > 0 && GetModuleUsage(krovetal_module) > 0;
}

bool Host::holmvera_loaded() const {
    return holmvera_refs > 0 && GetModuleUsage(holmvera_module) > 0;
}

void run_one(Host& h, Input& in) {
    const auto op = static_cast<Op>(in.u8() % OpCount);
    switch (op) {
    case AssignSet: {
        const HWND w = window(h, in);
        h.sets[w] = record(h, in);
        return;
    }
    case CreateWin:
        create_window(h, in);
        return;
    case DestroyWin:
        DestroyWindow(window(h, in));
        return;
    case MoveWin: {
        const HWND w = window(h, in);
        const int16_t x = coord(in, kScreenW), y = coord(in, kScreenH);
        const int16_t cx = window_size(in, kScreenW), cy = window_size(in, kScreenH);
        MoveWindow(w, x, y, cx, cy, in.u8() & 1);
        return;
    }
    case ShowWin: {
        const HWND w = window(h, in);
        ShowWindow(w, (in.u8() & 1) ? SW_SHOW : SW_HIDE);
        return;
    }
    case CreateBmp:
        create_bitmap(h, in);
        return;
    case DeleteBmp:
        DeleteObject(bitmap(h, in));
        return;
    case Mouse:
        inject_mouse(h, in);
        return;
    case Key: {
        const uint8_t t = in.u8();
        const int16_t vk = (t & 0x80) ? static_cast<int16_t>(in.u8()) : VK_SHIFT + t % 3;
        wsim_key(vk, (t & 0x40) != 0);
        pump(h, wsim_pending_input());
        return;
    }
    case Time:
        wsim_advance_time(in.u16());
        return;
    case Load:
        load(h, in.u8() & 1);
        return;
    case Free: {
        const uint8_t t = in.u8();
        const bool krovetal = t & 1;
        int& refs = krovetal ? h.krovetal_refs : h.holmvera_refs;
        // Now and then the host frees once more than it loaded.
        if (refs > 0 || (t & 0x80)) {
            FreeLibrary(krovetal ? h.krovetal_module : h.holmvera_module);
            if (refs > 0) --refs;
        }
        return;
    }
    case Fault:
        fault(in);
        return;
    case Limits:
        limits(h, in);
        return;
    case Pump:
        pump(h, 0);
        return;
    case ResetHooked:
        reset_hooked(h, in);
        return;
    case Nest:
        plan_nest(h, in);
        return;
    case Picture:
        picture(h, in);
        return;
    case Wep:
        if (in.u8() & 1) {
            if (h.krovetal_loaded()) run_krovetal(h, op, in);
        } else if (h.holmvera_loaded()) {
            run_holmvera(h, op, in);
        }
        return;
    default:
        break;
    }
    if (op <= BuildSet) {
        if (h.krovetal_loaded()) run_krovetal(h, op, in);
    } else if (h.holmvera_loaded()) {
        run_holmvera(h, op, in);
    }
}

Host& begin() {
    static Host& host = *new Host;
    g_host = &host;
    Host& h = host;
    h = Host{};
    wsim_reset_numbered(kScreenW, kScreenH); // the same handles for the same input
    set_up_desktop(h);

    // The libraries stay mapped from one input to the next, so bring their
    // state back to what loading gives before this input runs.
    if (load(h, true)) h.k.QZBUTTONINITVARIABELS();
    if (load(h, false)) {
        h.hv.InstallMouseHook(0);
        h.hv.SetHookVariables(0, 1, 0);
        MOUSEHOOKSTRUCT mhs{};
        // Two samples at one point: a zero step clears the last length.
        h.hv.MouseHook(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs));
        h.hv.MouseHook(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs));
        h.hv.UninstallMouseHook();
    }
    return h;
}

void end(Host& h) {
    wsim_clear_faults();
    // Hand back every reference this host holds.  Each installation the input
    // left in place holds one more on HOLMVERA; its removal drops it.
    if (h.installs > 0 && !h.holmvera_loaded()) load(h, false);
    for (; h.installs > 0; --h.installs) h.hv.UninstallMouseHook();
    while (h.krovetal_refs-- > 0) FreeLibrary(h.krovetal_module);
    while (h.holmvera_refs-- > 0) FreeLibrary(h.holmvera_module);
    pump(h, 0);
}

} // namespace fuzzhost
