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

#include <winsys/types.h>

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

#define KROVETAL_API WS_EXTERN_C __attribute__((visibility("default")))

/* Ordinal 1. Returns 1. */
KROVETAL_API int16_t WEP(int16_t parameter);
/* Ordinal 2. Resets the tracking, the group list and the anchors; keeps the
 * window last painted on and does not release the capture. */
KROVETAL_API void QZBUTTONINITVARIABELS(void);
/* Ordinal 3. Forward WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP and
 * WM_LBUTTONDBLCLK of the button window; only the low 32 bits of lParam are
 * read.  1 for presses, releases and followed moves, else 0. */
KROVETAL_API int16_t QZBUTTONMANAGEMESSAGE(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           HGLOBAL par);
/* Ordinals 4 to 6. */
KROVETAL_API HGLOBAL QZNEWPAR(void);
KROVETAL_API int16_t QZINITPAR(HGLOBAL par, WORD wPar1, WORD wPar2, WORD wPar3,
                               HGLOBAL hFirstChild);
KROVETAL_API int16_t QZDELETEPAR(HGLOBAL par);
/* Ordinals 7 to 9. */
KROVETAL_API HGLOBAL QZNEWCHILD(void);
KROVETAL_API int16_t QZINITCHILD(HGLOBAL child, WORD iType, WORD iEnable, WORD iId, HBITMAP hBmUp,
                                 HBITMAP hBmDown, int16_t iX, int16_t iY, int16_t iWidth,
                                 int16_t iHeight, HGLOBAL hNext);
KROVETAL_API int16_t QZDELETECHILD(HGLOBAL child);
/* Ordinal 10. The first ChildRecord of the chain with that id, or 0. */
KROVETAL_API HGLOBAL QZFINDCHILD(HGLOBAL par, WORD id);
/* Ordinal 11. Appends child unless the chain already holds its id. */
KROVETAL_API int16_t QZADDCHILD(HGLOBAL par, HGLOBAL child);
/* Ordinal 12. Paints every enabled button of the set in its released look. */
KROVETAL_API void QZBROWSEBUTTONS(HWND hwnd, HGLOBAL par);
/* Ordinal 13. Stores value in iEnable of the first button with that id. */
KROVETAL_API void QZSETCHILDENABLEDISABLE(HGLOBAL par, WORD id, WORD value);
/* Ordinal 14. Copies QZ_GROUP_SIZE window handles from list; 0 ends the group. */
KROVETAL_API void QZBUTTONMULTIPLEWINDOW(const HWND* list);

#endif
