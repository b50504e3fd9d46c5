// Window classes: registration, lookup by name, unregistration.
//
// | real system                                   | here                                      |
// |-----------------------------------------------|-------------------------------------------|
// | classes per instance, case-insensitive names  | one global list, case-insensitive names   |
// | class names may be integer atoms              | refused: no atoms are known               |
// | UnregisterClass fails while windows remain    | the same; the instance is not compared    |
// | icons and cursors drawn                       | stored and answered, never drawn          |
// | GCW_CBWNDEXTRA and GCW_CBCLSEXTRA settable     | read only: the bytes are already allotted |
#include "not_provided.h"
#include "wm.h"

#include <winsys/classic.h>

#include <cctype>
#include <cstring>
#include <new>

namespace ws {
namespace {

// Each class at one address for its life: windows point at theirs.
struct ClassState {
    std::vector<std::unique_ptr<WindowClass>> classes;
};

constinit Immortal<ClassState> state;
std::vector<std::unique_ptr<WindowClass>>& classes() {
    return state.value.classes;
}

void classes_reset() {
    classes().clear();
}
const ResetStep registered{Part::Classes, classes_reset};

bool same_name(const std::string& a, const char* b) {
    size_t n = a.size();
    for (size_t i = 0; i < n; ++i)
        if (b[i] == 0 || std::tolower(static_cast<unsigned char>(a[i])) !=
                             std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return b[n] == 0;
}

// A class name may be an integer atom in the old system; we know none.
bool usable_name(const char* name) {
    return name != nullptr && reinterpret_cast<uintptr_t>(name) > 0xFFFF && name[0] != 0;
}

WindowClass* find(const char* name) {
    if (!usable_name(name)) return nullptr;
    for (auto& c : classes())
        if (same_name(c->name, name)) return c.get();
    return nullptr;
}

WindowClass* class_of(HWND hwnd) {
    Window* w = window_get(hwnd);
    return w ? w->cls : nullptr;
}

} // namespace

WindowClass* class_find(LPCSTR name) {
    return find(name);
}

uint32_t extra_get(const std::vector<uint8_t>& bytes, int16_t offset, size_t size) {
    if (offset < 0 || static_cast<size_t>(offset) + size > bytes.size()) return 0;
    uint32_t v = 0;
    for (size_t i = size; i-- > 0;) v = (v << 8) | bytes[static_cast<size_t>(offset) + i];
    return v;
}

uint32_t extra_set(std::vector<uint8_t>& bytes, int16_t offset, size_t size, uint32_t value) {
    if (offset < 0 || static_cast<size_t>(offset) + size > bytes.size()) return 0;
    const uint32_t previous = extra_get(bytes, offset, size);
    for (size_t i = 0; i < size; ++i, value >>= 8)
        bytes[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(value);
    return previous;
}

} // namespace ws

using namespace ws;

BOOL RegisterClass(const WNDCLASS* wc) {
    WS_OWNER_ONLY(FALSE);
    if (!wc || !wc->lpfnWndProc || !usable_name(wc->lpszClassName)) return FALSE;
    if (find(wc->lpszClassName)) return FALSE;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0) return FALSE;
    try {
        auto c = std::make_unique<WindowClass>();
        c->name = wc->lpszClassName;
        c->style = wc->style;
        c->proc = wc->lpfnWndProc;
        c->background = wc->hbrBackground;
        c->instance = wc->hInstance;
        c->icon = wc->hIcon;
        c->cursor = wc->hCursor;
        c->menu_name = wc->lpszMenuName;
        c->window_extra = wc->cbWndExtra;
        c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
        classes().push_back(std::move(c));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// Refused while a window of the class exists; the instance is not compared.
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE /*instance*/) {
    WS_OWNER_ONLY(FALSE);
    WindowClass* c = find(class_name);
    if (!c || windows_of_class(c->name)) return FALSE;
    auto& list = classes();
    std::erase_if(list, [c](const std::unique_ptr<WindowClass>& p) { return p.get() == c; });
    return TRUE;
}

// Negative indices name the class's fields, others its extra bytes; an offset
// past them answers 0 and changes nothing.
WORD GetClassWord(HWND hwnd, int16_t index) {
    WS_OWNER_ONLY(0);
    const WindowClass* c = class_of(hwnd);
    if (!c) return 0;
    switch (index) {
    case GCW_HBRBACKGROUND:
        return c->background;
    case GCW_HCURSOR:
        return c->cursor;
    case GCW_HICON:
        return c->icon;
    case GCW_HMODULE:
        return c->instance;
    case GCW_CBWNDEXTRA:
        return static_cast<WORD>(c->window_extra);
    case GCW_CBCLSEXTRA:
        return static_cast<WORD>(c->extra.size());
    case GCW_STYLE:
        return c->style;
    default:
        return static_cast<WORD>(extra_get(c->extra, index, 2));
    }
}

WORD SetClassWord(HWND hwnd, int16_t index, WORD value) {
    WS_OWNER_ONLY(0);
    WindowClass* c = class_of(hwnd);
    if (!c) return 0;
    auto swap = [value](auto& field) {
        const WORD old = static_cast<WORD>(field);
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
        return old;
    };
    switch (index) {
    case GCW_HBRBACKGROUND: {
        const WORD old = swap(c->background);
        class_background_changed(c);
        return old;
    }
    case GCW_HCURSOR:
        return swap(c->cursor);
    case GCW_HICON:
        return swap(c->icon);
    case GCW_HMODULE:
        return swap(c->instance);
    case GCW_STYLE: {
        const WORD old = swap(c->style);
        class_style_changed(c);
        return old;
    }
    default:
        return static_cast<WORD>(extra_set(c->extra, index, 2, value));
    }
}

LONG GetClassLong(HWND hwnd, int16_t index) {
    WS_OWNER_ONLY(0);
    const WindowClass* c = class_of(hwnd);
    if (!c) return 0;
    switch (index) {
    case GCL_WNDPROC:
        return class_proc_long(hwnd);
    case GCL_MENUNAME:
        return static_cast<LONG>(reinterpret_cast<intptr_t>(c->menu_name));
    default:
        return static_cast<LONG>(extra_get(c->extra, index, 4));
    }
}

LONG SetClassLong(HWND hwnd, int16_t index, LONG value) {
    WS_OWNER_ONLY(0);
    WindowClass* c = class_of(hwnd);
    if (!c) return 0;
    switch (index) {
    case GCL_WNDPROC:
        return set_class_proc_long(hwnd, value);
    case GCL_MENUNAME: {
        const LONG old = static_cast<LONG>(reinterpret_cast<intptr_t>(c->menu_name));
        c->menu_name = reinterpret_cast<LPCSTR>(static_cast<intptr_t>(value));
        return old;
    }
    default:
        return static_cast<LONG>(extra_set(c->extra, index, 4, static_cast<uint32_t>(value)));
    }
}
