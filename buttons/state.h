// Private to the button library: the module-wide state and the operations the
// parts of the library share.  Nothing here is exported.
#pragma once

#include <krovetal.h>
#include <winsys/winsys.h>

#include <cstdint>

namespace krovetal {

// One record for the whole library, shared by every caller; all 0 at load.
struct LibraryState {
    HWND ghWndCurrent;      // every look is painted on it
    HGLOBAL ghParCurrent;   // the set a press searches
    HGLOBAL ghChildPressed; // the button hit by the last press, 0 = none
    WORD giIdPressed;       // its iId; held type-1/2 buttons with this id are not repainted
    WORD gbShownUp;         // 1 while the held button shows released because the pointer left
    WORD gbGroupMove;       // 1 while a group drag runs
    HWND ghWndGroup[QZ_GROUP_SIZE];
    int16_t gixAnchor[QZ_GROUP_SIZE];
    int16_t giyAnchor[QZ_GROUP_SIZE];
};
extern LibraryState lib;

// records.cpp: everything but ghWndCurrent back to 0.
void reset_state();

// Loop guard for chain walks.  A chain that does not end would hang a walk, so
// each walk counts the records it visits; once it has seen a handle twice
// (Brent's cycle test: one comparison per record) it asks for the number of
// live blocks and stops, as if the chain ended, when it has visited more
// records than that.  A chain that ends costs one comparison per record.
struct ChainWalk {
    uint32_t visited = 0;
    uint32_t limit = UINT32_MAX;
    uint32_t lap = 0;
    uint32_t power = 1;
    HGLOBAL mark = 0;
};
// False when the walk must stop before visiting h.
bool chain_step(ChainWalk& walk, HGLOBAL h);

// The first record of par's chain with that id, or 0.
HGLOBAL find_child(HGLOBAL par, WORD id);

// painting.cpp: the two looks of a locked record, on ghWndCurrent.
void paint_pressed_look(const ChildRecord& child);
void paint_released_look(const ChildRecord& child);

// group_drag.cpp
void start_group_move(int16_t x, int16_t y);
void follow_group_move(int16_t x, int16_t y);
void end_group_move(HWND hwnd);

// Locks a record as the kind the caller takes it for.  A block too small for
// that kind (a ParRecord linked into a chain, a block of the host's own)
// fails like a handle that cannot be locked: reading it as a record would run
// past its end.
inline ChildRecord* lock_child(HGLOBAL h) {
    if (GlobalSize(h) < sizeof(ChildRecord)) return nullptr;
    return static_cast<ChildRecord*>(GlobalLock(h));
}
inline ParRecord* lock_par(HGLOBAL h) {
    if (GlobalSize(h) < sizeof(ParRecord)) return nullptr;
    return static_cast<ParRecord*>(GlobalLock(h));
}

// Signed 16-bit arithmetic that wraps, as the coordinates do.
inline int16_t wrap16(int value) {
    return static_cast<int16_t>(value);
}

} // namespace krovetal

// Definitions of the exports carry this so that only they leave the library.
#define KROVETAL_EXPORT extern "C" __attribute__((visibility("default")))
