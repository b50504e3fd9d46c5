// Bytes from outside (other clients' titles and classes, a recording's text) as
// every printer of the demo writes them: the window system's escaping.
#pragma once

#include <winsys/escape.h>

#include <string>
#include <string_view>

namespace demo {

// WINSYS_ESCAPE_TEXT for a terminal, WINSYS_ESCAPE_JSON for the inside of a
// JSON string.
inline std::string escaped(std::string_view bytes, int style = WINSYS_ESCAPE_TEXT) {
    std::string out(bytes.size() * 6 + 1, '\0');
    out.resize(winsys_escape(style, bytes.data(), bytes.size(), out.data(), out.size()));
    return out;
}

} // namespace demo
