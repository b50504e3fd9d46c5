// Hooks: the WH_MOUSE chain.
//
// | real system                                  | here                                        |
// |----------------------------------------------|---------------------------------------------|
// | many hook kinds, per task or system-wide     | WH_MOUSE only; every hook sees every task   |
// | the chain runs as mouse messages are taken   | the same, newest hook first                 |
// | hook handles are opaque 32-bit values        | a generation in the high half, which a      |
// |                                              | fresh desktop advances, and a counter       |
// | a library's hooks go when it is freed        | hooks_remove_module, called by the loader   |
//
// A hook removed while the chain runs stays in place, dead, until the chain
// has returned, so CallNextHookEx from any hook still finds the older ones.
#include "wm.h"

#include <algorithm>

namespace ws {
namespace {

constexpr HHOOK kFirstHook = 0x00010001; // generation 1, hook 1

HHOOK next_generation(HHOOK id) {
    const HHOOK next = (id & 0xFFFF0000u) + 0x00010001u;
    return next < kFirstHook ? kFirstHook : next; // past the last generation
}

struct Hook {
    HHOOK id = 0;
    HOOKPROC proc = nullptr;
    HINSTANCE module = 0;
    bool live = false;
};

struct HookState {
    std::vector<Hook> chain; // oldest first
    HHOOK next_id = kFirstHook;
    std::vector<size_t> running; // chain index of each hook procedure now running, innermost last
    const MOUSEHOOKSTRUCT* info = nullptr; // what the innermost chain run describes
};

constinit Immortal<HookState> state;
HookState& st() {
    return state.value;
}

} // namespace

void hooks_changed(int live) {
    epochs.hooks_ = live;
}

namespace {

void compact() {
    HookState& s = st();
    if (!s.running.empty() || static_cast<int>(s.chain.size()) == epochs.hooks()) return;
    std::erase_if(s.chain, [](const Hook& h) { return !h.live; });
}

void unhook(Hook& h) {
    h.live = false;
    hooks_changed(epochs.hooks() - 1);
}

// A trace line of a hook call shows the message's window and point when lParam
// is the system's own description of it; a hook may pass anything on.
HWND traced_window(LPARAM lParam) {
    const MOUSEHOOKSTRUCT* info = st().info;
    return info && lParam == reinterpret_cast<LPARAM>(info) ? info->hwnd : 0;
}
LPARAM traced_point(LPARAM lParam) {
    const MOUSEHOOKSTRUCT* info = st().info;
    return info && lParam == reinterpret_cast<LPARAM>(info) ? MAKELPARAM(info->pt.x, info->pt.y)
                                                            : lParam;
}

// Calls the newest live hook at or below index `from`.
LRESULT call_from(size_t from, int16_t code, WPARAM wParam, LPARAM lParam) {
    HookState& s = st();
    for (size_t i = std::min(from, s.chain.size()); i-- > 0;) {
        if (!s.chain[i].live) continue;
        HOOKPROC proc = s.chain[i].proc;
        s.running.push_back(i);
        LRESULT result = answer32(proc(code, wParam, lParam));
        s.running.pop_back();
        WS_TRACE(Channel::Hook, traced_window(lParam), static_cast<UINT>(wParam),
                 static_cast<WPARAM>(code), traced_point(lParam), result);
        compact();
        return result;
    }
    return 0;
}

} // namespace

void hooks_reset() {
    HookState& s = st();
    for (Hook& h : s.chain) h.live = false;
    hooks_changed(0);
    // A handle kept from before names nothing: the next generation starts.
    s.next_id = reset_renumbers() ? kFirstHook : next_generation(s.next_id);
    compact();
}
namespace {
const ResetStep registered{Part::Hooks, hooks_reset};
} // namespace

int hooks_count() {
    return epochs.hooks();
}

LRESULT hooks_mouse(int16_t code, UINT message, MOUSEHOOKSTRUCT* info) {
    HookState& s = st();
    const MOUSEHOOKSTRUCT* outer = s.info;
    const LowRecord<MOUSEHOOKSTRUCT> low(*info);
    s.info = low.get();
    const LRESULT result = call_from(s.chain.size(), code, message, low.lparam());
    s.info = outer;
    return result;
}

bool hooks_running() {
    return !st().running.empty();
}

void hooks_remove_module(HMODULE module) {
    if (module == 0) return;
    for (Hook& h : st().chain)
        if (h.live && h.module == module) unhook(h);
    compact();
}

} // namespace ws

using namespace ws;

HHOOK SetWindowsHookEx(int16_t id, HOOKPROC proc, HINSTANCE module, HANDLE /*task*/) {
    WS_OWNER_ONLY(0);
    if (id != WH_MOUSE || !proc) return 0;
    HookState& s = st();
    HHOOK hook = s.next_id;
    if (!failing_with(false, [&] {
            s.chain.push_back(Hook{hook, proc, module, true});
            return true;
        }))
        return 0;
    if (++s.next_id == 0) s.next_id = kFirstHook;
    hooks_changed(epochs.hooks() + 1);
    return hook;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    WS_OWNER_ONLY(FALSE);
    for (Hook& h : st().chain)
        if (h.id == hook && h.live) {
            unhook(h);
            compact();
            return TRUE;
        }
    return FALSE;
}

// An unknown hook handle has no place in the chain, so nothing comes next.
// Called from a running hook, the chain goes on no higher than below that
// hook, whatever handle it names: two hooks sharing one procedure and one
// stored handle (a library installed twice) would otherwise call each other
// for ever.
LRESULT CallNextHookEx(HHOOK hook, int16_t code, WPARAM wParam, LPARAM lParam) {
    WS_OWNER_ONLY(0);
    HookState& s = st();
    for (size_t i = 0; i < s.chain.size(); ++i)
        if (s.chain[i].id == hook) {
            const size_t from = s.running.empty() ? i : std::min(i, s.running.back());
            return call_from(from, code, wParam, lParam);
        }
    return 0;
}
