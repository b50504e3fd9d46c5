/* The rest of what a classic host calls in its first chapters, with the old
 * semantics and argument orders: windows and scroll bars, keys and the caret,
 * timers, cursors and icons, the beep and the message box, lines and shapes,
 * mapping modes, bitmaps, fonts, the screen as a device, and what such a host
 * rarely needs (menus, dialogs, resources, the clipboard, profiles, printing,
 * atoms, sound).
 *
 * A call marked "not provided yet" answers what the old system answered when
 * that call failed, and its first call in the process prints one line naming
 * it on standard error.  docs/win16.md has the table. */
#ifndef WINSYS_CLASSIC_H
#define WINSYS_CLASSIC_H

#include <winsys/types.h>

/* Messages. */
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_GETTEXTLENGTH 0x000E
#define WM_QUERYENDSESSION 0x0011
#define WM_QUERYOPEN 0x0013
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCALCSIZE 0x0083
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_KEYFIRST 0x0100
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MOUSEFIRST 0x0200
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209

#define MK_MBUTTON 0x0010

/* Window styles and class styles beyond those of types.h. */
#define WS_ICONIC WS_MINIMIZE
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_SIZEBOX WS_THICKFRAME
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define CS_KEYCVTWINDOW 0x0004
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

#define SW_NORMAL 1
#define SW_MAXIMIZE 3

/* WM_SIZE's wParam. */
#define SIZENORMAL 0
#define SIZEICONIC 1
#define SIZEFULLSCREEN 2
#define SIZEZOOMSHOW 3
#define SIZEZOOMHIDE 4

/* WM_SYSCOMMAND's wParam, compared after masking with 0xFFF0. */
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_ICON SC_MINIMIZE
#define SC_MAXIMIZE 0xF030
#define SC_ZOOM SC_MAXIMIZE
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

/* Activation: WM_ACTIVATE's wParam and WM_MOUSEACTIVATE's answers. */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3

/* Window and class words and longs. */
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_EXSTYLE (-20)
#define GCL_MENUNAME (-8)
#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_HMODULE (-16)
#define GCW_CBWNDEXTRA (-18)
#define GCW_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCW_STYLE (-26)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

/* Scroll bars. */
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

/* Virtual keys beyond those of types.h. */
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

/* Cursors and icons of the system. */
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

/* The message box and its answers. */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_NOFOCUS 0x8000
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

/* Pens, brushes, stock objects, drawing modes. */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#ifndef OEM_FIXED_FONT
#define OEM_FIXED_FONT 10
#endif
#ifndef ANSI_FIXED_FONT
#define ANSI_FIXED_FONT 11
#endif
#ifndef ANSI_VAR_FONT
#define ANSI_VAR_FONT 12
#endif
#ifndef SYSTEM_FONT
#define SYSTEM_FONT 13
#endif
#ifndef DEVICE_DEFAULT_FONT
#define DEVICE_DEFAULT_FONT 14
#endif
#define DEFAULT_PALETTE 15
#ifndef SYSTEM_FIXED_FONT
#define SYSTEM_FIXED_FONT 16
#endif

#define ALTERNATE 1
#define WINDING 2

#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

/* Raster operations beyond those of types.h. */
#define SRCPAINT 0x00EE0086L
#define SRCAND 0x008800C6L
#define SRCINVERT 0x00660046L
#define SRCERASE 0x00440328L
#define NOTSRCCOPY 0x00330008L
#define NOTSRCERASE 0x001100A6L
#define MERGECOPY 0x00C000CAL
#define MERGEPAINT 0x00BB0226L
#define PATCOPY 0x00F00021L
#define PATPAINT 0x00FB0A09L
#define PATINVERT 0x005A0049L

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3

/* Mapping modes. */
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

/* Fonts. */
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

/* Device capabilities. */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

/* System colours. */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18

/* Menus, the clipboard, local memory. */
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_SEPARATOR 0x0800
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define GMEM_NODISCARD 0x0020
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

