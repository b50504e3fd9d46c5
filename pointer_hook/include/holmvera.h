/* HOLMVERA: one system-wide mouse hook that reports pointer steps and picks
 * windows with the right mouse button.
 *
 * A host calls InstallMouseHook with its control window, then SetHookVariables
 * with the right-click mode and the measuring mode, re-arms picking with
 * SetChoose(0) after each pick report, and calls UninstallMouseHook once for
 * each InstallMouseHook.  The library is linked (-lholmvera) or loaded with
 * LoadLibrary("HOLMVERA.DLL"); GetProcAddress finds each export by its
 * upper-case name, in any case, or by its ordinal. */
#ifndef HOLMVERA_H
#define HOLMVERA_H

#include <winsys/types.h>

/* Step report, sent: lParam is the length of the last measured step (>= 1). */
#define WM_HOLMVERA_STEP (WM_USER + 3)
/* Pick report, posted: wParam is the top-level window of the window clicked. */
#define WM_HOLMVERA_PICK (WM_USER + 1)

/* Right-click modes: which modifiers a right-button release must have to pick. */
#define HOLMVERA_PICK_OFF 0
#define HOLMVERA_PICK_PLAIN 1 /* none of Shift, Ctrl, Alt */
#define HOLMVERA_PICK_SHIFT 2 /* Shift only */
#define HOLMVERA_PICK_CTRL 3  /* Ctrl only */
#define HOLMVERA_PICK_ALT 4   /* Alt only */
/* Measuring modes: exactly 1 is on. */
#define HOLMVERA_MEASURE_OFF 0
#define HOLMVERA_MEASURE_ON 1

/* Export ordinals. */
#define HOLMVERA_ORD_WEP 1
#define HOLMVERA_ORD_MOUSEHOOK 2
#define HOLMVERA_ORD_INSTALLMOUSEHOOK 3
#define HOLMVERA_ORD_UNINSTALLMOUSEHOOK 4
#define HOLMVERA_ORD_SETHOOKVARIABLES 5
#define HOLMVERA_ORD_SETCHOOSE 6
#define HOLMVERA_ORD_FETCHTOPPARENT 7

#define HOLMVERA_API WS_EXTERN_C __attribute__((visibility("default")))

/* The exports, as the export table names them (WEP, ordinal 1, is for the
 * window system only). */
HOLMVERA_API LRESULT MOUSEHOOK(int16_t nCode, WPARAM wParam, LPARAM lParam);
HOLMVERA_API void INSTALLMOUSEHOOK(HWND hWnd);
HOLMVERA_API void UNINSTALLMOUSEHOOK(void);
HOLMVERA_API void SETHOOKVARIABLES(int16_t iCRight, int16_t iCMeasure, LONG lDistance);
HOLMVERA_API void SETCHOOSE(int16_t b);
HOLMVERA_API HWND FETCHTOPPARENT(HWND hWnd);

/* Pointer types for hosts that find the exports with GetProcAddress. */
typedef LRESULT (*HOLMVERA_MOUSEHOOK_PROC)(int16_t nCode, WPARAM wParam, LPARAM lParam);
typedef void (*HOLMVERA_INSTALLMOUSEHOOK_PROC)(HWND hWnd);
typedef void (*HOLMVERA_UNINSTALLMOUSEHOOK_PROC)(void);
typedef void (*HOLMVERA_SETHOOKVARIABLES_PROC)(int16_t iCRight, int16_t iCMeasure, LONG lDistance);
typedef void (*HOLMVERA_SETCHOOSE_PROC)(int16_t b);
typedef HWND (*HOLMVERA_FETCHTOPPARENT_PROC)(HWND hWnd);

/* The operations under the names a legacy host calls them by. */
static inline LRESULT MouseHook(int16_t nCode, WPARAM wParam, LPARAM lParam) {
    return MOUSEHOOK(nCode, wParam, lParam);
}
static inline void InstallMouseHook(HWND hWnd) {
    INSTALLMOUSEHOOK(hWnd);
}
static inline void UninstallMouseHook(void) {
    UNINSTALLMOUSEHOOK();
}
static inline void SetHookVariables(int16_t iCRight, int16_t iCMeasure, LONG lDistance) {
    SETHOOKVARIABLES(iCRight, iCMeasure, lDistance);
}
static inline void SetChoose(int16_t b) {
    SETCHOOSE(b);
}
static inline HWND FetchTopParent(HWND hWnd) {
    return FETCHTOPPARENT(hWnd);
}

#endif
