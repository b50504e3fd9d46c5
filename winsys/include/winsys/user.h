/* Window manager: classes, windows, messages, input, capture and hooks. */
#ifndef WINSYS_USER_H
#define WINSYS_USER_H

#include <winsys/types.h>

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
WSAPI LONG GetWindowLong(HWND hwnd, int16_t index); /* GWL_STYLE */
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
WSAPI LRESULT DispatchMessage(const MSG* msg);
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

#endif
