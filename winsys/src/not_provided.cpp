// The calls a classic host may make that the window system does not provide
// yet.  Each answers what the old system answered when the call failed, and
// its first call in the process says so on standard error, once per name.
#include "not_provided.h"
#include "thread.h"
#include "wm.h"

#include <winsys/classic.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace ws {

void not_provided(const char* name) {
    static std::set<std::string>* said = new std::set<std::string>;
    if (!said->insert(name).second) return;
    std::fprintf(stderr, "winsys: %s is not provided yet; it fails as the old system did\n", name);
}

} // namespace ws

using ws::not_provided;

BOOL GetUpdateRect(HWND /*hwnd*/, RECT* rect, BOOL /*erase*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    if (rect) *rect = RECT{0, 0, 0, 0};
    return FALSE;
}

HWND GetWindow(HWND /*hwnd*/, UINT /*relation*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

HWND FindWindow(LPCSTR /*class_name*/, LPCSTR /*title*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

void AdjustWindowRect(RECT* /*rect*/, DWORD /*style*/, BOOL /*menu*/) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

int16_t GetWindowTextLength(HWND /*hwnd*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

DWORD GetSysColor(int16_t /*index*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

void ShowScrollBar(HWND /*hwnd*/, int16_t /*bar*/, BOOL /*show*/) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

HDC CreateIC(LPCSTR /*driver*/, LPCSTR /*device*/, LPCSTR /*output*/, const void* /*init_data*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

HMENU LoadMenu(HINSTANCE /*instance*/, LPCSTR /*name*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

HMENU CreateMenu(void) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

HMENU CreatePopupMenu(void) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

BOOL AppendMenu(HMENU /*menu*/, UINT /*flags*/, UINT /*id*/, LPCSTR /*item*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

BOOL DestroyMenu(HMENU /*menu*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

HMENU GetMenu(HWND /*hwnd*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

BOOL SetMenu(HWND /*hwnd*/, HMENU /*menu*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

HMENU GetSubMenu(HMENU /*menu*/, int16_t /*position*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

void DrawMenuBar(HWND /*hwnd*/) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

BOOL EnableMenuItem(HMENU /*menu*/, UINT /*id*/, UINT /*flags*/) {
    WS_OWNER_ONLY(-1);
    not_provided(__func__);
    return -1;
}

BOOL CheckMenuItem(HMENU /*menu*/, UINT /*id*/, UINT /*flags*/) {
    WS_OWNER_ONLY(-1);
    not_provided(__func__);
    return -1;
}

int16_t DialogBox(HINSTANCE /*instance*/, LPCSTR /*name*/, HWND /*owner*/, DLGPROC /*proc*/) {
    WS_OWNER_ONLY(-1);
    not_provided(__func__);
    return -1;
}

HWND CreateDialog(HINSTANCE /*instance*/, LPCSTR /*name*/, HWND /*owner*/, DLGPROC /*proc*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

void EndDialog(HWND /*dialog*/, int16_t /*result*/) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

BOOL IsDialogMessage(HWND /*dialog*/, MSG* /*msg*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

void SetDlgItemText(HWND /*dialog*/, int16_t /*id*/, LPCSTR /*text*/) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

int16_t GetDlgItemText(HWND /*dialog*/, int16_t /*id*/, LPSTR buffer, int16_t size) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}

void SetDlgItemInt(HWND /*dialog*/, int16_t /*id*/, UINT /*value*/, BOOL /*is_signed*/) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

UINT GetDlgItemInt(HWND /*dialog*/, int16_t /*id*/, BOOL* translated, BOOL /*is_signed*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    if (translated) *translated = FALSE;
    return 0;
}

void CheckDlgButton(HWND /*dialog*/, int16_t /*id*/, UINT /*check*/) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

void CheckRadioButton(HWND /*dialog*/, int16_t /*first*/, int16_t /*last*/, int16_t /*check*/) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

