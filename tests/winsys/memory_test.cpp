// Global memory as a host sees it: handles, lock counts, addresses, counters.
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The simulator's state is global to the process, so it is reset on both sides of each test. Tests
// can therefore assert absolute totals, and may end with blocks still live or locked and with
// limits, faults or relocation still set, because TearDown clears them.
class Memory : public ::testing::Test {
  protected:
    void SetUp() override { wsim_reset(640, 480); }
    void TearDown() override { wsim_reset(640, 480); }
};

WsimCounters counters() {
    return wsim_counters();
}

// Compares the simulator-wide totals: live blocks, the sum of their requested sizes, and the sum
// of their lock counts. A mismatch is reported at the lines in here, not at the caller's.
void expect_counters(int blocks, DWORD bytes, int locks) {
    WsimCounters c = counters();
    EXPECT_EQ(c.global_blocks, blocks);
    EXPECT_EQ(c.global_bytes, bytes);
    EXPECT_EQ(c.global_locks, locks);
}

// What every entry answers for a handle that names no live block; nothing may change.
void expect_invalid(HGLOBAL h) {
    // A snapshot rather than zeros, because callers may hold live blocks:
    // HandlesNamingNoBlockFailAlike comes in with one locked block.
    WsimCounters before = counters();
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    // GlobalFree signals failure by handing the handle back and success by returning 0. For h == 0
    // the two look the same, so there the counters below are the real evidence.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(h), 0u);
    expect_counters(before.global_blocks, before.global_bytes, before.global_locks);
}

TEST_F(Memory, FillDependsOnZeroInit) {
    struct Case {
        UINT flags;
        unsigned char fill;
    } cases[] = {{GHND, 0x00}, {GMEM_ZEROINIT, 0x00}, {GMEM_MOVEABLE, 0xCC}, {GMEM_FIXED, 0xCC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        HGLOBAL h = GlobalAlloc(c.flags, 54);
        ASSERT_NE(h, 0);
        EXPECT_EQ(GlobalSize(h), 54u);
        EXPECT_EQ(GlobalFlags(h), 0u);
        auto* p = static_cast<unsigned char*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        // ASSERT stops at the first wrong byte instead of reporting up to 54 of them. It also
        // leaves the test with the block still locked, which TearDown cleans up.
        for (int i = 0; i < 54; ++i) ASSERT_EQ(p[i], c.fill) << "byte " << i;
        GlobalUnlock(h);
        EXPECT_EQ(GlobalFree(h), 0);
    }
    expect_counters(0, 0, 0);
}

TEST_F(Memory, LocksNestAndBalance) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    void* first = GlobalLock(h);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GlobalLock(h), first);
    EXPECT_EQ(GlobalLock(h), first);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 3u);
    expect_counters(1, 8, 3);

    // The result tells whether locks remain: 3 to 2 and 2 to 1 give nonzero, 1 to 0 gives FALSE.
    // FALSE is thus also the normal answer to the last unlock, not just an error.
    EXPECT_NE(GlobalUnlock(h), FALSE);
    EXPECT_NE(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalFlags(h), 0u);
    // One unlock too many stays at 0 and does not disturb the next lock.
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalFlags(h), 0u);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFlags(h), 1u);
    expect_counters(1, 8, 1);
}

TEST_F(Memory, LockCountReportSaturates) {
    HGLOBAL h = GlobalAlloc(GHND, 1);
    for (int i = 0; i < 300; ++i) ASSERT_NE(GlobalLock(h), nullptr);
    // The count reported in the flags stops at the mask value, while the true count goes on. The
    // counters still show 300, and 299 unlocks leave exactly 1. The loop count has to stay above
    // GMEM_LOCKCOUNT for this to test anything.
    EXPECT_EQ(GlobalFlags(h), static_cast<UINT>(GMEM_LOCKCOUNT));
    EXPECT_EQ(counters().global_locks, 300);
    for (int i = 0; i < 299; ++i) ASSERT_NE(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalFlags(h), 1u);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
}

TEST_F(Memory, HandlesNamingNoBlockFailAlike) {
    HGLOBAL freed = GlobalAlloc(GHND, 4);
    ASSERT_EQ(GlobalFree(freed), 0);
    // This allocation must not get the value just freed, or the check of the freed handle below
    // would act on a live block.
    HGLOBAL live = GlobalAlloc(GHND, 4); // something live, so the counters are not all 0
    GlobalLock(live);
    expect_invalid(0);
    expect_invalid(freed);
    expect_invalid(0xFFFF);
    expect_invalid(static_cast<HGLOBAL>(live + 100));
    EXPECT_EQ(GlobalFlags(live), 1u);

    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(bitmap, 0);
    ASSERT_NE(brush, 0);
    // Bitmap and brush handles are live but name objects of another kind, so the memory calls must
    // check the kind and not merely that the value is in use. The GetObject and DeleteObject calls
    // below show that GlobalFree left both intact.
    expect_invalid(bitmap);
    expect_invalid(brush);
    BITMAP info{};
    EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int16_t>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4) << "the bitmap is untouched";
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(Memory, LockedBlockIsNotFreed) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    auto* p = static_cast<char*>(GlobalLock(h));
    std::strcpy(p, "kept");
    EXPECT_EQ(GlobalFree(h), h);
    expect_counters(1, 16, 1);
    // This lock raises the count to 2, hence the two unlocks before the free can succeed.
    EXPECT_STREQ(static_cast<char*>(GlobalLock(h)), "kept");
    GlobalUnlock(h);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
    expect_counters(0, 0, 0);
    expect_invalid(h);
}

