/* KROVETAL: sets of bitmap buttons painted onto a host window.
 *
 * The host allocates a ParRecord per set and a ChildRecord per button, fills
 * and chains them, forwards the mouse messages of the button window to
 * QZBUTTONMANAGEMESSAGE and handles the WM_COMMAND notifications (and the
 * QZM_GROUPMOVEEND of a type-6 drag handle) posted back to that window.
 * Records are movable global memory owned by the host; lock one with
 * GlobalLock to read or write it, and unlock it before the next library call. */
#ifndef KROVETAL_H
#define KROVETAL_H

#include <winsys/kernel.h>
#include <winsys/types.h>

#include <stddef.h>

#define KROVETAL_FILE_NAME "KROVETAL.DLL"

/* Button types (ChildRecord.iType).  Types 3 to 5 show their released bitmap
 * inverted when pressed; the others show hBmDown. */
#define QZ_TYPE_BITMAP_RELEASE 1   /* posts QZN_TYPE1_RELEASED on a release inside */
#define QZ_TYPE_BITMAP_PRESS 2     /* posts QZN_TYPE2_PRESSED on the press */
#define QZ_TYPE_INVERT_PRESS 3     /* posts QZN_TYPE3_PRESSED on the press */
#define QZ_TYPE_INVERT_RELEASE 4   /* posts QZN_TYPE4_RELEASED on a release inside */
#define QZ_TYPE_INVERT_PRESS_ALT 5 /* posts QZN_TYPE5_PRESSED on the press */
#define QZ_TYPE_GROUP_DRAG 6       /* drags the group list while held */

/* Only exactly this iEnable value enables a button. */
#define QZ_ENABLED 1

/* Notification codes: lParam of the WM_COMMAND posted to the button window,
 * whose wParam is the button's iId. */
#define QZN_TYPE2_PRESSED 8998
#define QZN_TYPE3_PRESSED 8997
#define QZN_TYPE5_PRESSED 8995
#define QZN_TYPE1_RELEASED 9999
#define QZN_TYPE4_RELEASED 9996
/* Posted (wParam 0, lParam 0) when a group drag ends. */
#define QZM_GROUPMOVEEND (WM_USER + 299)

/* Entries of the list given to QZBUTTONMULTIPLEWINDOW. */
#define QZ_GROUP_SIZE 100

/* One button set: 8 bytes. */
typedef struct ParRecord {
    WORD wPar1; /* caller data, never read by the library */
    WORD wPar2;
    WORD wPar3;
    HGLOBAL hFirstChild; /* first ChildRecord; 0 = no buttons */
} ParRecord;

/* One button: 54 bytes. */
typedef struct ChildRecord {
    WORD iType;
    WORD iEnable; /* QZ_ENABLED, anything else disables */
    WORD iId;     /* command id, compared for equality only */
    HBITMAP hBmUp;
    HBITMAP hBmDown;
    int16_t iX; /* client coordinates of the button window */
    int16_t iY;
    int16_t iWidth;
    int16_t iHeight;
    HGLOBAL hNext; /* next ChildRecord; 0 ends the chain */
    char szText[32];
    WORD wSpare;
} ChildRecord;

#ifdef __cplusplus
#define KROVETAL_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define KROVETAL_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
KROVETAL_ASSERT(sizeof(ParRecord) == 8, "ParRecord is 8 bytes");
KROVETAL_ASSERT(offsetof(ParRecord, wPar1) == 0, "wPar1");
KROVETAL_ASSERT(offsetof(ParRecord, wPar2) == 2, "wPar2");
KROVETAL_ASSERT(offsetof(ParRecord, wPar3) == 4, "wPar3");
KROVETAL_ASSERT(offsetof(ParRecord, hFirstChild) == 6, "hFirstChild");
KROVETAL_ASSERT(sizeof(ChildRecord) == 54, "ChildRecord is 54 bytes");
KROVETAL_ASSERT(offsetof(ChildRecord, iType) == 0, "iType");
KROVETAL_ASSERT(offsetof(ChildRecord, iEnable) == 2, "iEnable");
KROVETAL_ASSERT(offsetof(ChildRecord, iId) == 4, "iId");
KROVETAL_ASSERT(offsetof(ChildRecord, hBmUp) == 6, "hBmUp");
KROVETAL_ASSERT(offsetof(ChildRecord, hBmDown) == 8, "hBmDown");
KROVETAL_ASSERT(offsetof(ChildRecord, iX) == 10, "iX");
KROVETAL_ASSERT(offsetof(ChildRecord, iY) == 12, "iY");
KROVETAL_ASSERT(offsetof(ChildRecord, iWidth) == 14, "iWidth");
KROVETAL_ASSERT(offsetof(ChildRecord, iHeight) == 16, "iHeight");
KROVETAL_ASSERT(offsetof(ChildRecord, hNext) == 18, "hNext");
KROVETAL_ASSERT(offsetof(ChildRecord, szText) == 20, "szText");
KROVETAL_ASSERT(offsetof(ChildRecord, wSpare) == 52, "wSpare");
#undef KROVETAL_ASSERT

