// Placeholders until the user part is written; every entry fails safely.
#include "internal.h"

namespace ws {
Window* window_get(HWND) { return nullptr; }
Window* desktop() { return nullptr; }
int16_t frame_width(DWORD) { return 0; }
int16_t caption_height(DWORD) { return 0; }
RECT window_screen_rect(const Window*) { return RECT{}; }
RECT client_screen_rect(const Window*) { return RECT{}; }
void for_each_visible_window(const std::function<void(Window*)>&) {}
Hit hit_test(POINT) { return Hit{}; }
void hooks_remove_module(HMODULE) {}
void user_reset() {}
void user_start(int16_t, int16_t) {}
void user_counters(WsimCounters&) {}
}

BOOL RegisterClass(const WNDCLASS* /*wc*/) { return 0; }
BOOL UnregisterClass(LPCSTR /*class_name*/, HINSTANCE /*instance*/) { return 0; }
HWND CreateWindow(LPCSTR /*class_name*/, LPCSTR /*title*/, DWORD /*style*/, int16_t /*x*/, int16_t /*y*/, int16_t /*width*/, int16_t /*height*/, HWND /*parent*/, HMENU /*menu*/, HINSTANCE /*instance*/, LPVOID /*param*/) { return 0; }
BOOL DestroyWindow(HWND /*hwnd*/) { return 0; }
BOOL ShowWindow(HWND /*hwnd*/, int16_t /*command*/) { return 0; }
BOOL IsWindow(HWND /*hwnd*/) { return 0; }
BOOL IsWindowVisible(HWND /*hwnd*/) { return 0; }
HWND GetParent(HWND /*hwnd*/) { return 0; }
LONG GetWindowLong(HWND /*hwnd*/, int16_t /*index*/) { return 0; }
HWND GetDesktopWindow(void) { return 0; }
void GetWindowRect(HWND /*hwnd*/, RECT* /*rect*/) {}
void GetClientRect(HWND /*hwnd*/, RECT* /*rect*/) {}
void ClientToScreen(HWND /*hwnd*/, POINT* /*point*/) {}
void ScreenToClient(HWND /*hwnd*/, POINT* /*point*/) {}
BOOL MoveWindow(HWND /*hwnd*/, int16_t /*x*/, int16_t /*y*/, int16_t /*width*/, int16_t /*height*/, BOOL /*repaint*/) { return 0; }
BOOL BringWindowToTop(HWND /*hwnd*/) { return 0; }
HWND WindowFromPoint(POINT /*point*/) { return 0; }
void SetWindowText(HWND /*hwnd*/, LPCSTR /*text*/) {}
int16_t GetWindowText(HWND /*hwnd*/, LPSTR /*buffer*/, int16_t /*size*/) { return 0; }
LRESULT SendMessage(HWND /*hwnd*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
BOOL PostMessage(HWND /*hwnd*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
BOOL GetMessage(MSG* /*msg*/, HWND /*hwnd*/, UINT /*filter_min*/, UINT /*filter_max*/) { return 0; }
BOOL PeekMessage(MSG* /*msg*/, HWND /*hwnd*/, UINT /*filter_min*/, UINT /*filter_max*/, UINT /*remove*/) { return 0; }
LRESULT DispatchMessage(const MSG* /*msg*/) { return 0; }
BOOL TranslateMessage(const MSG* /*msg*/) { return 0; }
LRESULT DefWindowProc(HWND /*hwnd*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
void PostQuitMessage(int16_t /*exit_code*/) {}
DWORD GetMessageTime(void) { return 0; }
void InvalidateRect(HWND /*hwnd*/, const RECT* /*rect*/, BOOL /*erase*/) {}
void ValidateRect(HWND /*hwnd*/, const RECT* /*rect*/) {}
void UpdateWindow(HWND /*hwnd*/) {}
HDC BeginPaint(HWND /*hwnd*/, PAINTSTRUCT* /*paint*/) { return 0; }
void EndPaint(HWND /*hwnd*/, const PAINTSTRUCT* /*paint*/) {}
HWND SetCapture(HWND /*hwnd*/) { return 0; }
void ReleaseCapture(void) {}
HWND GetCapture(void) { return 0; }
int16_t GetKeyState(int16_t /*virtual_key*/) { return 0; }
int16_t GetAsyncKeyState(int16_t /*virtual_key*/) { return 0; }
void GetCursorPos(POINT* /*point*/) {}
HWND SetFocus(HWND /*hwnd*/) { return 0; }
HWND GetFocus(void) { return 0; }
UINT GetDoubleClickTime(void) { return 0; }
HHOOK SetWindowsHookEx(int16_t /*id*/, HOOKPROC /*proc*/, HINSTANCE /*module*/, HANDLE /*task*/) { return 0; }
BOOL UnhookWindowsHookEx(HHOOK /*hook*/) { return 0; }
LRESULT CallNextHookEx(HHOOK /*hook*/, int16_t /*code*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
void wsim_mouse_move(int16_t /*x*/, int16_t /*y*/) {}
void wsim_mouse_button(int /*button*/, BOOL /*down*/) {}
void wsim_mouse_button_at(int /*button*/, BOOL /*down*/, int16_t /*x*/, int16_t /*y*/) {}
void wsim_key(int16_t /*virtual_key*/, BOOL /*down*/) {}
int wsim_pending_input(void) { return 0; }
int wsim_run_until_idle(void) { return 0; }
void wsim_set_idle_handler(WsimIdleHandler /*handler*/, void* /*context*/) {}
void wsim_set_queue_limit(int /*messages*/) {}
