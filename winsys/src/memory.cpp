// Global memory: movable blocks named by handles of the shared handle space.
//
// | real system                                   | here                                      |
// |-----------------------------------------------|-------------------------------------------|
// | at most 8192 selectors for global blocks      | a live-block limit, 8192 by default       |
// | blocks limited by free memory                 | a byte budget, 16 MiB by default          |
// | movable blocks stay put while locked          | blocks never move, unless relocating mode |
// |                                               | moves a movable one at each last unlock   |
// | GlobalFree refuses a locked block             | the same                                  |
// | sizes rounded up to paragraphs                | exact sizes                               |
// | discardable blocks, GlobalReAlloc, GlobalWire | left out                                  |
//
// Decisions:
// - GlobalFree(0) answers 0 and does nothing, as free(NULL) would.
// - A block without GMEM_ZEROINIT is filled with 0xCC so code that forgets the
//   flag shows at once.
// - Relocating mode moves only GMEM_MOVEABLE blocks: a fixed block's address is
//   stable by contract, and code that keeps it is right to.
// - Lock counts do not saturate; GlobalFlags reports at most 0xFF of them.
// - Blocks come from the Win16 entry's region below 2 GB when it runs the
//   program (low.cpp), so their addresses fit a LONG; otherwise from malloc.
// - A scheduled fault is consumed only by a call that would otherwise succeed,
//   so a script counts real operations, not misuses.
#include "internal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace ws {
namespace {

constexpr int kDefaultHandleLimit = 8192;
constexpr DWORD kDefaultBudget = 16u * 1024 * 1024;

struct Block {
    std::byte* data = nullptr; // null: this handle value names no global block
    DWORD size = 0;
    uint32_t locks = 0;
    uint16_t slot = 0; // its place in Memory::handles
    bool movable = false;
};

// Indexed by handle value, so lock and unlock are one lookup; handles of other
// kinds simply have no data here.  The total of the lock counts is summed over
// the live blocks when asked for: a running total would make each lock and
// unlock wait on the one before it.
struct Memory {
    std::array<Block, 0x10000> blocks{};
    std::array<HGLOBAL, 0x10000> handles{}; // the live blocks' handles, the first `live`
    int live = 0;
    uint64_t bytes = 0;
    int handle_limit = kDefaultHandleLimit;
    DWORD budget = kDefaultBudget;
    bool relocating = false;
};

constinit Immortal<Memory> state; // no guard on the lock path
inline Memory& mem() {
    return state.value;
}

void release(Memory& m, HGLOBAL handle) {
    Block& b = m.blocks[handle];
    low_release(b.data);
    m.live -= 1;
    const HGLOBAL last = m.handles[static_cast<size_t>(m.live)];
    m.handles[b.slot] = last;
    m.blocks[last].slot = b.slot;
    m.bytes -= b.size;
    b = Block{};
    handle_delete(handle);
}

// Moves a block to a fresh allocation so that any pointer kept past the unlock
// now points into freed memory.  If no fresh memory is to be had it stays.
[[gnu::noinline, gnu::cold]] void relocate(Block& b) {
    auto* fresh = static_cast<std::byte*>(low_allocate(b.size));
    if (!fresh) return;
    std::memcpy(fresh, b.data, b.size);
    low_release(b.data);
    b.data = fresh;
}

// Apart from the lock itself, so that the lock keeps no registers for the call.
[[gnu::noinline, gnu::cold]] std::byte* lock_unless_faulted(Block& b) {
    if (fault_hit(WSIM_FAULT_GLOBAL_LOCK)) return nullptr;
    ++b.locks;
    return b.data;
}

} // namespace

void memory_reset() {
    Memory& m = mem();
    for (uint32_t h = 1; h < m.blocks.size(); ++h)
        if (m.blocks[h].data) release(m, static_cast<HGLOBAL>(h));
    m.handle_limit = kDefaultHandleLimit;
    m.budget = kDefaultBudget;
    m.relocating = false;
}
namespace {
const ResetStep registered{Part::Memory, memory_reset};
} // namespace

void memory_counters(WsimCounters& out) {
    const Memory& m = mem();
    out.global_blocks = m.live;
    out.global_bytes = static_cast<DWORD>(m.bytes);
    int locks = 0;
    for (int i = 0; i < m.live; ++i)
        locks += static_cast<int>(m.blocks[m.handles[static_cast<size_t>(i)]].locks);
    out.global_locks = locks;
}

} // namespace ws

using namespace ws;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    WS_OWNER_ONLY(0);
    Memory& m = mem();
    if (bytes == 0 || m.live >= m.handle_limit) return 0;
    if (m.bytes + bytes > m.budget) return 0;
    if (fault_hit(WSIM_FAULT_GLOBAL_ALLOC)) return 0;
    auto* data = static_cast<std::byte*>(low_allocate(bytes));
    if (!data) return 0;
    // The handle table's object is not used: blocks are found by handle value.
    HGLOBAL handle = handle_new(Kind::Global, &m);
    if (handle == 0) {
        low_release(data);
        return 0;
    }
    std::memset(data, (flags & GMEM_ZEROINIT) ? 0x00 : 0xCC, bytes);
    m.blocks[handle] =
        Block{data, bytes, 0, static_cast<uint16_t>(m.live), (flags & GMEM_MOVEABLE) != 0};
    m.handles[static_cast<size_t>(m.live)] = handle;
    m.live += 1;
    m.bytes += bytes;
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
    WS_OWNER_ONLY(nullptr);
    Block& b = mem().blocks[handle];
    if (!b.data) return nullptr;
    if (faults_scheduled) [[unlikely]]
        return lock_unless_faulted(b);
    ++b.locks;
    return b.data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
    WS_OWNER_ONLY(FALSE);
    Block& b = mem().blocks[handle];
    if (!b.data || b.locks == 0) return FALSE;
    if (--b.locks > 0) return TRUE;
    if (mem().relocating && b.movable) relocate(b);
    return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    WS_OWNER_ONLY(handle);
    Memory& m = mem();
    const Block& b = m.blocks[handle];
    if (!b.data || b.locks > 0) return handle;
    if (fault_hit(WSIM_FAULT_GLOBAL_FREE)) return handle;
    release(m, handle);
    return 0;
}

UINT GlobalFlags(HGLOBAL handle) {
    WS_OWNER_ONLY(GMEM_INVALID_HANDLE);
    const Block& b = mem().blocks[handle];
    if (!b.data) return GMEM_INVALID_HANDLE;
    return static_cast<UINT>(std::min<uint32_t>(b.locks, GMEM_LOCKCOUNT));
}

DWORD GlobalSize(HGLOBAL handle) {
    WS_OWNER_ONLY(0);
    return mem().blocks[handle].size;
}

void wsim_set_handle_limit(int limit) {
    WS_OWNER_ONLY();
    mem().handle_limit = std::clamp(limit, 0, 0xFFFF);
}
void wsim_set_memory_budget(DWORD bytes) {
    WS_OWNER_ONLY();
    mem().budget = bytes;
}
void wsim_set_relocating(BOOL on) {
    WS_OWNER_ONLY();
    mem().relocating = on != FALSE;
}
