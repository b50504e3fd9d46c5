/* <windows.h> for programs written for the old 16-bit system: the old
 * calling-convention words, type names and NULL over winsys's own calls.  It
 * adds names, never behaviour: every call is declared in <winsys/winsys.h>.
 * Package winsys-win16; docs/win16.md tells what differs. */
#ifndef WINSYS_WIN16_WINDOWS_H
#define WINSYS_WIN16_WINDOWS_H

/* The old unprototyped FARPROC in C, and a class procedure field that takes
 * any old procedure in C++ (see winsys/types.h). */
#define WINSYS_WIN16_FARPROC 1

/* Included first so that NULL below stays 0 after them. */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <winsys/winsys.h>

/* Old C assigns procedures of the old signatures and passes NULL for handles:
 * warnings, not the errors newer compilers make them, in the program that
 * includes this header (and not through its build's flags, so that any build
 * of it gets them). */
#if !defined(__cplusplus) && defined(__clang__)
#pragma clang diagnostic warning "-Wincompatible-pointer-types"
#pragma clang diagnostic warning "-Wincompatible-function-pointer-types"
#pragma clang diagnostic warning "-Wint-conversion"
#elif !defined(__cplusplus)
#pragma GCC diagnostic warning "-Wincompatible-pointer-types"
#pragma GCC diagnostic warning "-Wint-conversion"
#endif

/* Old code passes NULL for handles, which are integers here. */
#undef NULL
#define NULL 0

/* Calling conventions and pointer sizes of the segmented machine: nothing here. */
#define FAR
#define NEAR
#define PASCAL
#define CDECL
#define CALLBACK
#define WINAPI
#define EXPORT
#define _export
#define __export
#define _far
#define __far
#define _near
#define __near
#define _pascal
#define __pascal
#define _cdecl
#define _huge
#define __huge
#define huge
#ifndef __cplusplus
/* C++ code uses these as names. */
#define far
#define near
#define pascal
#define cdecl
#endif

#ifndef VOID
#define VOID void
#endif
typedef char CHAR;
typedef short SHORT;
typedef unsigned char UCHAR;
typedef unsigned short USHORT;
typedef uint32_t ULONG; /* 32 bits, as LONG */

typedef char* PSTR;
typedef char* NPSTR;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef int* PINT;
typedef int* LPINT;
typedef WORD* PWORD;
typedef WORD* LPWORD;
typedef LONG* PLONG;
typedef LONG* LPLONG;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
typedef HANDLE LOCALHANDLE;
typedef HANDLE GLOBALHANDLE;
typedef HANDLE HTASK;
typedef HANDLE HRSRC;
typedef HANDLE HMETAFILE;
typedef HANDLE HLOCAL;
typedef HANDLE HDWP;
typedef FARPROC PROC;

typedef RECT* PRECT;
typedef RECT* NPRECT;
typedef RECT* LPRECT;
typedef POINT* PPOINT;
typedef POINT* NPPOINT;
typedef POINT* LPPOINT;
typedef MSG* PMSG;
typedef MSG* NPMSG;
typedef MSG* LPMSG;
typedef WNDCLASS* PWNDCLASS;
typedef WNDCLASS* NPWNDCLASS;
typedef WNDCLASS* LPWNDCLASS;
typedef CREATESTRUCT* LPCREATESTRUCT;
typedef PAINTSTRUCT* PPAINTSTRUCT;
typedef PAINTSTRUCT* NPPAINTSTRUCT;
typedef PAINTSTRUCT* LPPAINTSTRUCT;
typedef BITMAP* PBITMAP;
typedef BITMAP* NPBITMAP;
typedef BITMAP* LPBITMAP;
typedef LOGFONT* PLOGFONT;
typedef LOGFONT* NPLOGFONT;
typedef LOGFONT* LPLOGFONT;
typedef LOGPEN* PLOGPEN;
typedef LOGPEN* NPLOGPEN;
typedef LOGPEN* LPLOGPEN;
typedef LOGBRUSH* PLOGBRUSH;
typedef LOGBRUSH* NPLOGBRUSH;
typedef LOGBRUSH* LPLOGBRUSH;
typedef MOUSEHOOKSTRUCT* LPMOUSEHOOKSTRUCT;
typedef MINMAXINFO* LPMINMAXINFO;

#define MAKEPOINT(l) (*((POINT*)&(l)))
#define MAKELP(sel, off) ((void*)MAKELONG((off), (sel)))
#define LOBYTE(w) ((BYTE)(w))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#if !defined(__cplusplus) && !defined(NOMINMAX)
#ifndef max
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#endif

/* The program's entry, called by the package's main; of C linkage so that a
 * C++ host's WinMain is found too. */
WINSYS_BEGIN_DECLS
int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
WINSYS_END_DECLS

#endif