typedef uint16_t ATOM;
typedef uint16_t HACCEL;
typedef BOOL (*WNDENUMPROC)(HWND hwnd, LPARAM lParam);

/* WM_GETMINMAXINFO's record. */
typedef struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO;

typedef struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN;

typedef struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;
} LOGBRUSH;

typedef struct LOGFONT {
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
} LOGFONT;

/* ---- Provided ---- */

/* Calls the procedure, as a subclassing host does with the one it replaced. */
WINSYS_API LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT message, WPARAM wParam,
                                  LPARAM lParam);
/* The host's top-level windows, topmost first, until the procedure answers FALSE. */
WINSYS_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
WINSYS_API BOOL IsWindowEnabled(HWND hwnd);     /* FALSE when no window or WS_DISABLED */
WINSYS_API DWORD GetCurrentTime(void);          /* GetTickCount */
WINSYS_API DWORD GetVersion(void);              /* 3.10: 0x0A03 in the low word */
WINSYS_API void OutputDebugString(LPCSTR text); /* on standard error */

WINSYS_API void SetRect(RECT* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
WINSYS_API void SetRectEmpty(RECT* rect);
WINSYS_API void CopyRect(RECT* dest, const RECT* source);
WINSYS_API void InflateRect(RECT* rect, int16_t dx, int16_t dy);
WINSYS_API void OffsetRect(RECT* rect, int16_t dx, int16_t dy);
WINSYS_API BOOL IsRectEmpty(const RECT* rect);
WINSYS_API BOOL EqualRect(const RECT* a, const RECT* b);
WINSYS_API BOOL PtInRect(const RECT* rect, POINT point); /* right and bottom edges outside */
WINSYS_API BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b); /* FALSE and empty: none */
WINSYS_API BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);

/* Local memory is the global heap here: a local handle is a global one. */
WINSYS_API HANDLE LocalAlloc(UINT flags, UINT bytes);
WINSYS_API LPSTR LocalLock(HANDLE mem);
WINSYS_API BOOL LocalUnlock(HANDLE mem);
WINSYS_API HANDLE LocalFree(HANDLE mem);
WINSYS_API UINT LocalSize(HANDLE mem);

/* The screen's figures for any context: 32 bits a pixel, one plane, 96 dpi. */
WINSYS_API int16_t GetDeviceCaps(HDC dc, int16_t index);
/* For a memory context, a bitmap of its selected one's format (monochrome for
 * a fresh context); for others, of the screen's.  0 for context 0. */
WINSYS_API HBITMAP CreateCompatibleBitmap(HDC dc, int16_t width, int16_t height);
WINSYS_API HBITMAP CreateBitmapIndirect(const BITMAP* bitmap); /* as CreateBitmap */
/* PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS with the selected brush, in
 * logical coordinates. */
WINSYS_API BOOL PatBlt(HDC dc, int16_t x, int16_t y, int16_t width, int16_t height, DWORD rop);
/* Scales source onto destination with any raster operation: destination pixel i
 * of D takes the source pixel under the centre of its span, floor((2i+1)S/2D);
 * shrinking in BLACKONWHITE (the default) ANDs the span's pixels, WHITEONBLACK
 * ORs them.  Opposite signs of the extents mirror; a zero extent fails. */
WINSYS_API BOOL StretchBlt(HDC dest, int16_t x, int16_t y, int16_t width, int16_t height,
                           HDC source, int16_t src_x, int16_t src_y, int16_t src_width,
                           int16_t src_height, DWORD rop);
WINSYS_API int16_t SetStretchBltMode(HDC dc, int16_t mode); /* the previous mode, 0 for a bad one */
WINSYS_API int16_t GetStretchBltMode(HDC dc);
/* A font of the nearest stock face (docs/win16.md tells how it is chosen). */
WINSYS_API HFONT CreateFont(int16_t height, int16_t width, int16_t escapement, int16_t orientation,
                            int16_t weight, BYTE italic, BYTE underline, BYTE strike_out,
                            BYTE char_set, BYTE out_precision, BYTE clip_precision, BYTE quality,
                            BYTE pitch_and_family, LPCSTR face_name);
