// Button records and the library state: allocation, filling, chaining, search
// and freeing of the records the host holds by their global-memory handles.
//
// Every record access is bracketed by GlobalLock and GlobalUnlock, links are
// read before the unlock, and at most a ParRecord and one ChildRecord are
// locked at a time; records can move whenever they are unlocked.
#include "state.h"

namespace krovetal {

LibraryState lib;

void reset_state() {
    const HWND window = lib.ghWndCurrent;
    lib = LibraryState{};
    lib.ghWndCurrent = window;
}

HGLOBAL find_child(HGLOBAL par, WORD id) {
    auto* p = lock_par(par);
    if (!p) return 0;
    const Walked w = walk_children(*p, [id](const ChildRecord& c) { return c.iId == id; });
    GlobalUnlock(par);
    return w.end == WalkEnd::Stopped ? w.at : 0;
}

} // namespace krovetal

using namespace krovetal;

KROVETAL_EXPORT HGLOBAL QZNEWPAR(void) {
    return GlobalAlloc(GHND, sizeof(ParRecord));
}

KROVETAL_EXPORT HGLOBAL QZNEWCHILD(void) {
    return GlobalAlloc(GHND, sizeof(ChildRecord));
}

KROVETAL_EXPORT int16_t QZINITPAR(HGLOBAL par, WORD wPar1, WORD wPar2, WORD wPar3,
                                  HGLOBAL hFirstChild) {
    auto* p = lock_par(par);
    if (!p) return 0;
    p->wPar1 = wPar1;
    p->wPar2 = wPar2;
    p->wPar3 = wPar3;
    p->hFirstChild = hFirstChild;
    GlobalUnlock(par);
    return 1;
}

KROVETAL_EXPORT int16_t QZINITCHILD(HGLOBAL child, WORD iType, WORD iEnable, WORD iId,
                                    HBITMAP hBmUp, HBITMAP hBmDown, int16_t iX, int16_t iY,
                                    int16_t iWidth, int16_t iHeight, HGLOBAL hNext) {
    auto* c = lock_child(child);
    if (!c) return 0;
    c->iType = iType;
    c->iEnable = iEnable;
    c->iId = iId;
    c->hBmUp = hBmUp;
    c->hBmDown = hBmDown;
    c->iX = iX;
    c->iY = iY;
    c->iWidth = iWidth;
    c->iHeight = iHeight;
    c->hNext = hNext;
    c->szText[0] = 0; // the rest of the text area keeps what the host wrote
    c->wSpare = 0;
    GlobalUnlock(child);
    return 1;
}

KROVETAL_EXPORT int16_t QZADDCHILD(HGLOBAL par, HGLOBAL child) {
    auto* p = lock_par(par);
    if (!p) return 0;
    auto* n = lock_child(child);
    if (!n) {
        GlobalUnlock(par);
        return 0;
    }
    const WORD id = n->iId;
    GlobalUnlock(child);

    // Linking into a loop would cut it at an arbitrary record, and linking
    // behind a record that cannot be read would lose the new one: refuse both,
    // as a duplicate id.
    const Walked w = walk_children(*p, [id](const ChildRecord& c) { return c.iId == id; });
    if (w.end != WalkEnd::Ended) {
        GlobalUnlock(par);
        return 0;
    }
    const HGLOBAL last = w.last;

    if (last == 0) {
        p->hFirstChild = child;
    } else {
        auto* l = lock_child(last);
        if (!l) {
            GlobalUnlock(par);
            return 0;
        }
        l->hNext = child;
        GlobalUnlock(last);
    }
    GlobalUnlock(par);
    return 1;
}

KROVETAL_EXPORT HGLOBAL QZFINDCHILD(HGLOBAL par, WORD id) {
    return find_child(par, id);
}

KROVETAL_EXPORT void QZSETCHILDENABLEDISABLE(HGLOBAL par, WORD id, WORD value) {
    const HGLOBAL h = find_child(par, id);
    if (h == 0) return;
    auto* c = lock_child(h);
    if (!c) return;
    c->iEnable = value;
    GlobalUnlock(h);
}

namespace {
// GlobalFree answers the handle it did not free, which for handle 0 is 0 too.
int16_t free_record(HGLOBAL h) {
    return h != 0 && GlobalFree(h) == 0 ? 1 : 0;
}
} // namespace

KROVETAL_EXPORT int16_t QZDELETEPAR(HGLOBAL par) {
    return free_record(par);
}

KROVETAL_EXPORT int16_t QZDELETECHILD(HGLOBAL child) {
    return free_record(child);
}

KROVETAL_EXPORT void QZBUTTONINITVARIABELS(void) {
    reset_state();
}
