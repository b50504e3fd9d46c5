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

#include <winsys/kernel.h>
#include <winsys/types.h>

#include <stddef.h>

#define HOLMVERA_FILE_NAME "HOLMVERA.DLL"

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

#define HOLMVERA_API WINSYS_EXTERN_C __attribute__((visibility("default")))

/* The exports, upper case in the export table over the mixed-case names a
 * legacy host calls them by.  Each has a fixed ordinal (HOLMVERA_ORD_<NAME>),
 * a prototype for hosts that link the library (but WEP, which is for the
 * window system only) and a pointer type (HOLMVERA_<NAME>_PROC) for hosts that
 * find it with GetProcAddress. */

/* Returns 1, whatever it is given. */
#define HOLMVERA_ORD_WEP 1
typedef int16_t (*HOLMVERA_WEP_PROC)(int16_t nParameter);

/* The mouse hook.  0 for every message it measures or picks from; a negative
 * code, or a null lParam (no message to read), goes to CallNextHookEx
 * unmeasured, whose answer it returns. */
#define HOLMVERA_ORD_MOUSEHOOK 2
HOLMVERA_API LRESULT MOUSEHOOK(int16_t nCode, WPARAM wParam, LPARAM lParam);
typedef LRESULT (*HOLMVERA_MOUSEHOOK_PROC)(int16_t nCode, WPARAM wParam, LPARAM lParam);

/* Makes hWnd (unchecked) the control window, turns both modes off and installs
 * the hook with a reference on the library.  Nothing is returned: a self-load
 * that fails, or no memory left to record the installation, installs no hook
 * and takes no reference. */
#define HOLMVERA_ORD_INSTALLMOUSEHOOK 3
HOLMVERA_API void INSTALLMOUSEHOOK(HWND hWnd);
typedef void (*HOLMVERA_INSTALLMOUSEHOOK_PROC)(HWND hWnd);

/* Undoes the newest installation not yet undone: its hook and its reference.
 * Without one, it does nothing. */
#define HOLMVERA_ORD_UNINSTALLMOUSEHOOK 4
HOLMVERA_API void UNINSTALLMOUSEHOOK(void);
typedef void (*HOLMVERA_UNINSTALLMOUSEHOOK_PROC)(void);

/* Sets the right-click mode and the measuring mode; a value out of range turns
 * that service off.  lDistance is ignored. */
#define HOLMVERA_ORD_SETHOOKVARIABLES 5
HOLMVERA_API void SETHOOKVARIABLES(int16_t iCRight, int16_t iCMeasure, LONG lDistance);
typedef void (*HOLMVERA_SETHOOKVARIABLES_PROC)(int16_t iCRight, int16_t iCMeasure, LONG lDistance);

/* 0 arms picking; any other value suppresses it. */
#define HOLMVERA_ORD_SETCHOOSE 6
HOLMVERA_API void SETCHOOSE(int16_t b);
typedef void (*HOLMVERA_SETCHOOSE_PROC)(int16_t b);

/* The top-level window of hWnd: its first pop-up or parentless ancestor, hWnd
 * itself included.  The desktop and a handle that names no window give
 * themselves back. */
#define HOLMVERA_ORD_FETCHTOPPARENT 7
HOLMVERA_API HWND FETCHTOPPARENT(HWND hWnd);
typedef HWND (*HOLMVERA_FETCHTOPPARENT_PROC)(HWND hWnd);

/* Every export, in ordinal order, for tables built by X(NAME, LegacyName). */
#define HOLMVERA_EXPORTS(X)                                                                        \
    X(WEP, WEP)                                                                                    \
    X(MOUSEHOOK, MouseHook)                                                                        \
    X(INSTALLMOUSEHOOK, InstallMouseHook)                                                          \
    X(UNINSTALLMOUSEHOOK, UninstallMouseHook)                                                      \
    X(SETHOOKVARIABLES, SetHookVariables)                                                          \
    X(SETCHOOSE, SetChoose)                                                                        \
    X(FETCHTOPPARENT, FetchTopParent)

/* The exports of a loaded library, each under its legacy name and its type. */
#define HOLMVERA_SLOT_(NAME, Name) HOLMVERA_##NAME##_PROC Name;
typedef struct HolmveraImports {
    HOLMVERA_EXPORTS(HOLMVERA_SLOT_)
} HolmveraImports;
#undef HOLMVERA_SLOT_

/* Finds every export of the loaded module by its legacy name, as a legacy host
 * does.  Returns NULL when all were found, else the name of the first missing
 * one (whose slot is null). */
static inline const char* HolmveraImport(HMODULE module, HolmveraImports* imports) {
#define HOLMVERA_FIND_(NAME, Name)                                                                 \
    imports->Name = (HOLMVERA_##NAME##_PROC)(void (*)(void))GetProcAddress(module, #Name);         \
    if (!imports->Name) return #Name;
    HOLMVERA_EXPORTS(HOLMVERA_FIND_)
#undef HOLMVERA_FIND_
    return NULL;
}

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
