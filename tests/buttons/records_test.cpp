// Button records: allocation, filling, chaining, search, enabling and freeing,
// with every failure path a host can run into.
#include "fixture.h"

#include <cstring>

namespace kv {
namespace {

using Records = ButtonTest;

TEST_F(Records, NewRecordsAreZeroFilledBlocksOfTheirSize) {
    const HGLOBAL par = qz.QZNEWPAR();
    const HGLOBAL c = qz.QZNEWCHILD();
    ASSERT_NE(par, 0);
    ASSERT_NE(c, 0);
    EXPECT_EQ(GlobalSize(par), 8u);
    EXPECT_EQ(GlobalSize(c), 54u);
    const ParRecord p = read_par(par);
    const ChildRecord n = read_child(c);
    const ParRecord zero_par{};
    const ChildRecord zero_child{};
    EXPECT_EQ(std::memcmp(&p, &zero_par, sizeof p), 0);
    EXPECT_EQ(std::memcmp(&n, &zero_child, sizeof n), 0);
    // An empty set finds nothing, id 0 included.
    EXPECT_EQ(qz.QZFINDCHILD(par, 0), 0);
    EXPECT_EQ(qz.QZFINDCHILD(par, 1), 0);
}

TEST_F(Records, NoMemoryGivesNoRecord) {
    wsim_fail(WSIM_FAULT_GLOBAL_ALLOC, 0, 2);
    const int blocks = wsim_counters().global_blocks;
    EXPECT_EQ(qz.QZNEWPAR(), 0);
    EXPECT_EQ(qz.QZNEWCHILD(), 0);
    EXPECT_EQ(wsim_counters().global_blocks, blocks);
}

TEST_F(Records, InitStoresEveryFieldInArgumentOrder) {
    const HGLOBAL par = qz.QZNEWPAR();
    EXPECT_EQ(qz.QZINITPAR(par, 0x1111, 0x2222, 0xFFFF, 0x4444), 1);
    const ParRecord p = read_par(par);
    EXPECT_EQ(p.wPar1, 0x1111);
    EXPECT_EQ(p.wPar2, 0x2222);
    EXPECT_EQ(p.wPar3, 0xFFFF);
    EXPECT_EQ(p.hFirstChild, 0x4444);

    const HGLOBAL c = qz.QZNEWCHILD();
    // The host wrote a text and the spare word; only the first text byte and
    // the spare word are rewritten.
    auto* raw = static_cast<ChildRecord*>(GlobalLock(c));
    ASSERT_NE(raw, nullptr);
    std::memcpy(raw->szText, "abcdefghijklmnopqrstuvwxyz01234", 32);
    raw->wSpare = 0xBEEF;
    GlobalUnlock(c);
    EXPECT_EQ(qz.QZINITCHILD(c, 7, 2, 0xFFFE, 0x0101, 0x0202, -5, -32768, 32767, 1, 0x0303), 1);
    const ChildRecord n = read_child(c);
    EXPECT_EQ(n.iType, 7);
    EXPECT_EQ(n.iEnable, 2);
    EXPECT_EQ(n.iId, 0xFFFE);
    EXPECT_EQ(n.hBmUp, 0x0101);
    EXPECT_EQ(n.hBmDown, 0x0202);
    EXPECT_EQ(n.iX, -5);
    EXPECT_EQ(n.iY, -32768);
    EXPECT_EQ(n.iWidth, 32767);
    EXPECT_EQ(n.iHeight, 1);
    EXPECT_EQ(n.hNext, 0x0303);
    EXPECT_EQ(n.szText[0], 0);
    EXPECT_EQ(std::memcmp(n.szText + 1, "bcdefghijklmnopqrstuvwxyz01234", 31), 0);
    EXPECT_EQ(n.wSpare, 0);
}

TEST_F(Records, AddAppendsInOrderAndFindFindsEachById) {
    const HGLOBAL a = child(1, 1, 10, 0, 0, 0, 0, 5, 5);
    const HGLOBAL b = child(1, 1, 20, 0, 0, 0, 0, 5, 5);
    const HGLOBAL c = child(1, 1, 0, 0, 0, 0, 0, 5, 5);
    const HGLOBAL par = qz.QZNEWPAR();
    EXPECT_EQ(qz.QZADDCHILD(par, a), 1);
    EXPECT_EQ(read_par(par).hFirstChild, a);
    EXPECT_EQ(qz.QZADDCHILD(par, b), 1);
    EXPECT_EQ(read_child(a).hNext, b);
    EXPECT_EQ(qz.QZADDCHILD(par, c), 1);
    EXPECT_EQ(read_child(b).hNext, c);
    EXPECT_EQ(read_child(c).hNext, 0);
    EXPECT_EQ(qz.QZFINDCHILD(par, 10), a);
    EXPECT_EQ(qz.QZFINDCHILD(par, 20), b);
    EXPECT_EQ(qz.QZFINDCHILD(par, 0), c);
    EXPECT_EQ(qz.QZFINDCHILD(par, 30), 0);
}

TEST_F(Records, AddRefusesAnIdTheChainHolds) {
    const HGLOBAL a = child(1, 1, 0, 0, 0, 0, 0, 5, 5);
    const HGLOBAL b = child(2, 1, 7, 0, 0, 0, 0, 5, 5);
    const HGLOBAL twin_a = child(3, 1, 0, 0, 0, 0, 0, 5, 5);
    const HGLOBAL twin_b = child(3, 1, 7, 0, 0, 0, 0, 5, 5);
    const HGLOBAL par = set_of({a, b});
    EXPECT_EQ(qz.QZADDCHILD(par, twin_a), 0) << "two children with id 0";
    EXPECT_EQ(qz.QZADDCHILD(par, twin_b), 0);
    EXPECT_EQ(qz.QZADDCHILD(par, b), 0) << "the same child twice";
    EXPECT_EQ(read_child(b).hNext, 0);
    EXPECT_EQ(qz.QZFINDCHILD(par, 7), b);
}

TEST_F(Records, AChildWithANextBringsItsTailUnexamined) {
    // tail holds id 1 like the head: the chain then holds both, and the
    // search answers the first in chain order.
    const HGLOBAL tail = child(1, 1, 1, 0, 0, 0, 0, 5, 5);
    const HGLOBAL mid = child(1, 1, 2, 0, 0, 0, 0, 5, 5, tail);
    const HGLOBAL head = child(1, 1, 1, 0, 0, 0, 0, 5, 5);
    const HGLOBAL par = set_of({head});
    EXPECT_EQ(qz.QZADDCHILD(par, mid), 1);
    EXPECT_EQ(read_child(mid).hNext, tail);
    EXPECT_EQ(qz.QZFINDCHILD(par, 1), head);
    EXPECT_EQ(qz.QZFINDCHILD(par, 2), mid);
    // Relinking the head past mid makes the tail's id-1 record the first.
    EXPECT_EQ(qz.QZINITPAR(par, 0, 0, 0, mid), 1);
    EXPECT_EQ(qz.QZFINDCHILD(par, 1), tail);
}

TEST_F(Records, InitParWithZeroEmptiesTheSetAndKeepsTheChildren) {
    const HGLOBAL a = child(1, 1, 1, 0, 0, 0, 0, 5, 5);
    const HGLOBAL b = child(1, 1, 2, 0, 0, 0, 0, 5, 5);
    const HGLOBAL par = set_of({a, b});
    EXPECT_EQ(qz.QZINITPAR(par, 0, 0, 0, 0), 1);
    EXPECT_EQ(qz.QZFINDCHILD(par, 1), 0);
    EXPECT_EQ(GlobalSize(a), 54u);
    EXPECT_EQ(read_child(a).hNext, b);
}

TEST_F(Records, OneChildCanRunThroughTwoSets) {
    const HGLOBAL shared = child(1, 1, 5, 0, 0, 0, 0, 5, 5);
    const HGLOBAL first = set_of({child(1, 1, 1, 0, 0, 0, 0, 5, 5), shared});
    const HGLOBAL second = set_of({shared});
    const HGLOBAL behind = child(1, 1, 9, 0, 0, 0, 0, 5, 5);
    EXPECT_EQ(qz.QZADDCHILD(second, behind), 1);
    EXPECT_EQ(qz.QZFINDCHILD(first, 9), behind);
    EXPECT_EQ(qz.QZFINDCHILD(second, 9), behind);
}

TEST_F(Records, SetEnableStoresAnyValueInTheFirstMatchOnly) {
    const HGLOBAL a = child(1, 1, 4, 0, 0, 0, 0, 5, 5);
    const HGLOBAL b = child(1, 1, 5, 0, 0, 0, 0, 5, 5);
    const HGLOBAL par = set_of({a, b});
    // A hand-linked twin of a behind b.
    const HGLOBAL twin = child(1, 1, 4, 0, 0, 0, 0, 5, 5);
    EXPECT_EQ(qz.QZINITCHILD(b, 1, 1, 5, 0, 0, 0, 0, 5, 5, twin), 1);
    qz.QZSETCHILDENABLEDISABLE(par, 4, 2);
    EXPECT_EQ(read_child(a).iEnable, 2);
    EXPECT_EQ(read_child(twin).iEnable, 1);
    qz.QZSETCHILDENABLEDISABLE(par, 99, 0);
    EXPECT_EQ(read_child(a).iEnable, 2);
    EXPECT_EQ(read_child(b).iEnable, 1);
    qz.QZSETCHILDENABLEDISABLE(par, 4, 1);
    EXPECT_EQ(read_child(a).iEnable, 1);
}

TEST_F(Records, DeleteFreesOnlyThatBlock) {
    const HGLOBAL a = child(1, 1, 1, 0, 0, 0, 0, 5, 5);
    const HGLOBAL b = child(1, 1, 2, 0, 0, 0, 0, 5, 5);
    const HGLOBAL par = set_of({a, b});
    const int blocks = wsim_counters().global_blocks;
    EXPECT_EQ(qz.QZDELETEPAR(par), 1);
    EXPECT_EQ(wsim_counters().global_blocks, blocks - 1);
    EXPECT_EQ(GlobalSize(par), 0u);
    EXPECT_EQ(read_child(a).hNext, b);
    EXPECT_EQ(qz.QZDELETECHILD(a), 1);
    EXPECT_EQ(GlobalSize(a), 0u);
    EXPECT_EQ(GlobalSize(b), 54u);
    EXPECT_EQ(qz.QZDELETECHILD(a), 0) << "freed twice";
    EXPECT_EQ(qz.QZDELETEPAR(par), 0) << "freed twice";
}

TEST_F(Records, AFailingGlobalFreeIsReportedAndKeepsTheBlock) {
    const HGLOBAL par = set_of({child(1, 1, 3, 0, 0, 0, 0, 5, 5)});
    const HGLOBAL c = qz.QZFINDCHILD(par, 3);
    wsim_fail(WSIM_FAULT_GLOBAL_FREE, 0, 2);
    EXPECT_EQ(qz.QZDELETECHILD(c), 0);
    EXPECT_EQ(qz.QZDELETEPAR(par), 0);
    EXPECT_EQ(qz.QZFINDCHILD(par, 3), c) << "both blocks stay as they were";
    EXPECT_EQ(qz.QZDELETECHILD(c), 1);
    EXPECT_EQ(qz.QZDELETEPAR(par), 1);
}

TEST_F(Records, HandleZeroAndHandlesOfOtherKindsFail) {
    const HGLOBAL c = child(1, 1, 1, 0, 0, 0, 0, 5, 5);
    const HBITMAP bitmap = solid(2, 2, kRed);
    for (HGLOBAL bad : {HGLOBAL{0}, HGLOBAL{window}, HGLOBAL{bitmap}, HGLOBAL{0xFFFF}}) {
        EXPECT_EQ(qz.QZINITPAR(bad, 1, 2, 3, c), 0) << bad;
        EXPECT_EQ(qz.QZINITCHILD(bad, 1, 1, 1, 0, 0, 0, 0, 5, 5, 0), 0) << bad;
        EXPECT_EQ(qz.QZADDCHILD(bad, c), 0) << bad;
        EXPECT_EQ(qz.QZFINDCHILD(bad, 1), 0) << bad;
        EXPECT_EQ(qz.QZDELETEPAR(bad), 0) << bad;
        EXPECT_EQ(qz.QZDELETECHILD(bad), 0) << bad;
        qz.QZSETCHILDENABLEDISABLE(bad, 1, 0);
    }
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(read_child(c).iEnable, 1);
    const HGLOBAL par = qz.QZNEWPAR();
    EXPECT_EQ(qz.QZADDCHILD(par, 0), 0) << "a child that cannot be locked";
    EXPECT_EQ(read_par(par).hFirstChild, 0);
}

// Each lock of QZADDCHILD failing in turn: P, N, the two chained records, and
// the last record for the link.  The chain stays as it was and nothing stays
// locked.
TEST_F(Records, AddFailsCleanlyAtEveryLock) {
    for (int skip = 0; skip < 5; ++skip) {
        SCOPED_TRACE("lock " + std::to_string(skip) + " fails");
        const HGLOBAL a = child(1, 1, 1, 0, 0, 0, 0, 5, 5);
        const HGLOBAL b = child(1, 1, 2, 0, 0, 0, 0, 5, 5);
        const HGLOBAL par = set_of({a, b});
        const HGLOBAL n = child(1, 1, 3, 0, 0, 0, 0, 5, 5);
        wsim_fail(WSIM_FAULT_GLOBAL_LOCK, skip, 1);
        EXPECT_EQ(qz.QZADDCHILD(par, n), 0);
        wsim_clear_faults();
        EXPECT_EQ(read_par(par).hFirstChild, a);
        EXPECT_EQ(read_child(a).hNext, b);
        EXPECT_EQ(read_child(b).hNext, 0);
        EXPECT_EQ(qz.QZADDCHILD(par, n), 1) << "the same add succeeds afterwards";
    }
}

TEST_F(Records, AFreedRecordEndsTheSearch) {
    const HGLOBAL a = child(1, 1, 1, 0, 0, 0, 0, 5, 5);
    const HGLOBAL b = child(1, 1, 2, 0, 0, 0, 0, 5, 5);
    const HGLOBAL c = child(1, 1, 3, 0, 0, 0, 0, 5, 5);
    const HGLOBAL par = set_of({a, b, c});
    EXPECT_EQ(qz.QZDELETECHILD(b), 1); // still linked from a
    EXPECT_EQ(qz.QZFINDCHILD(par, 1), a);
    EXPECT_EQ(qz.QZFINDCHILD(par, 3), 0) << "c lies behind the freed record";
    qz.QZSETCHILDENABLEDISABLE(par, 3, 0);
    EXPECT_EQ(read_child(c).iEnable, 1);
    const HGLOBAL d = child(1, 1, 4, 0, 0, 0, 0, 5, 5);
    EXPECT_EQ(qz.QZADDCHILD(par, d), 0);
    EXPECT_EQ(read_child(a).hNext, b);
}

TEST_F(Records, AFailingLockEndsTheSearchAsIfTheIdWereAbsent) {
    const HGLOBAL a = child(1, 1, 1, 0, 0, 0, 0, 5, 5);
    const HGLOBAL b = child(1, 1, 2, 0, 0, 0, 0, 5, 5);
    const HGLOBAL par = set_of({a, b});
    wsim_fail(WSIM_FAULT_GLOBAL_LOCK, 0, 1);
    EXPECT_EQ(qz.QZFINDCHILD(par, 1), 0) << "P cannot be locked";
    wsim_fail(WSIM_FAULT_GLOBAL_LOCK, 1, 1);
    EXPECT_EQ(qz.QZFINDCHILD(par, 2), 0) << "a cannot be locked";
    wsim_fail(WSIM_FAULT_GLOBAL_LOCK, 2, 1);
    qz.QZSETCHILDENABLEDISABLE(par, 1, 5); // found, then the lock for the store fails
    EXPECT_EQ(read_child(a).iEnable, 1);
}

// Chains that loop end every walk as if they ended: the search answers what it
// met, the add is refused and the chain is left as it was.
TEST_F(Records, AChainThatLoopsEndsEveryWalk) {
    struct Loop {
        const char* name;
        int length; // records in the loop
        int lead;   // records before it
    };
    for (const Loop& loop : {Loop{"self", 1, 0}, Loop{"two", 2, 0}, Loop{"behind three", 5, 3}}) {
        SCOPED_TRACE(loop.name);
        std::vector<HGLOBAL> records;
        for (int i = 0; i < loop.lead + loop.length; ++i)
            records.push_back(child(1, 1, static_cast<WORD>(100 + i), 0, 0, 0, 0, 5, 5));
        const HGLOBAL par = set_of({});
        for (HGLOBAL r : records) EXPECT_EQ(qz.QZADDCHILD(par, r), 1);
        // Close the loop by hand: the last record leads back into the loop.
        const HGLOBAL last = records.back();
        const HGLOBAL back = records[static_cast<size_t>(loop.lead)];
        EXPECT_EQ(qz.QZINITCHILD(last, 1, 1, static_cast<WORD>(99 + records.size()), 0, 0, 0, 0, 5,
                                 5, back),
                  1);
        EXPECT_EQ(qz.QZFINDCHILD(par, 1), 0);
        EXPECT_EQ(qz.QZFINDCHILD(par, static_cast<WORD>(99 + records.size())), last);
        EXPECT_EQ(qz.QZADDCHILD(par, child(1, 1, 1, 0, 0, 0, 0, 5, 5)), 0);
        EXPECT_EQ(read_child(last).hNext, back);
        qz.QZSETCHILDENABLEDISABLE(par, 2, 0);
    }
}

TEST_F(Records, InitVariablesResetsTrackingButKeepsTheCaptureAndTheLook) {
    const HBITMAP up = solid(20, 20, kRed);
    const HBITMAP down_bitmap = solid(20, 20, kBlue);
    forward_par = set_of({child(1, 1, 5, up, down_bitmap, 10, 10, 20, 20)});
    press(15, 15);
    ASSERT_EQ(pixel(15, 15), kBlue);
    qz.QZBUTTONINITVARIABELS();
    EXPECT_EQ(GetCapture(), window) << "the capture is not released";
    EXPECT_EQ(pixel(15, 15), kBlue) << "nothing is repainted";
    move(50, 50); // no button is followed any more
    EXPECT_EQ(pixel(15, 15), kBlue);
    release(15, 15);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(GetCapture(), 0);
}

} // namespace
} // namespace kv
