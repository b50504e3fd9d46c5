/* Types, records and constants shared by every winsys header.
 *
 * Widths follow the 16-bit system the libraries were written for: handles are
 * 16-bit values (0 = none), coordinates are signed 16-bit, a hook handle is
 * 32-bit.  LPARAM and LRESULT are pointer-sized because a hook receives the
 * address of its MOUSEHOOKSTRUCT in lParam; every 32-bit value sits in their
 * low 32 bits. */
#ifndef WINSYS_TYPES_H
#define WINSYS_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define WINSYS_EXTERN_C extern "C"
#define WINSYS_BEGIN_DECLS extern "C" {
#define WINSYS_END_DECLS }
#else
#define WINSYS_EXTERN_C
#define WINSYS_BEGIN_DECLS
#define WINSYS_END_DECLS
#endif

#define WINSYS_API WINSYS_EXTERN_C __attribute__((visibility("default")))

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t UINT;
typedef int BOOL;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;

typedef uint16_t HANDLE;
typedef uint16_t HWND;
typedef uint16_t HGLOBAL;
typedef uint16_t HBITMAP;
typedef uint16_t HBRUSH;
typedef uint16_t HDC;
typedef uint16_t HGDIOBJ;
typedef uint16_t HMODULE;
typedef uint16_t HINSTANCE;
typedef uint16_t HMENU;
typedef uint16_t HICON;
typedef uint16_t HCURSOR;
typedef uint16_t HPEN;
typedef uint16_t HFONT;
typedef uint16_t HRGN;
typedef uint16_t HPALETTE;
typedef uint32_t HHOOK;

typedef uint16_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef DWORD COLORREF;

/* <windows.h> asks for the old unprototyped FARPROC in C, which old code calls
 * with arguments; the same type to the linker. */
#if defined(WINSYS_WIN16_FARPROC) && !defined(__cplusplus)
typedef intptr_t (*FARPROC)();
#else
typedef intptr_t (*FARPROC)(void);
#endif
typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
typedef LRESULT (*HOOKPROC)(int16_t nCode, WPARAM wParam, LPARAM lParam);
typedef void (*TIMERPROC)(HWND hwnd, UINT message, UINT id, DWORD time);
typedef BOOL (*DLGPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

/* The class's procedure.  C++ under <windows.h> takes a procedure of any of the
 * old signatures (they return long or LONG and take UINT, WORD or int for
 * wParam), as C did; it is a WNDPROC of the same layout. */
#if defined(WINSYS_WIN16_FARPROC) && defined(__cplusplus)
struct WinsysClassProc {
    WNDPROC proc;
    WinsysClassProc() = default;
    WinsysClassProc(decltype(nullptr)) : proc(nullptr) {}
    WinsysClassProc(int null_pointer) : proc(nullptr) { (void)null_pointer; }
    template <class R, class... A>
    WinsysClassProc(R (*f)(A...)) : proc(reinterpret_cast<WNDPROC>(f)) {}
    operator WNDPROC() const { return proc; }
};
#else
typedef WNDPROC WinsysClassProc;
#endif

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef struct POINT {
    int16_t x;
    int16_t y;
} POINT;

typedef struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
} RECT;

typedef struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

typedef struct MOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd;
    UINT wHitTestCode;
    DWORD dwExtraInfo;
} MOUSEHOOKSTRUCT;

typedef struct WNDCLASS {
    UINT style;
    WinsysClassProc lpfnWndProc;
    int16_t cbClsExtra;
    int16_t cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS;

typedef struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
} CREATESTRUCT;

typedef struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
} PAINTSTRUCT;

typedef struct BITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)(DWORD)MAKELONG(lo, hi))
#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define GET_X_LPARAM(lp) ((int16_t)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int16_t)HIWORD(lp))
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))

/* COLORREF is 0x00BBGGRR; bitmap and screen pixels are 0x00RRGGBB. */
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c)&0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

/* Messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_COMMAND 0x0111
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_USER 0x0400

/* Key flags in the wParam of client mouse messages. */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

/* Virtual keys. */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B

/* Hit-test codes: the wParam of non-client mouse messages. */
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTREDUCE HTMINBUTTON
#define HTMAXBUTTON 9
#define HTZOOM HTMAXBUTTON
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

/* Window styles. */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_MINIMIZE 0x20000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

/* Class styles. */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

#define GWL_STYLE (-16)
#define CW_USEDEFAULT ((int16_t)0x8000)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* SetWindowPos: what to leave as it is; HWND_TOP puts the window above its siblings. */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define HWND_TOP ((HWND)0)

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

/* Hooks. */
#define WH_MOUSE 7
#define HC_ACTION 0
#define HC_NOREMOVE 3

/* Global memory. */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FF
#define GMEM_INVALID_HANDLE 0x8000

/* Raster operations. */
#define SRCCOPY 0x00CC0020L
#define DSTINVERT 0x00550009L
#define BLACKNESS 0x00000042L
#define WHITENESS 0x00FF0062L

/* Stock objects and background modes. */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define TRANSPARENT 1
#define OPAQUE 2

/* Deprecated aliases: the names these had before, for code written against
 * them.  New code uses the names above; these go with the next major version. */
#define WsClassProc WinsysClassProc
/* End of the deprecated aliases. */

#endif
