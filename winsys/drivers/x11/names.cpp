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

bool property(X11& x, XWindow w, Atom name, Property* out) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.dpy, w, name, 0, kPropertyLongs, False, AnyPropertyType, &actual,
                           &format, &count, &after, &data) != Success ||
        actual == None) {
        if (data) XFree(data);
        return false;
    }
    if (out)
        *out = Property{true, actual,
                        format == 8 ? std::string(reinterpret_cast<char*>(data), count) : ""};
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

std::string title_from(const X11& x, const Property& net_name, const Property& wm_name,
                       bool* from_net) {
    *from_net = net_name.present && net_name.type == x.atoms.utf8;
    if (*from_net) return net_name.value;
    if (!wm_name.present) return "";
    if (wm_name.type == x.atoms.utf8) return wm_name.value;
    // STRING is Latin-1; COMPOUND_TEXT starts out the same for its ASCII part.
    return latin1_to_utf8(reinterpret_cast<const unsigned char*>(wm_name.value.data()),
                          wm_name.value.size());
}

std::string class_from(const Property& wm_class) {
    const std::string& text = wm_class.value;
    size_t nul = text.find('\0'); // instance, then class
    if (nul == std::string::npos) return text;
    std::string cls = text.substr(nul + 1);
    return cls.substr(0, cls.find('\0'));
}

std::string title_of(X11& x, XWindow w, const Names& has, bool* from_net) {
    Property net, wm;
    if (has.net_name) property(x, w, x.atoms.net_wm_name, &net);
    // The UTF-8 name wins while it stands: WM_NAME is not asked for then.
    if (!(net.present && net.type == x.atoms.utf8) && has.wm_name)
        property(x, w, x.atoms.wm_name, &wm);
    return title_from(x, net, wm, from_net);
}

std::string class_of(X11& x, XWindow w, const Names& has) {
    Property cls;
    if (has.wm_class) property(x, w, x.atoms.wm_class, &cls);
    return class_from(cls);
}

bool has_wm_state(X11& x, XWindow w) {
    return property(x, w, x.atoms.wm_state, nullptr);
}

int wm_state_of(X11& x, XWindow w) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int state = -1;
    if (XGetWindowProperty(x.dpy, w, x.atoms.wm_state, 0, 2, False, x.atoms.wm_state, &actual,
                           &format, &count, &after, &data) == Success &&
        actual == x.atoms.wm_state && format == 32 && count >= 1)
        state = static_cast<int>(reinterpret_cast<const long*>(data)[0]);
    if (data) XFree(data);
    return state;
}

} // namespace x11
