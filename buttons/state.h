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

// What a button does, by its type: the one place that tells the types apart.
struct ButtonKind {
    bool keeps_look_when_held; // QZBROWSEBUTTONS leaves it out while a button of its id is held
    bool inverted_look;        // the pressed look inverts the rectangle instead of copying hBmDown
    LPARAM notify_on_press;    // WM_COMMAND code posted on the press; 0: none
    LPARAM notify_on_release;  // posted on a release inside, for an iId other than 0; 0: none
    bool group_handle;         // drags the group list while held
};
// Every other type is pressed and released silently, in hBmDown.
inline constexpr ButtonKind kPlainKind{};
inline constexpr ButtonKind kKinds[] = {
    kPlainKind,                                  // 0
    {true, false, 0, QZN_TYPE1_RELEASED, false}, // QZ_TYPE_BITMAP_RELEASE
    {true, false, QZN_TYPE2_PRESSED, 0, false},  // QZ_TYPE_BITMAP_PRESS
    {false, true, QZN_TYPE3_PRESSED, 0, false},  // QZ_TYPE_INVERT_PRESS
    {false, true, 0, QZN_TYPE4_RELEASED, false}, // QZ_TYPE_INVERT_RELEASE
    {false, true, QZN_TYPE5_PRESSED, 0, false},  // QZ_TYPE_INVERT_PRESS_ALT
    {false, false, 0, 0, true},                  // QZ_TYPE_GROUP_DRAG
};
static_assert(sizeof kKinds / sizeof kKinds[0] == QZ_TYPE_GROUP_DRAG + 1, "one entry per type");
inline const ButtonKind& kind_of(WORD type) {
    return type < sizeof kKinds / sizeof kKinds[0] ? kKinds[type] : kPlainKind;
}

// records.cpp: everything but ghWndCurrent back to 0.
void reset_state();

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

// How a walk over a set's children ended.
enum class WalkEnd {
    Ended,      // at the 0 that ends the chain
    Stopped,    // the visitor stopped it, on the child it answers for
    Looped,     // at a child met before: the chain loops back
    Unreadable, // at a link that names no ChildRecord that can be locked
};
struct Walked {
    WalkEnd end;
    HGLOBAL at;   // Stopped: the child stopped on; Looped, Unreadable: the link not followed
    HGLOBAL last; // the last child visited, 0 if none
};

// The one walker over the children of a locked ParRecord, in chain order.
// Each child is locked while it is visited, its link is read before it is
// unlocked, and `visit(child)` answering true stops the walk there.
//
// A chain that loops would never end: the walk stops when it meets a child it
// has met before, found by Brent's cycle test (one handle comparison per
// child, no memory).  The child it watches for lies in the loop once the walk
// is in it, so it comes round within one lap: by then every child of the chain
// has been visited, a search has stopped on its first match in chain order,
// and what was met a second time on the way was only visited as before.
template <class Visit> Walked walk_children(const ParRecord& par, Visit&& visit) {
    HGLOBAL mark = 0; // Brent: the child met at the last power of two
    uint32_t lap = 0, power = 1;
    HGLOBAL last = 0;
    for (HGLOBAL h = par.hFirstChild; h != 0;) {
        if (h == mark) return {WalkEnd::Looped, h, last};
        ChildRecord* c = lock_child(h);
        if (!c) return {WalkEnd::Unreadable, h, last};
        const bool stop = visit(*c);
        const HGLOBAL next = c->hNext;
        GlobalUnlock(h);
        if (stop) return {WalkEnd::Stopped, h, h};
        last = h;
        if (++lap == power) {
            mark = h;
            power *= 2;
            lap = 0;
        }
        h = next;
    }
    return {WalkEnd::Ended, 0, last};
}

// The first record of par's chain with that id, or 0.
HGLOBAL find_child(HGLOBAL par, WORD id);

// painting.cpp: the two looks of a locked record, on ghWndCurrent.
void paint_pressed_look(const ChildRecord& child);
void paint_released_look(const ChildRecord& child);

// group_drag.cpp
void start_group_move(int16_t x, int16_t y);
void follow_group_move(int16_t x, int16_t y);
void end_group_move(HWND hwnd);

// Signed 16-bit arithmetic that wraps, as the coordinates do.
inline int16_t wrap16(int value) {
    return static_cast<int16_t>(value);
}

} // namespace krovetal

// Definitions of the exports carry this so that only they leave the library.
#define KROVETAL_EXPORT extern "C" __attribute__((visibility("default")))