WINSYS_API HFONT CreateFontIndirect(const LOGFONT* font);
/* "DISPLAY" only: a context on the whole screen, given back with DeleteDC. */
WINSYS_API HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);
WINSYS_API BOOL InvertRect(HDC dc, const RECT* rect);
WINSYS_API int16_t FrameRect(HDC dc, const RECT* rect, HBRUSH brush);

/* Lines and shapes, in logical coordinates through the context's mapping.  A
 * line leaves its end point out; a shape fills the box from (left, top) up to
 * but not including (right, bottom).  Arcs run counterclockwise on the screen
 * from the start point's direction to the end point's. */
WINSYS_API DWORD MoveTo(HDC dc, int16_t x, int16_t y); /* the previous position, x low, y high */
WINSYS_API DWORD GetCurrentPosition(HDC dc);
WINSYS_API BOOL LineTo(HDC dc, int16_t x, int16_t y);
WINSYS_API BOOL Polyline(HDC dc, const POINT* points, int16_t count); /* the position stays */
WINSYS_API BOOL Rectangle(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
WINSYS_API BOOL Ellipse(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom);
WINSYS_API BOOL RoundRect(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom,
                          int16_t corner_width, int16_t corner_height);
WINSYS_API BOOL Polygon(HDC dc, const POINT* points, int16_t count); /* closes itself */
WINSYS_API BOOL PolyPolygon(HDC dc, const POINT* points, const int* counts, int16_t polygons);
WINSYS_API int16_t SetPolyFillMode(HDC dc, int16_t mode); /* ALTERNATE or WINDING; the previous */
WINSYS_API int16_t GetPolyFillMode(HDC dc);
WINSYS_API BOOL Arc(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int16_t x_start, int16_t y_start, int16_t x_end, int16_t y_end);
WINSYS_API BOOL Pie(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom,
                    int16_t x_start, int16_t y_start, int16_t x_end, int16_t y_end);
WINSYS_API BOOL Chord(HDC dc, int16_t left, int16_t top, int16_t right, int16_t bottom,
                      int16_t x_start, int16_t y_start, int16_t x_end, int16_t y_end);
WINSYS_API HPEN CreatePen(int16_t style, int16_t width, COLORREF color);
WINSYS_API HPEN CreatePenIndirect(const LOGPEN* pen);
WINSYS_API HBRUSH CreateHatchBrush(int16_t hatch, COLORREF color);
WINSYS_API HBRUSH
CreateBrushIndirect(const LOGBRUSH* brush); /* BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN */
/* The top-left 8 x 8 pixels of the bitmap, copied; 0 for a smaller one. */
WINSYS_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
/* The context's brush origin (answers the old one, x low): a brush takes it at
 * its next selection after UnrealizeObject. */
WINSYS_API DWORD SetBrushOrg(HDC dc, int16_t x, int16_t y);
WINSYS_API DWORD GetBrushOrg(HDC dc);
WINSYS_API BOOL UnrealizeObject(HGDIOBJ object);
/* The binary raster operation of pens and brushes in lines and shapes, R2_*. */
WINSYS_API int16_t SetROP2(HDC dc, int16_t mode);
WINSYS_API int16_t GetROP2(HDC dc);
/* Pushes the context's objects, colours, modes, position and mapping; RestoreDC
 * takes back saved state n (1 the oldest), or the last but -n for a negative n. */
WINSYS_API int16_t SaveDC(HDC dc); /* the state's number, 0 on failure */
WINSYS_API BOOL RestoreDC(HDC dc, int16_t saved);

/* Mapping modes.  The Set and Offset calls answer the previous origin or extent,
 * x low, y high; 0 when the context is bad or the mode fixes the extents. */
WINSYS_API int16_t SetMapMode(HDC dc, int16_t mode);
WINSYS_API int16_t GetMapMode(HDC dc);
WINSYS_API DWORD SetWindowOrg(HDC dc, int16_t x, int16_t y);
WINSYS_API DWORD SetWindowExt(HDC dc, int16_t x, int16_t y);
WINSYS_API DWORD SetViewportOrg(HDC dc, int16_t x, int16_t y);
WINSYS_API DWORD SetViewportExt(HDC dc, int16_t x, int16_t y);
WINSYS_API DWORD OffsetWindowOrg(HDC dc, int16_t dx, int16_t dy);
WINSYS_API DWORD OffsetViewportOrg(HDC dc, int16_t dx, int16_t dy);
WINSYS_API DWORD GetWindowOrg(HDC dc);
WINSYS_API DWORD GetWindowExt(HDC dc);
WINSYS_API DWORD GetViewportOrg(HDC dc);
WINSYS_API DWORD GetViewportExt(HDC dc);
WINSYS_API BOOL DPtoLP(HDC dc, POINT* points, int16_t count);
WINSYS_API BOOL LPtoDP(HDC dc, POINT* points, int16_t count);

/* Window and class words: negative indices name fields (GWW_*, GWL_*, GCW_*,
 * GCL_*), others the extra bytes; an offset past them answers 0 and changes
 * nothing.  The Set calls answer the previous value. */
WINSYS_API WORD GetWindowWord(HWND hwnd, int16_t index);
WINSYS_API WORD SetWindowWord(HWND hwnd, int16_t index, WORD value);
WINSYS_API LONG SetWindowLong(HWND hwnd, int16_t index, LONG value);
WINSYS_API WORD GetClassWord(HWND hwnd, int16_t index);
WINSYS_API WORD SetClassWord(HWND hwnd, int16_t index, WORD value);
WINSYS_API LONG GetClassLong(HWND hwnd, int16_t index);
WINSYS_API LONG SetClassLong(HWND hwnd, int16_t index, LONG value);
WINSYS_API HWND GetDlgItem(HWND dialog, int16_t id); /* the child of that ID */
WINSYS_API int16_t GetDlgCtrlID(HWND hwnd);          /* a child's ID; 0 for a top-level window */
/* Answers whether it was disabled; WM_ENABLE when that changes. */
WINSYS_API BOOL EnableWindow(HWND hwnd, BOOL enable);
WINSYS_API HWND SetActiveWindow(HWND hwnd); /* the previous active window */
WINSYS_API HWND GetActiveWindow(void);
WINSYS_API BOOL IsIconic(HWND hwnd);
WINSYS_API BOOL IsZoomed(HWND hwnd);
/* Scroll bars of WS_VSCROLL and WS_HSCROLL windows (SB_VERT, SB_HORZ).  The
 * ranges' pointers are to int, as the old int FAR*. */
WINSYS_API int16_t SetScrollPos(HWND hwnd, int16_t bar, int16_t pos, BOOL redraw);
WINSYS_API int16_t GetScrollPos(HWND hwnd, int16_t bar);
WINSYS_API void SetScrollRange(HWND hwnd, int16_t bar, int16_t min, int16_t max, BOOL redraw);
WINSYS_API void GetScrollRange(HWND hwnd, int16_t bar, int* min, int* max);
WINSYS_API void ScrollWindow(HWND hwnd, int16_t dx, int16_t dy, const RECT* scroll,
                             const RECT* clip);
/* Timers: a period is rounded up to whole ticks of 54.925 ms (at least one)
 * unless wsim_set_timer_milliseconds is on; SetTimer answers 0 when the
 * window is not there or the timers (wsim_set_timer_limit) are spent.  Without
 * a window the id is ignored and the answer is the timer's own. */
WINSYS_API UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, TIMERPROC proc);
WINSYS_API BOOL KillTimer(HWND hwnd, UINT id); /* FALSE for a timer that is not there */
/* The caret: one at a time, owned by a window, made hidden.  bitmap 0 makes it
 * solid, 1 grey, another a bitmap's shape; a width or height of 0 is 1 pixel.
 * HideCaret and ShowCaret count (window 0: the caret's owner, whichever). */