// The total of the lock counts follows blocks freed in any order, each free
// of a block other than the newest included.
TEST_F(Memory, LockTotalFollowsFreesInAnyOrder) {
    HGLOBAL h[5];
    const int locks[5] = {1, 0, 2, 0, 3};
    for (int i = 0; i < 5; ++i) {
        h[i] = GlobalAlloc(GHND, 10);
        ASSERT_NE(h[i], 0);
        for (int n = 0; n < locks[i]; ++n) ASSERT_NE(GlobalLock(h[i]), nullptr);
    }
    expect_counters(5, 50, 6);
    EXPECT_EQ(GlobalFree(h[1]), 0);
    expect_counters(4, 40, 6);
    // Drops h[4] from 3 locks to 0, taking the total from 6 to 3, so that it can be freed.
    for (int n = 0; n < 3; ++n) GlobalUnlock(h[4]);
    expect_counters(4, 40, 3);
    EXPECT_EQ(GlobalFree(h[4]), 0);
    EXPECT_EQ(GlobalFree(h[3]), 0);
    expect_counters(2, 20, 3);
    // h[2] goes from 2 to 3 locks, and five on the fresh block make 1 + 3 + 5 = 9.
    EXPECT_NE(GlobalLock(h[2]), nullptr);
    HGLOBAL fresh = GlobalAlloc(GHND, 10);
    for (int n = 0; n < 5; ++n) ASSERT_NE(GlobalLock(fresh), nullptr);
    expect_counters(3, 30, 9);
    GlobalUnlock(h[0]);
    EXPECT_EQ(GlobalFree(h[0]), 0);
    expect_counters(2, 20, 8);
}

TEST_F(Memory, RelocatingMovesMovableBlocksAtLastUnlock) {
    wsim_set_relocating(TRUE);
    HGLOBAL movable = GlobalAlloc(GHND, 32);
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 32);

    auto* p = static_cast<unsigned char*>(GlobalLock(movable));
    // Multiples of 7 up to 217 are all distinct in a byte, so lost or shuffled contents would show
    // after the move.
    for (int i = 0; i < 32; ++i) p[i] = static_cast<unsigned char>(i * 7);
    // Still locked once: it stays.
    EXPECT_EQ(GlobalLock(movable), p);
    GlobalUnlock(movable);
    EXPECT_EQ(GlobalLock(movable), p);
    GlobalUnlock(movable);
    // Brings the count to 0, the point where the block may move. From here p may only be compared,
    // not read through.
    GlobalUnlock(movable);

    auto* q = static_cast<unsigned char*>(GlobalLock(movable));
    EXPECT_NE(q, p);
    for (int i = 0; i < 32; ++i) ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7));
    GlobalUnlock(movable);

    void* f = GlobalLock(fixed);
    GlobalUnlock(fixed);
    EXPECT_EQ(GlobalLock(fixed), f);
    GlobalUnlock(fixed);
    expect_counters(2, 64, 0);
}

TEST_F(Memory, BlocksStayPutWithoutRelocating) {
    HGLOBAL h = GlobalAlloc(GHND, 32);
    void* p = GlobalLock(h);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalLock(h), p);
}

TEST_F(Memory, FreedHandlesAreReusedLastAndOldestFirst) {
    // Lifts the limit on live blocks so that the loop below ends by running out of handle values.
    wsim_set_handle_limit(0xFFFF);
    HGLOBAL a = GlobalAlloc(GHND, 1);
    HGLOBAL b = GlobalAlloc(GHND, 1);
    HGLOBAL c = GlobalAlloc(GHND, 1);
    ASSERT_EQ(GlobalFree(b), 0);
    ASSERT_EQ(GlobalFree(a), 0);

    // Every fresh value comes first, until the space is used up.
    std::vector<HGLOBAL> fresh;
    for (;;) {
        HGLOBAL h = GlobalAlloc(GMEM_FIXED, 1);
        // b was freed before a, so it must return first. The test for 0 keeps the loop from
        // running forever if neither comes back.
        if (h == a || h == b || h == 0) {
            EXPECT_EQ(h, b) << "the oldest freed value comes back first";
            break;
        }
        ASSERT_NE(h, c);
        fresh.push_back(h);
    }
    EXPECT_GT(fresh.size(), 60000u);
    EXPECT_EQ(GlobalAlloc(GHND, 1), a);
    EXPECT_EQ(GlobalAlloc(GHND, 1), 0) << "no value is left";
}

