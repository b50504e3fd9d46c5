/* Window manager: classes, windows, messages, input, capture and hooks. */
#ifndef WINSYS_USER_H
#define WINSYS_USER_H

#include <winsys/types.h>

#include <stdarg.h>

/* Classes and windows. */
WINSYS_API BOOL RegisterClass(const WNDCLASS* wc); /* FALSE on a duplicate or bad class */
WINSYS_API BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
/* x, y: screen position of a top-level window, parent-client position of a child.
 * width and height are the whole window's, frame included. */
WINSYS_API HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int16_t x, int16_t y,
                             int16_t width, int16_t height, HWND parent, HMENU menu,
                             HINSTANCE instance, LPVOID param);
WINSYS_API BOOL DestroyWindow(HWND hwnd);
WINSYS_API BOOL ShowWindow(HWND hwnd, int16_t command); /* previous visibility */
WINSYS_API BOOL IsWindow(HWND hwnd);
WINSYS_API BOOL IsWindowVisible(HWND hwnd);
/* The parent of a child, the owner of an owned pop-up, 0 for any other top-level window. */
WINSYS_API HWND GetParent(HWND hwnd);
WINSYS_API LONG GetWindowLong(HWND hwnd, int16_t index); /* GWL_STYLE, GWL_EXSTYLE, extra bytes */
WINSYS_API HWND GetDesktopWindow(void);
WINSYS_API void GetWindowRect(HWND hwnd, RECT* rect); /* screen coordinates */
WINSYS_API void GetClientRect(HWND hwnd, RECT* rect); /* (0, 0, width, height) */
WINSYS_API void ClientToScreen(HWND hwnd, POINT* point);
WINSYS_API void ScreenToClient(HWND hwnd, POINT* point);
WINSYS_API BOOL MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height,
                           BOOL repaint);
/* Moves, sizes and restacks: insert_after is HWND_TOP or the sibling to sit
 * directly above; flags SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOREDRAW. */
WINSYS_API BOOL SetWindowPos(HWND hwnd, HWND insert_after, int16_t x, int16_t y, int16_t width,
                             int16_t height, UINT flags);
WINSYS_API BOOL BringWindowToTop(HWND hwnd);
WINSYS_API HWND WindowFromPoint(POINT point); /* desktop when nothing else */
/* The child of parent whose rectangle holds the point (parent's client
 * coordinates), hidden ones included, topmost first; parent itself when none
 * does; 0 outside parent's client area. */
WINSYS_API HWND ChildWindowFromPoint(HWND parent, POINT point);
WINSYS_API void SetWindowText(HWND hwnd, LPCSTR text);
WINSYS_API int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size);
WINSYS_API int16_t GetClassName(HWND hwnd, LPSTR buffer, int16_t size); /* 0 when no window */

/* Messages.  SendMessage runs the window procedure before it returns;
 * PostMessage queues and answers 0 when the window is gone or the queue is full.
 * GetMessage answers 0 for WM_QUIT, and also when nothing is left to retrieve
 * (the headless system never blocks): then msg->message is WM_NULL. */
WINSYS_API LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WINSYS_API BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WINSYS_API BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max);
WINSYS_API BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
/* A WM_TIMER whose lParam is its timer's TIMERPROC calls that procedure. */
WINSYS_API LRESULT DispatchMessage(const MSG* msg);
/* Returns once a message can be retrieved (a due timer's included); under the
 * headless system at once. */
WINSYS_API void WaitMessage(void);
WINSYS_API BOOL TranslateMessage(const MSG* msg);
WINSYS_API LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WINSYS_API void PostQuitMessage(int16_t exit_code);
WINSYS_API DWORD GetMessageTime(void);
/* Milliseconds: the virtual clock under the headless driver, the monotonic
 * clock since the driver opened under any other. */
WINSYS_API DWORD GetTickCount(void);
WINSYS_API void InvalidateRect(HWND hwnd, const RECT* rect,
                               BOOL erase); /* rect null: whole client */
WINSYS_API void ValidateRect(HWND hwnd, const RECT* rect);
WINSYS_API void UpdateWindow(HWND hwnd);
WINSYS_API HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
WINSYS_API void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

/* Input. */
WINSYS_API HWND SetCapture(HWND hwnd); /* previous capture window */
WINSYS_API void ReleaseCapture(void);
WINSYS_API HWND GetCapture(void);
WINSYS_API int16_t
GetKeyState(int16_t virtual_key); /* 0x8000 while held, as of the message retrieved */
WINSYS_API int16_t GetAsyncKeyState(int16_t virtual_key); /* 0x8000 while held, now */
WINSYS_API void GetCursorPos(POINT* point);
WINSYS_API HWND SetFocus(HWND hwnd);
WINSYS_API HWND GetFocus(void);
WINSYS_API UINT GetDoubleClickTime(void);

/* Hooks.  Only WH_MOUSE; task 0 hooks every task.  The chain runs when a mouse
 * message is retrieved, newest hook first; a nonzero answer discards the message. */
WINSYS_API HHOOK SetWindowsHookEx(int16_t id, HOOKPROC proc, HINSTANCE module, HANDLE task);
WINSYS_API BOOL UnhookWindowsHookEx(HHOOK hook);
WINSYS_API LRESULT CallNextHookEx(HHOOK hook, int16_t code, WPARAM wParam, LPARAM lParam);

/* Text in a rectangle, in the system font with the context's colours and background mode.
 * count -1 (any negative): up to the NUL; a count past the NUL stops there.  Answers the
 * height of the text, 0 on failure; DT_CALCRECT measures into rect and draws nothing. */
#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004 /* with DT_SINGLELINE only */
#define DT_BOTTOM 0x0008  /* with DT_SINGLELINE only */
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_NOCLIP 0x0100
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800
WINSYS_API int16_t DrawText(HDC dc, LPCSTR text, int16_t count, RECT* rect, UINT format);

/* Strings.  A null pointer is answered as an empty length (lstrlen), null (lstrcpy,
 * lstrcat) or as sorting before every string (lstrcmp, lstrcmpi), never read.
 * Comparisons are of bytes; lstrcmpi folds the letters of code page 1252 to lower case. */
WINSYS_API int16_t lstrlen(LPCSTR string);
WINSYS_API LPSTR lstrcpy(LPSTR dest, LPCSTR source);
WINSYS_API LPSTR lstrcat(LPSTR dest, LPCSTR source);
WINSYS_API int16_t lstrcmp(LPCSTR a, LPCSTR b);  /* -1, 0 or 1 */
WINSYS_API int16_t lstrcmpi(LPCSTR a, LPCSTR b); /* -1, 0 or 1 */
/* %[-][0][width][.precision][l](d|i|u|x|X|c|s) and %%; at most 1,024 bytes with the NUL.
 * %d and the other conversions without l print a 16-bit int, with l a 32-bit LONG.
 * Answers the characters stored, not counting the NUL. */
WINSYS_API int16_t wsprintf(LPSTR buffer, LPCSTR format, ...);
WINSYS_API int16_t wvsprintf(LPSTR buffer, LPCSTR format, va_list arguments);
#define WSPRINTF_LIMIT 1024

/* The screen and the sizes of the window system's parts, in pixels; 0 for an unknown index. */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
WINSYS_API int16_t GetSystemMetrics(int16_t index);

#endif
