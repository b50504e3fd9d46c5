// A window's names as other clients read them: the title from _NET_WM_NAME
// (UTF-8) or else WM_NAME, the class from WM_CLASS, and WM_STATE, the mark a
// window manager puts on a client window.
#include "x11.h"

namespace x11 {
namespace {

std::string latin1_to_utf8(const unsigned char* text, size_t n) {
    std::string out;
    for (size_t i = 0; i < n && text[i]; ++i) {
        unsigned char c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool property(X11& x, XWindow w, Atom name, Atom* type, std::string* value) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.dpy, w, name, 0, 4096, False, AnyPropertyType, &actual, &format,
                           &count, &after, &data) != Success ||
        actual == None) {
        if (data) XFree(data);
        return false;
    }
    if (type) *type = actual;
    if (value) value->assign(reinterpret_cast<char*>(data), format == 8 ? count : 0);
    XFree(data);
    return true;
}

} // namespace

// One round trip for the list, often the only one: a window just created has no names yet.
Names names_listed(X11& x, XWindow w) {
    Names has{false, false, false};
    int count = 0;
    if (Atom* atoms = XListProperties(x.dpy, w, &count)) {
        for (int i = 0; i < count; ++i) {
            has.net_name |= atoms[i] == x.atoms.net_wm_name;
            has.wm_name |= atoms[i] == x.atoms.wm_name;
            has.wm_class |= atoms[i] == x.atoms.wm_class;
        }
        XFree(atoms);
    }
    return has;
}

std::string title_of(X11& x, XWindow w, const Names& has, bool* from_net) {
    std::string text;
    Atom type = None;
    *from_net =
        has.net_name && property(x, w, x.atoms.net_wm_name, &type, &text) && type == x.atoms.utf8;
    if (*from_net) return text;
    if (!has.wm_name || !property(x, w, x.atoms.wm_name, &type, &text)) return "";
    if (type == x.atoms.utf8) return text;
    // STRING is Latin-1; COMPOUND_TEXT starts out the same for its ASCII part.
    return latin1_to_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string class_of(X11& x, XWindow w, const Names& has) {
    std::string text;
    if (!has.wm_class || !property(x, w, x.atoms.wm_class, nullptr, &text)) return "";
    size_t nul = text.find('\0'); // instance, then class
    if (nul == std::string::npos) return text;
    std::string cls = text.substr(nul + 1);
    return cls.substr(0, cls.find('\0'));
}

bool has_wm_state(X11& x, XWindow w) {
    return property(x, w, x.atoms.wm_state, nullptr, nullptr);
}

} // namespace x11
