/* Window manager: classes, windows, messages, input, capture and hooks. */
#ifndef WINSYS_USER_H
#define WINSYS_USER_H

#include <winsys/types.h>

#include <stdarg.h>

/* Classes and windows. */
WSAPI BOOL RegisterClass(const WNDCLASS* wc); /* FALSE on a duplicate or bad class */
WSAPI BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
/* x, y: screen position of a top-level window, parent-client position of a child.
 * width and height are the whole window's, frame included. */
WSAPI HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int16_t x, int16_t y,
                        int16_t width, int16_t height, HWND parent, HMENU menu, HINSTANCE instance,
                        LPVOID param);
WSAPI BOOL DestroyWindow(HWND hwnd);
WSAPI BOOL ShowWindow(HWND hwnd, int16_t command); /* previous visibility */
WSAPI BOOL IsWindow(HWND hwnd);
WSAPI BOOL IsWindowVisible(HWND hwnd);
/* The parent of a child, the owner of an owned pop-up, 0 for any other top-level window. */
WSAPI HWND GetParent(HWND hwnd);
WSAPI LONG GetWindowLong(HWND hwnd, int16_t index); /* GWL_STYLE, GWL_EXSTYLE, extra bytes */
WSAPI HWND GetDesktopWindow(void);
WSAPI void GetWindowRect(HWND hwnd, RECT* rect); /* screen coordinates */
WSAPI void GetClientRect(HWND hwnd, RECT* rect); /* (0, 0, width, height) */
WSAPI void ClientToScreen(HWND hwnd, POINT* point);
WSAPI void ScreenToClient(HWND hwnd, POINT* point);
WSAPI BOOL MoveWindow(HWND hwnd, int16_t x, int16_t y, int16_t width, int16_t height, BOOL repaint);
/* Moves, sizes and restacks: insert_after is HWND_TOP or the sibling to sit
 * directly above; flags SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOREDRAW. */
WSAPI BOOL SetWindowPos(HWND hwnd, HWND insert_after, int16_t x, int16_t y, int16_t width,
                        int16_t height, UINT flags);
WSAPI BOOL BringWindowToTop(HWND hwnd);
WSAPI HWND WindowFromPoint(POINT point); /* desktop when nothing else */
/* The child of parent whose rectangle holds the point (parent's client
 * coordinates), hidden ones included, topmost first; parent itself when none
 * does; 0 outside parent's client area. */
WSAPI HWND ChildWindowFromPoint(HWND parent, POINT point);
WSAPI void SetWindowText(HWND hwnd, LPCSTR text);
WSAPI int16_t GetWindowText(HWND hwnd, LPSTR buffer, int16_t size);
WSAPI int16_t GetClassName(HWND hwnd, LPSTR buffer, int16_t size); /* 0 when no window */

/* Messages.  SendMessage runs the window procedure before it returns;
 * PostMessage queues and answers 0 when the window is gone or the queue is full.
 * GetMessage answers 0 for WM_QUIT, and also when nothing is left to retrieve
 * (the headless system never blocks): then msg->message is WM_NULL. */
WSAPI LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WSAPI BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WSAPI BOOL GetMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max);
WSAPI BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
/* A WM_TIMER whose lParam is its timer's TIMERPROC calls that procedure. */
WSAPI LRESULT DispatchMessage(const MSG* msg);
/* Returns once a message can be retrieved (a due timer's included); under the
 * headless system at once. */
WSAPI void WaitMessage(void);
WSAPI BOOL TranslateMessage(const MSG* msg);
WSAPI LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WSAPI void PostQuitMessage(int16_t exit_code);
WSAPI DWORD GetMessageTime(void);
/* Milliseconds: the virtual clock under the headless driver, the monotonic
 * clock since the driver opened under any other. */
WSAPI DWORD GetTickCount(void);
WSAPI void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase); /* rect null: whole client */
WSAPI void ValidateRect(HWND hwnd, const RECT* rect);
WSAPI void UpdateWindow(HWND hwnd);
WSAPI HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
WSAPI void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

/* Input. */
WSAPI HWND SetCapture(HWND hwnd); /* previous capture window */
WSAPI void ReleaseCapture(void);
WSAPI HWND GetCapture(void);
WSAPI int16_t GetKeyState(int16_t virtual_key); /* 0x8000 while held, as of the message retrieved */
WSAPI int16_t GetAsyncKeyState(int16_t virtual_key); /* 0x8000 while held, now */
WSAPI void GetCursorPos(POINT* point);
WSAPI HWND SetFocus(HWND hwnd);
WSAPI HWND GetFocus(void);
WSAPI UINT GetDoubleClickTime(void);

/* Hooks.  Only WH_MOUSE; task 0 hooks every task.  The chain runs when a mouse
 * message is retrieved, newest hook first; a nonzero answer discards the message. */
WSAPI HHOOK SetWindowsHookEx(int16_t id, HOOKPROC proc, HINSTANCE module, HANDLE task);
WSAPI BOOL UnhookWindowsHookEx(HHOOK hook);
WSAPI LRESULT CallNextHookEx(HHOOK hook, int16_t code, WPARAM wParam, LPARAM lParam);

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
WSAPI int16_t DrawText(HDC dc, LPCSTR text, int16_t count, RECT* rect, UINT format);

/* Strings.  A null pointer is answered as an empty length (lstrlen), null (lstrcpy,
 * lstrcat) or as sorting before every string (lstrcmp, lstrcmpi), never read.
 * Comparisons are of bytes; lstrcmpi folds the letters of code page 1252 to lower case. */
WSAPI int16_t lstrlen(LPCSTR string);
WSAPI LPSTR lstrcpy(LPSTR dest, LPCSTR source);
WSAPI LPSTR lstrcat(LPSTR dest, LPCSTR source);
WSAPI int16_t lstrcmp(LPCSTR a, LPCSTR b);  /* -1, 0 or 1 */
WSAPI int16_t lstrcmpi(LPCSTR a, LPCSTR b); /* -1, 0 or 1 */
/* %[-][0][width][.precision][l](d|i|u|x|X|c|s) and %%; at most 1,024 bytes with the NUL.
 * %d and the other conversions without l print a 16-bit int, with l a 32-bit LONG.
 * Answers the characters stored, not counting the NUL. */
WSAPI int16_t wsprintf(LPSTR buffer, LPCSTR format, ...);
WSAPI int16_t wvsprintf(LPSTR buffer, LPCSTR format, va_list arguments);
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
WSAPI int16_t GetSystemMetrics(int16_t index);

#endif