WINSYS_API void CreateCaret(HWND hwnd, HBITMAP bitmap, int16_t width, int16_t height);
WINSYS_API void DestroyCaret(void);
WINSYS_API void ShowCaret(HWND hwnd);
WINSYS_API void HideCaret(HWND hwnd);
WINSYS_API void SetCaretPos(int16_t x, int16_t y); /* client coordinates; no caret: nothing */
WINSYS_API void GetCaretPos(POINT* point);         /* no caret: (0, 0) */
WINSYS_API void SetCaretBlinkTime(UINT milliseconds);
WINSYS_API UINT GetCaretBlinkTime(void); /* 500 ms until set */

/* Cursors and icons.  Stock ones come from instance 0 and an IDC_ or IDI_ id;
 * resources of a module are not provided (0).  Masks are one bit a pixel,
 * rows padded to 16 bits: AND 1 keeps the screen, XOR 1 then inverts it (AND
 * 0: XOR 0 black, 1 white).  Sizes 1..64. */
WINSYS_API HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
WINSYS_API HICON LoadIcon(HINSTANCE instance, LPCSTR name);
/* The cursor over the host's windows; 0 hides it.  Answers the previous one. */
WINSYS_API HCURSOR SetCursor(HCURSOR cursor);
/* Raises or lowers the counter, which starts at 0; the cursor shows while it
 * is 0 or more.  Answers the new count. */