TEST_F(Memory, HandleLimitCountsLiveBlocks) {
    wsim_set_handle_limit(3);
    HGLOBAL h[3];
    // The assignment inside the macro is safe because gtest evaluates the argument once.
    for (HGLOBAL& x : h) ASSERT_NE(x = GlobalAlloc(GHND, 10), 0);
    EXPECT_EQ(GlobalAlloc(GHND, 10), 0);
    expect_counters(3, 30, 0);
    GlobalFree(h[1]);
    EXPECT_NE(GlobalAlloc(GHND, 10), 0);
    EXPECT_EQ(GlobalAlloc(GHND, 10), 0);
}

TEST_F(Memory, BudgetCountsLiveBytes) {
    wsim_set_memory_budget(100);
    struct Step {
        DWORD bytes;
        // With a budget of 100: 60 fits, 41 would make 101 and is refused, 40 fills it to exactly
        // 100, and then even 1 byte is refused. A refusal leaves the total as it was.
        bool granted;
    } steps[] = {{60, true}, {41, false}, {40, true}, {1, false}};
    DWORD used = 0;
    HGLOBAL first = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bytes);
        HGLOBAL h = GlobalAlloc(GHND, s.bytes);
        EXPECT_EQ(h != 0, s.granted);
        if (h) used += s.bytes;
        if (!first) first = h;
        EXPECT_EQ(counters().global_bytes, used);
    }
    GlobalFree(first);
    EXPECT_NE(GlobalAlloc(GHND, 60), 0);
}

TEST_F(Memory, RefusedSizes) {
    // Zero bytes, one byte over the default budget, and the largest signed and unsigned 32-bit
    // values, where careless addition to a running total could wrap.
    for (DWORD bytes : {0u, 16u * 1024 * 1024 + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(GlobalAlloc(GHND, bytes), 0);
    }
    expect_counters(0, 0, 0);
    HGLOBAL whole = GlobalAlloc(GMEM_FIXED, 16u * 1024 * 1024);
    EXPECT_NE(whole, 0) << "the whole budget in one block";
    EXPECT_EQ(GlobalAlloc(GHND, 1), 0);
}

TEST_F(Memory, FaultsFailThenRecover) {
    HGLOBAL h = GlobalAlloc(GHND, 4);

    // The numbers are calls to let through, then calls to fail: got[0] succeeds, got[1] and got[2]
    // fail, got[3] succeeds. With h that leaves 3 blocks of 4 bytes.
    wsim_fail(WSIM_FAULT_GLOBAL_ALLOC, 1, 2);
    HGLOBAL got[4];
    for (HGLOBAL& g : got) g = GlobalAlloc(GHND, 4);
    EXPECT_NE(got[0], 0);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 0);
    EXPECT_NE(got[3], 0);
    expect_counters(3, 12, 0);

    wsim_fail(WSIM_FAULT_GLOBAL_LOCK, 1, 2);
    EXPECT_EQ(GlobalLock(0), nullptr) << "a misuse does not use up the schedule";
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFlags(h), 1u) << "a failed lock counts nothing";
    // The schedule is used up, so this succeeds and makes the count 2, matched by the two unlocks.
    EXPECT_NE(GlobalLock(h), nullptr);
    GlobalUnlock(h);
    GlobalUnlock(h);

    wsim_fail(WSIM_FAULT_GLOBAL_FREE, 0, 1);
    // An injected failure looks like a refused free: the handle comes back and the block keeps its
    // size, so a retry can succeed.
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalSize(h), 4u);
    EXPECT_EQ(GlobalFree(h), 0);
    expect_counters(2, 8, 0);
}

TEST_F(Memory, ResetFreesEverythingAndRestoresDefaults) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    GlobalLock(h);
    wsim_set_handle_limit(1);
    wsim_set_memory_budget(10);
    wsim_set_relocating(TRUE);
    wsim_fail(WSIM_FAULT_GLOBAL_ALLOC, 0, 100);

    wsim_reset(640, 480);
    expect_counters(0, 0, 0);
    // Each leftover setting would show here: 11 bytes exceed the old budget of 10, a second block
    // exceeds the limit of 1, and the fault schedule would refuse both. Movable blocks are used so
    // that the address check below would also expose relocation left on.
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 11);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 11);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    void* p = GlobalLock(a);
    GlobalUnlock(a);
    EXPECT_EQ(GlobalLock(a), p);
}

} // namespace
