// MessageBox: a modal window of ours, drawn here on every driver, with its own
// loop.
//
// | real system                                    | here                                      |
// |------------------------------------------------|-------------------------------------------|
// | a dialog from a template, push-button controls | one window that draws and follows its     |
// |                                                |  buttons itself                           |
// | the owner disabled while the box's loop runs   | the same; the loop dispatches everything, |
// |                                                |  so the owner's paints and timers go on   |
// | MB_SYSTEMMODAL stops every application         | as MB_APPLMODAL: other clients go on      |
// | MB_TASKMODAL disables the task's windows       | as MB_APPLMODAL: only the owner           |
// | Tab, Enter, Space, Escape, the arrows          | the same, from WM_KEYDOWN                 |
// | a box that cannot be made answers 0            | the same: a window that is not one, an    |
// |                                                |  unknown set of buttons, no handle left   |
// | the loop ends with the box                     | also on WM_QUIT (posted again) and,       |
// |                                                |  headless, when nothing is left: 0        |
#include "wm.h"

#include <winsys/classic.h>
#include <winsys/gdi.h>

#include <cstring>
#include <map>
#include <string>

namespace ws {
namespace {

constexpr const char* kClass = "WinsysMessageBox";
constexpr int kMargin = 12;
constexpr int kIconSide = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr uint32_t kFace = 0xC0C0C0; // a button's face, 0x00RRGGBB

struct Button {
    int16_t id;
    const char* label;
    RECT rect{};
};

struct BoxState {
    std::vector<Button> buttons;
    int focus = 0;
    int pressed = -1;    // the button held with the mouse
    bool inside = false; // the pointer is on the held button
    std::string text;
    HICON icon = 0;
    RECT text_rect{};
    int16_t answer = 0;
    bool done = false;
};

std::map<HWND, BoxState*>& boxes() {
    static auto& m = *new std::map<HWND, BoxState*>;
    return m;
}

BoxState* box_of_window(HWND hwnd) {
    auto found = boxes().find(hwnd);
    return found == boxes().end() ? nullptr : found->second;
}

bool button_set(UINT type, std::vector<Button>& out) {
    switch (type & 0x000F) {
    case MB_OK:
        out = {{IDOK, "OK"}};
        return true;
    case MB_OKCANCEL:
        out = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        return true;
    case MB_ABORTRETRYIGNORE:
        out = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        return true;
    case MB_YESNOCANCEL:
        out = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
        return true;
    case MB_YESNO:
        out = {{IDYES, "Yes"}, {IDNO, "No"}};
        return true;
    case MB_RETRYCANCEL:
        out = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
        return true;
    default:
        return false;
    }
}

HICON box_icon(UINT type) {
    switch (type & 0x00F0) {
    case MB_ICONHAND:
        return LoadIcon(0, IDI_HAND);
    case MB_ICONQUESTION:
        return LoadIcon(0, IDI_QUESTION);
    case MB_ICONEXCLAMATION:
        return LoadIcon(0, IDI_EXCLAMATION);
    case MB_ICONASTERISK:
        return LoadIcon(0, IDI_ASTERISK);
    default:
        return 0;
    }
}

bool has_cancel(const BoxState& b) {
    for (const Button& button : b.buttons)
        if (button.id == IDCANCEL) return true;
    return false;
}

int button_at(const BoxState& b, POINT p) {
    for (size_t i = 0; i < b.buttons.size(); ++i)
        if (PtInRect(&b.buttons[i].rect, p)) return static_cast<int>(i);
    return -1;
}

void choose(BoxState& b, int16_t id) {
    if (b.done) return;
    b.answer = id;
    b.done = true;
}

void draw_button(HDC dc, const Button& button, bool focused, bool sunk) {
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT r = button.rect;
    HBRUSH face = CreateSolidBrush(RGB(kFace >> 16, (kFace >> 8) & 0xFF, kFace & 0xFF));
    FillRect(dc, &r, face);
    DeleteObject(face);
    FrameRect(dc, &r, black);
    if (focused) { // the default: a second line of frame
        InflateRect(&r, -1, -1);
        FrameRect(dc, &r, black);
    }
    RECT text = button.rect;
    if (sunk) OffsetRect(&text, 1, 1);
    DrawText(dc, button.label, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (focused) { // the focus: a grey line around the label
        const int half = static_cast<int>(std::strlen(button.label)) * 4 + 4;
        const int centre = (button.rect.left + button.rect.right) / 2;
        RECT f{static_cast<int16_t>(centre - half), static_cast<int16_t>(button.rect.top + 3),
               static_cast<int16_t>(centre + half), static_cast<int16_t>(button.rect.bottom - 3)};
        FrameRect(dc, &f, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
}

void paint(HWND hwnd, BoxState& b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc) return;
    SetBkMode(dc, TRANSPARENT);
    if (b.icon) DrawIcon(dc, kMargin, kMargin, b.icon);
    RECT t = b.text_rect;
    DrawText(dc, b.text.c_str(), -1, &t, DT_WORDBREAK | DT_NOPREFIX);
    for (size_t i = 0; i < b.buttons.size(); ++i)
        draw_button(dc, b.buttons[i], static_cast<int>(i) == b.focus,
                    static_cast<int>(i) == b.pressed && b.inside);
    EndPaint(hwnd, &ps);
}

void move_focus(HWND hwnd, BoxState& b, int step) {
    const int n = static_cast<int>(b.buttons.size());
    b.focus = ((b.focus + step) % n + n) % n;
    InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT box_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    BoxState* b = box_of_window(hwnd);
    if (!b) return DefWindowProc(hwnd, message, wParam, lParam);
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT:
        paint(hwnd, *b);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if ((b->pressed = button_at(*b, at)) >= 0) {
            b->focus = b->pressed;
            b->inside = true;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (b->pressed >= 0 && (button_at(*b, at) == b->pressed) != b->inside) {
            b->inside = !b->inside;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (b->pressed >= 0) {
            const int held = b->pressed;
            b->pressed = -1;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            if (button_at(*b, at) == held) choose(*b, b->buttons[static_cast<size_t>(held)].id);
        }
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_TAB:
            move_focus(hwnd, *b, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            move_focus(hwnd, *b, 1);
            break;
        case VK_LEFT:
        case VK_UP:
            move_focus(hwnd, *b, -1);
            break;
        case VK_RETURN:
        case VK_SPACE:
            choose(*b, b->buttons[static_cast<size_t>(b->focus)].id);
            break;
        case VK_ESCAPE:
            if (has_cancel(*b)) choose(*b, IDCANCEL);
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        // The close box: Cancel where there is one; an OK box's only answer.
        if (has_cancel(*b))
            choose(*b, IDCANCEL);
        else if (b->buttons.size() == 1)
            choose(*b, b->buttons[0].id);
        return 0;
    case WM_DESTROY:
        b->done = true; // destroyed from outside (its owner went): no answer
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool register_class() {
    if (class_find(kClass)) return true;
    WNDCLASS wc{};
    wc.lpfnWndProc = box_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    return RegisterClass(&wc) != 0;
}

struct Extent {
    int width, height;
};

// Lays out the text, the icon and the buttons in client coordinates; the
// client area's size.
Extent layout(BoxState& b, const char* caption) {
    int16_t screen_w = 0, screen_h = 0;
    wsim_screen_size(&screen_w, &screen_h);
    const int left = kMargin + (b.icon ? kIconSide + kMargin : 0);
    const int most = std::max(160, screen_w * 5 / 8 - left - kMargin);
    // As wide as its widest paragraph, up to `most`; then as tall as it wraps.
    HDC dc = GetDC(0);
    int widest = 0;
    size_t start = 0;
    while (start <= b.text.size()) {
        size_t end = b.text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = b.text.size();
        const DWORD extent =
            GetTextExtent(dc, b.text.c_str() + start, static_cast<int16_t>(end - start));
        widest = std::max(widest, static_cast<int>(LOWORD(extent)));
        start = end + 1;
    }
    const int width = std::min(widest, most);
    RECT t{static_cast<int16_t>(left), kMargin, static_cast<int16_t>(left + width), kMargin};
    if (!b.text.empty())
        DrawText(dc, b.text.c_str(), -1, &t, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    t.right = static_cast<int16_t>(left + width);
    const DWORD caption_extent =
        GetTextExtent(dc, caption, static_cast<int16_t>(std::strlen(caption)));
    ReleaseDC(0, dc);
    b.text_rect = t;
    // The icon beside the text's first line, the text centred on the icon when shorter.
    const int body_bottom = std::max<int>(t.bottom, b.icon ? kMargin + kIconSide : 0);
    if (b.icon && t.bottom - t.top < kIconSide)
        OffsetRect(&b.text_rect, 0, static_cast<int16_t>((kIconSide - (t.bottom - t.top)) / 2));
    const int n = static_cast<int>(b.buttons.size());
    const int row = n * kButtonWidth + (n - 1) * kButtonGap;
    int client_w = std::max({left + width + kMargin, row + 2 * kMargin,
                             static_cast<int>(LOWORD(caption_extent)) + 2 * kMargin + 40});
    client_w = std::min(client_w, static_cast<int>(screen_w));
    const int buttons_top = std::max(body_bottom, kMargin) + kMargin + 4;
    int x = (client_w - row) / 2;
    for (Button& button : b.buttons) {
        button.rect = RECT{static_cast<int16_t>(x), static_cast<int16_t>(buttons_top),
                           static_cast<int16_t>(x + kButtonWidth),
                           static_cast<int16_t>(buttons_top + kButtonHeight)};
        x += kButtonWidth + kButtonGap;
    }
    return Extent{client_w, buttons_top + kButtonHeight + kMargin};
}

HWND top_of(HWND hwnd) {
    Window* w = window_get(hwnd);
    while (w && w->tree_parent && w->tree_parent != desktop()) w = w->tree_parent;
    return w ? w->handle : 0;
}

} // namespace
} // namespace ws

using namespace ws;

int16_t MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    WS_OWNER_ONLY(0);
    BoxState b;
    if (owner && (!IsWindow(owner) || owner == GetDesktopWindow())) return 0;
    if (!button_set(type, b.buttons) || !register_class()) return 0;
    const HWND top = owner ? top_of(owner) : 0;
    if (owner && !top) return 0;
    const int def = static_cast<int>((type & 0x0F00) >> 8);
    b.focus = def < static_cast<int>(b.buttons.size()) ? def : 0;
    b.icon = box_icon(type);
    b.text = text ? text : "";
    if (!caption) caption = "Error";
    const Extent client = layout(b, caption);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const int frame = frame_width(style), bar = caption_height(style);
    const int w = client.width + 2 * frame, h = client.height + 2 * frame + bar;
    int16_t screen_w = 0, screen_h = 0;
    wsim_screen_size(&screen_w, &screen_h);
    const auto x = static_cast<int16_t>(std::max(0, (screen_w - w) / 2));
    const auto y = static_cast<int16_t>(std::max(0, (screen_h - h) / 3));
    HWND hwnd = CreateWindow(kClass, caption, style, x, y, static_cast<int16_t>(w),
                             static_cast<int16_t>(h), top, 0, 0, nullptr);
    if (!hwnd) return 0;
    if (!failing_with(false, [&] { return boxes().emplace(hwnd, &b).second; })) {
        DestroyWindow(hwnd);
        return 0;
    }
    const BOOL was_disabled = top ? EnableWindow(top, FALSE) : TRUE;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    UpdateWindow(hwnd);
    while (!b.done) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int16_t>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The owner first, so that the activation goes back to it.
    if (top && !was_disabled && IsWindow(top)) EnableWindow(top, TRUE);
    boxes().erase(hwnd);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (top && IsWindow(top) && !was_disabled) SetActiveWindow(top);
    return b.done ? b.answer : 0;
}