WINSYS_API int16_t ShowCursor(BOOL show);
WINSYS_API HCURSOR CreateCursor(HINSTANCE instance, int16_t hot_x, int16_t hot_y, int16_t width,
                                int16_t height, const void* and_plane, const void* xor_plane);
/* XOR of one plane of 1 bit (as a cursor's) or of 32 bits (0x00RRGGBB pixels, as
 * CreateBitmap's), AND one bit a pixel as above. */
WINSYS_API HICON CreateIcon(HINSTANCE instance, int16_t width, int16_t height, BYTE planes,
                            BYTE bits_pixel, const void* and_bits, const void* xor_bits);
WINSYS_API BOOL DestroyCursor(HCURSOR cursor); /* FALSE for a stock one */
WINSYS_API BOOL DestroyIcon(HICON icon);
WINSYS_API BOOL DrawIcon(HDC dc, int16_t x, int16_t y, HICON icon);
/* Confines the pointer to the rectangle, taken within the screen; null, or a
 * rectangle with nothing of the screen in it, frees it.  GetClipCursor answers
 * the confinement, or the screen when there is none. */
WINSYS_API void ClipCursor(const RECT* rect);
WINSYS_API void GetClipCursor(RECT* rect);

/* Moves the pointer as the user would (within the confinement). */
WINSYS_API void SetCursorPos(int16_t x, int16_t y);
/* The beep: counted (wsim_counters), and the display's bell where it has one. */
WINSYS_API void MessageBeep(UINT type);
/* A modal box owned by `owner` (0: none), which is disabled meanwhile; the
 * answer is the button chosen (IDOK ...), 0 when the box cannot be made. */
WINSYS_API int16_t MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

/* ---- Not provided yet ---- */

/* Windows. */
WINSYS_API BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
WINSYS_API HWND GetWindow(HWND hwnd, UINT relation);
WINSYS_API HWND FindWindow(LPCSTR class_name, LPCSTR title);
WINSYS_API void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
WINSYS_API int16_t GetWindowTextLength(HWND hwnd);
WINSYS_API DWORD GetSysColor(int16_t index);

WINSYS_API void ShowScrollBar(HWND hwnd, int16_t bar, BOOL show);