#define KROVETAL_API WINSYS_EXTERN_C __attribute__((visibility("default")))

/* The exports.  Each has a fixed ordinal (KROVETAL_ORD_<name>), a prototype for
 * hosts that link the library and a pointer type (KROVETAL_<name>_PROC) for
 * hosts that find it with GetProcAddress, by name in any case or by ordinal.
 * A bad handle is 0, a freed one, one never issued, one of another kind, or a
 * block too small for the record expected. */

/* Returns 1, whatever it is given. */
#define KROVETAL_ORD_WEP 1
KROVETAL_API int16_t WEP(int16_t parameter);
typedef int16_t (*KROVETAL_WEP_PROC)(int16_t parameter);

/* Resets the tracking, the group list and the anchors; keeps the window last
 * painted on and does not release the capture. */
#define KROVETAL_ORD_QZBUTTONINITVARIABELS 2
KROVETAL_API void QZBUTTONINITVARIABELS(void);
typedef void (*KROVETAL_QZBUTTONINITVARIABELS_PROC)(void);

/* Forward WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP and WM_LBUTTONDBLCLK of the
 * button window; only the low 32 bits of lParam are read.  1 for presses,
 * releases and followed moves, else 0.  A bad par: a press answers 1 and hits
 * nothing; a bad hwnd: nothing is painted or posted. */
#define KROVETAL_ORD_QZBUTTONMANAGEMESSAGE 3
KROVETAL_API int16_t QZBUTTONMANAGEMESSAGE(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           HGLOBAL par);
typedef int16_t (*KROVETAL_QZBUTTONMANAGEMESSAGE_PROC)(HWND hwnd, UINT message, WPARAM wParam,
                                                       LPARAM lParam, HGLOBAL par);

/* A new ParRecord, all 0; 0 when memory or handles run out. */
#define KROVETAL_ORD_QZNEWPAR 4
KROVETAL_API HGLOBAL QZNEWPAR(void);
typedef HGLOBAL (*KROVETAL_QZNEWPAR_PROC)(void);

/* Fills the record: 1, or 0 for a bad handle. */
#define KROVETAL_ORD_QZINITPAR 5
KROVETAL_API int16_t QZINITPAR(HGLOBAL par, WORD wPar1, WORD wPar2, WORD wPar3,
                               HGLOBAL hFirstChild);
typedef int16_t (*KROVETAL_QZINITPAR_PROC)(HGLOBAL par, WORD wPar1, WORD wPar2, WORD wPar3,
                                           HGLOBAL hFirstChild);

/* Frees the record, not its children: 1, or 0 for a handle that is not freed. */
#define KROVETAL_ORD_QZDELETEPAR 6
KROVETAL_API int16_t QZDELETEPAR(HGLOBAL par);
typedef int16_t (*KROVETAL_QZDELETEPAR_PROC)(HGLOBAL par);

/* A new ChildRecord, all 0; 0 when memory or handles run out. */
#define KROVETAL_ORD_QZNEWCHILD 7
KROVETAL_API HGLOBAL QZNEWCHILD(void);
typedef HGLOBAL (*KROVETAL_QZNEWCHILD_PROC)(void);

/* Fills the record (szText[0] and wSpare to 0, the rest of the text kept): 1,
 * or 0 for a bad handle. */
#define KROVETAL_ORD_QZINITCHILD 8
KROVETAL_API int16_t QZINITCHILD(HGLOBAL child, WORD iType, WORD iEnable, WORD iId, HBITMAP hBmUp,
                                 HBITMAP hBmDown, int16_t iX, int16_t iY, int16_t iWidth,
                                 int16_t iHeight, HGLOBAL hNext);
typedef int16_t (*KROVETAL_QZINITCHILD_PROC)(HGLOBAL child, WORD iType, WORD iEnable, WORD iId,
                                             HBITMAP hBmUp, HBITMAP hBmDown, int16_t iX, int16_t iY,
                                             int16_t iWidth, int16_t iHeight, HGLOBAL hNext);

