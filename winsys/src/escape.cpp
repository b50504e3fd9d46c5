// Escaping of bytes from outside: text that no terminal takes for a command,
// and JSON strings that are valid UTF-8 whatever came in.
#include "escape.h"
#include "internal.h"
#include "thread.h"

#include <winsys/escape.h>

#include <algorithm>
#include <cstring>

namespace ws {
namespace {

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence at s (1 to 4), or 0 when the byte there
// starts none: a stray continuation, an overlong form, a surrogate, past
// U+10FFFF, or a sequence cut short.
size_t sequence(const unsigned char* s, size_t n) {
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (n < length || s[1] < low || s[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!continuation(s[i])) return 0;
    return length;
}

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

void hex_byte(std::string& out, unsigned char c) {
    out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
}

} // namespace

void escape_append(std::string& out, int style, const char* bytes, size_t length) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    const bool json = style == WINSYS_ESCAPE_JSON;
    for (size_t i = 0; i < length;) {
        const unsigned char c = s[i];
        if (c == '"' || c == '\\') {
            out += {'\\', static_cast<char>(c)};
            ++i;
            continue;
        }
        const size_t n =
            style == WINSYS_ESCAPE_ASCII && c >= 0x80 ? 0 : sequence(s + i, length - i);
        // C0 controls, DEL, and C1 controls written in UTF-8 (U+0080-U+009F).
        const bool control =
            n == 1 ? (c < 0x20 || c == 0x7F) : n == 2 && c == 0xC2 && s[i + 1] < 0xA0;
        if (n == 0) {
            if (json)
                out += "\xEF\xBF\xBD"; // U+FFFD for each byte that is not UTF-8
            else
                hex_byte(out, c);
            ++i;
        } else if (control) {
            if (json) {
                const unsigned char code = n == 1 ? c : s[i + 1];
                out += {'\\', 'u', '0', '0', kLowerHex[code >> 4], kLowerHex[code & 0xF]};
            } else {
                for (size_t k = 0; k < n; ++k) hex_byte(out, s[i + k]);
            }
            i += n;
        } else {
            out.append(bytes + i, n);
            i += n;
        }
    }
}

} // namespace ws

size_t winsys_escape(int style, const char* bytes, size_t length, char* out, size_t size) {
    WS_ANY_THREAD("the caller's bytes only");
    std::string text;
    if (bytes && !ws::failing_with(false, [&] {
            text.reserve(length + 16);
            ws::escape_append(text, style, bytes, length);
            return true;
        }))
        text.clear(); // no memory: nothing rather than a part
    if (out && size > 0) {
        const size_t n = std::min(text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
    }
    return text.size();
}