/* Fonts and devices. */
WINSYS_API HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init_data);

/* Menus, dialogs and resources. */
WINSYS_API HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
WINSYS_API HMENU CreateMenu(void);
WINSYS_API HMENU CreatePopupMenu(void);
WINSYS_API BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR item);
WINSYS_API BOOL DestroyMenu(HMENU menu);
WINSYS_API HMENU GetMenu(HWND hwnd);
WINSYS_API BOOL SetMenu(HWND hwnd, HMENU menu);
WINSYS_API HMENU GetSubMenu(HMENU menu, int16_t position);
WINSYS_API void DrawMenuBar(HWND hwnd);
WINSYS_API BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags); /* previous state, -1: none */
WINSYS_API BOOL CheckMenuItem(HMENU menu, UINT id, UINT flags);  /* previous state, -1: none */
WINSYS_API int16_t DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc); /* -1 */
WINSYS_API HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc);
WINSYS_API void EndDialog(HWND dialog, int16_t result);
WINSYS_API BOOL IsDialogMessage(HWND dialog, MSG* msg);
WINSYS_API void SetDlgItemText(HWND dialog, int16_t id, LPCSTR text);
WINSYS_API int16_t GetDlgItemText(HWND dialog, int16_t id, LPSTR buffer, int16_t size);
WINSYS_API void SetDlgItemInt(HWND dialog, int16_t id, UINT value, BOOL is_signed);
WINSYS_API UINT GetDlgItemInt(HWND dialog, int16_t id, BOOL* translated, BOOL is_signed);
WINSYS_API void CheckDlgButton(HWND dialog, int16_t id, UINT check);
WINSYS_API void CheckRadioButton(HWND dialog, int16_t first, int16_t last, int16_t check);
WINSYS_API UINT IsDlgButtonChecked(HWND dialog, int16_t id);
WINSYS_API LRESULT SendDlgItemMessage(HWND dialog, int16_t id, UINT message, WPARAM wParam,
                                      LPARAM lParam);
WINSYS_API HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
WINSYS_API int16_t TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);
WINSYS_API int16_t LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int16_t size);
WINSYS_API HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
WINSYS_API HANDLE FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type);
WINSYS_API HGLOBAL LoadResource(HINSTANCE instance, HANDLE resource);
WINSYS_API LPSTR LockResource(HGLOBAL resource);

/* The clipboard, profiles, printing, atoms, sound, memory. */
WINSYS_API BOOL OpenClipboard(HWND hwnd);
WINSYS_API BOOL CloseClipboard(void);
WINSYS_API BOOL EmptyClipboard(void);
WINSYS_API HANDLE SetClipboardData(UINT format, HANDLE data);
WINSYS_API HANDLE GetClipboardData(UINT format);
WINSYS_API BOOL IsClipboardFormatAvailable(UINT format);
/* Profiles answer their defaults, as for a missing file. */
WINSYS_API UINT GetProfileInt(LPCSTR section, LPCSTR key, int16_t value);
WINSYS_API int16_t GetProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPSTR buffer,
                                    int16_t size);
WINSYS_API BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
WINSYS_API UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int16_t value, LPCSTR file);
WINSYS_API int16_t GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPSTR buffer,
                                           int16_t size, LPCSTR file);
WINSYS_API BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
WINSYS_API int16_t Escape(HDC dc, int16_t escape, int16_t count, LPCSTR in_data, void* out_data);
WINSYS_API ATOM GlobalAddAtom(LPCSTR name);
WINSYS_API ATOM GlobalFindAtom(LPCSTR name);
WINSYS_API ATOM GlobalDeleteAtom(ATOM atom); /* 0 when deleted, else the atom */
WINSYS_API UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int16_t size);
WINSYS_API int16_t OpenSound(void); /* negative: no sound device */
WINSYS_API void CloseSound(void);
WINSYS_API HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);

#endif