/* Frees the record, left linked wherever it is: 1, or 0 for a handle that is not
 * freed. */
#define KROVETAL_ORD_QZDELETECHILD 9
KROVETAL_API int16_t QZDELETECHILD(HGLOBAL child);
typedef int16_t (*KROVETAL_QZDELETECHILD_PROC)(HGLOBAL child);

/* The first ChildRecord of the chain with that id, or 0 (also for a bad par).
 * Every walk of a chain ends at its 0, at a link it cannot lock as a
 * ChildRecord, or at a record it has met before (a loop). */
#define KROVETAL_ORD_QZFINDCHILD 10
KROVETAL_API HGLOBAL QZFINDCHILD(HGLOBAL par, WORD id);
typedef HGLOBAL (*KROVETAL_QZFINDCHILD_PROC)(HGLOBAL par, WORD id);

/* Appends child to the chain: 1, or 0 for a bad handle, an id the chain
 * already holds, or a chain that loops or links to a bad handle. */
#define KROVETAL_ORD_QZADDCHILD 11
KROVETAL_API int16_t QZADDCHILD(HGLOBAL par, HGLOBAL child);
typedef int16_t (*KROVETAL_QZADDCHILD_PROC)(HGLOBAL par, HGLOBAL child);

/* Makes hwnd the window painted on and paints every enabled button of the set
 * in its released look; nothing for a bad par. */
#define KROVETAL_ORD_QZBROWSEBUTTONS 12
KROVETAL_API void QZBROWSEBUTTONS(HWND hwnd, HGLOBAL par);
typedef void (*KROVETAL_QZBROWSEBUTTONS_PROC)(HWND hwnd, HGLOBAL par);

/* Stores value in iEnable of the first button with that id, repainting
 * nothing; nothing for a bad par or an id not found. */
#define KROVETAL_ORD_QZSETCHILDENABLEDISABLE 13
KROVETAL_API void QZSETCHILDENABLEDISABLE(HGLOBAL par, WORD id, WORD value);
typedef void (*KROVETAL_QZSETCHILDENABLEDISABLE_PROC)(HGLOBAL par, WORD id, WORD value);

/* Takes the group list: the window handles up to and including the first 0,
 * at most QZ_GROUP_SIZE; nothing past that 0 is read.  A null list changes
 * nothing. */
#define KROVETAL_ORD_QZBUTTONMULTIPLEWINDOW 14
KROVETAL_API void QZBUTTONMULTIPLEWINDOW(const HWND* list);
typedef void (*KROVETAL_QZBUTTONMULTIPLEWINDOW_PROC)(const HWND* list);

/* Every export, in ordinal order, for tables built by X(name). */
#define KROVETAL_EXPORTS(X)                                                                        \
    X(WEP)                                                                                         \
    X(QZBUTTONINITVARIABELS)                                                                       \
    X(QZBUTTONMANAGEMESSAGE)                                                                       \
    X(QZNEWPAR)                                                                                    \
    X(QZINITPAR)                                                                                   \
    X(QZDELETEPAR)                                                                                 \
    X(QZNEWCHILD)                                                                                  \
    X(QZINITCHILD)                                                                                 \
    X(QZDELETECHILD)                                                                               \
    X(QZFINDCHILD)                                                                                 \
    X(QZADDCHILD)                                                                                  \
    X(QZBROWSEBUTTONS)                                                                             \
    X(QZSETCHILDENABLEDISABLE)                                                                     \
    X(QZBUTTONMULTIPLEWINDOW)

/* The exports of a loaded library, each under its own name and type. */
#define KROVETAL_SLOT_(name) KROVETAL_##name##_PROC name;
typedef struct KrovetalImports {
    KROVETAL_EXPORTS(KROVETAL_SLOT_)
} KrovetalImports;
#undef KROVETAL_SLOT_

/* Finds every export of the loaded module by name.  Returns NULL when all were
 * found, else the name of the first missing one (whose slot is null). */
static inline const char* KrovetalImport(HMODULE module, KrovetalImports* imports) {
#define KROVETAL_FIND_(name)                                                                       \
    imports->name = (KROVETAL_##name##_PROC)(void (*)(void))GetProcAddress(module, #name);         \
    if (!imports->name) return #name;
    KROVETAL_EXPORTS(KROVETAL_FIND_)
#undef KROVETAL_FIND_
    return NULL;
}

#endif