UINT IsDlgButtonChecked(HWND /*dialog*/, int16_t /*id*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

LRESULT SendDlgItemMessage(HWND /*dialog*/, int16_t /*id*/, UINT /*message*/, WPARAM /*wParam*/,
                           LPARAM /*lParam*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

HACCEL LoadAccelerators(HINSTANCE /*instance*/, LPCSTR /*name*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

int16_t TranslateAccelerator(HWND /*hwnd*/, HACCEL /*table*/, MSG* /*msg*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

int16_t LoadString(HINSTANCE /*instance*/, UINT /*id*/, LPSTR buffer, int16_t size) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}

HBITMAP LoadBitmap(HINSTANCE /*instance*/, LPCSTR /*name*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

HANDLE FindResource(HINSTANCE /*instance*/, LPCSTR /*name*/, LPCSTR /*type*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

HGLOBAL LoadResource(HINSTANCE /*instance*/, HANDLE /*resource*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

LPSTR LockResource(HGLOBAL /*resource*/) {
    WS_OWNER_ONLY(nullptr);
    not_provided(__func__);
    return nullptr;
}

BOOL OpenClipboard(HWND /*hwnd*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

BOOL CloseClipboard(void) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

BOOL EmptyClipboard(void) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

HANDLE SetClipboardData(UINT /*format*/, HANDLE /*data*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

HANDLE GetClipboardData(UINT /*format*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

BOOL IsClipboardFormatAvailable(UINT /*format*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

UINT GetProfileInt(LPCSTR /*section*/, LPCSTR /*key*/, int16_t value) {
    WS_OWNER_ONLY(static_cast<UINT>(value));
    not_provided(__func__);
    return static_cast<UINT>(value);
}

int16_t GetProfileString(LPCSTR /*section*/, LPCSTR /*key*/, LPCSTR value, LPSTR buffer,
                         int16_t size) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    if (!buffer || size <= 0) return 0;
    std::strncpy(buffer, value ? value : "", static_cast<size_t>(size - 1));
    buffer[size - 1] = 0;
    return static_cast<int16_t>(std::strlen(buffer));
}

BOOL WriteProfileString(LPCSTR /*section*/, LPCSTR /*key*/, LPCSTR /*value*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

UINT GetPrivateProfileInt(LPCSTR /*section*/, LPCSTR /*key*/, int16_t value, LPCSTR /*file*/) {
    WS_OWNER_ONLY(static_cast<UINT>(value));
    not_provided(__func__);
    return static_cast<UINT>(value);
}

int16_t GetPrivateProfileString(LPCSTR /*section*/, LPCSTR /*key*/, LPCSTR value, LPSTR buffer,
                                int16_t size, LPCSTR /*file*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    if (!buffer || size <= 0) return 0;
    std::strncpy(buffer, value ? value : "", static_cast<size_t>(size - 1));
    buffer[size - 1] = 0;
    return static_cast<int16_t>(std::strlen(buffer));
}

BOOL WritePrivateProfileString(LPCSTR /*section*/, LPCSTR /*key*/, LPCSTR /*value*/,
                               LPCSTR /*file*/) {
    WS_OWNER_ONLY(FALSE);
    not_provided(__func__);
    return FALSE;
}

int16_t Escape(HDC /*dc*/, int16_t /*escape*/, int16_t /*count*/, LPCSTR /*in_data*/,
               void* /*out_data*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

ATOM GlobalAddAtom(LPCSTR /*name*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

ATOM GlobalFindAtom(LPCSTR /*name*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}

ATOM GlobalDeleteAtom(ATOM atom) {
    WS_OWNER_ONLY(atom);
    not_provided(__func__);
    return atom;
}

UINT GlobalGetAtomName(ATOM /*atom*/, LPSTR buffer, int16_t size) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}

int16_t OpenSound(void) {
    WS_OWNER_ONLY(-1);
    not_provided(__func__);
    return -1;
}

void CloseSound(void) {
    WS_OWNER_ONLY();
    not_provided(__func__);
}

HGLOBAL GlobalReAlloc(HGLOBAL /*mem*/, DWORD /*bytes*/, UINT /*flags*/) {
    WS_OWNER_ONLY(0);
    not_provided(__func__);
    return 0;
}
