// Window classes: registration, lookup by name, unregistration.
//
// | real system                                   | here                                      |
// |-----------------------------------------------|-------------------------------------------|
// | classes per instance, case-insensitive names  | one global list, case-insensitive names   |
// | class names may be integer atoms              | refused: no atoms are known               |
// | UnregisterClass fails while windows remain    | the same; the instance is not compared    |
// | class and window extra bytes, icons, cursors  | left out                                  |
#include "wm.h"

#include <cctype>
#include <new>

namespace ws {
namespace {

struct ClassState {
    std::vector<WindowClass> classes;
};

constinit Immortal<ClassState> state;
std::vector<WindowClass>& classes() {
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
    for (WindowClass& c : classes())
        if (same_name(c.name, name)) return &c;
    return nullptr;
}

} // namespace

const WindowClass* class_find(LPCSTR name) {
    return find(name);
}

WindowClass* class_to_change(LPCSTR name) {
    return find(name);
}

} // namespace ws

using namespace ws;

BOOL RegisterClass(const WNDCLASS* wc) {
    WS_OWNER_ONLY(FALSE);
    if (!wc || !wc->lpfnWndProc || !usable_name(wc->lpszClassName)) return FALSE;
    if (find(wc->lpszClassName)) return FALSE;
    try {
        classes().push_back(WindowClass{wc->lpszClassName, wc->style, wc->lpfnWndProc,
                                        wc->hbrBackground, wc->hInstance});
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
    list.erase(list.begin() + (c - list.data()));
    return TRUE;
}
