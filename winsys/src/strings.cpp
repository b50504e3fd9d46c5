// The string helpers: lstr* and wsprintf.
//
// | real system                                    | here                                       |
// |------------------------------------------------|--------------------------------------------|
// | lstrcmp: the code page's collation order       | the bytes compared, unsigned               |
// | lstrcmpi: the collation, letters of either case | bytes after folding the code page's letters
// to lower case | | a null pointer: 0 or null, nothing read        | the same; null sorts before
// every string   | | lstrlen of more than 32767 bytes               | 32767 | | wsprintf: at most
// 1,024 bytes with the NUL     | the same: 1,023 characters and the NUL     | | %d, %u, %x: a
// 16-bit int on the stack          | the int argument, printed as its low 16 bits | | %ld: a 32-bit
// long                             | a long read, its low 32 bits sign-extended | | %s of a null
// pointer: a fault                  | "(null)"                                   | | an unknown
// conversion                          | its letter printed as it is                | | wvsprintf: a
// pointer to the arguments          | a va_list                                  |
#include "internal.h"
#include "seam.h"

#include <algorithm>
#include <cstring>

namespace ws {
namespace {

unsigned char fold(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: // S, O E and Z with their marks: their small letters sit 0x10 above
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F:
        return 0xFF; // capital Y with diaeresis
    default:
        return c;
    }
}

int16_t compare(LPCSTR a, LPCSTR b, bool fold_case) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (fold_case) x = fold(x), y = fold(y);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

class Output {
  public:
    explicit Output(char* buffer) : buffer_(buffer) {}
    void put(char c) {
        if (length_ < WSPRINTF_LIMIT - 1) buffer_[length_++] = c;
    }
    void repeat(char c, int n) {
        for (; n > 0; --n) put(c);
    }
    int16_t finish() {
        buffer_[length_] = '\0';
        return static_cast<int16_t>(length_);
    }

  private:
    char* buffer_;
    int length_ = 0;
};

struct Field {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
};

void pad_field(Output& out, const Field& field, const char* body, int length, const char* sign) {
    const int sign_length = static_cast<int>(std::strlen(sign));
    const int zeros = std::max(field.precision - length, 0);
    const int fill = std::max(field.width - sign_length - zeros - length, 0);
    const bool zero_fill = field.zero && !field.left && field.precision < 0;
    if (!field.left && !zero_fill) out.repeat(' ', fill);
    for (const char* s = sign; *s; ++s) out.put(*s);
    out.repeat('0', zeros + (zero_fill ? fill : 0));
    for (int i = 0; i < length; ++i) out.put(body[i]);
    if (field.left) out.repeat(' ', fill);
}

void number(Output& out, const Field& field, uint32_t magnitude, bool negative, unsigned base,
            bool upper) {
    char digits[16];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do digits[n++] = set[magnitude % base];
    while (magnitude /= base);
    std::reverse(digits, digits + n);
    const char* prefix = negative ? "-" : "";
    if (base == 16 && field.alternate) prefix = upper ? "0X" : "0x";
    pad_field(out, field, digits, n, prefix);
}

int16_t format(LPSTR buffer, LPCSTR fmt, va_list args) {
    Output out(buffer);
    for (const char* f = fmt; *f; ++f) {
        if (*f != '%') {
            out.put(*f);
            continue;
        }
        Field field;
        for (++f;; ++f) {
            if (*f == '-')
                field.left = true;
            else if (*f == '0')
                field.zero = true;
            else if (*f == '#')
                field.alternate = true;
            else
                break;
        }
        for (; *f >= '0' && *f <= '9'; ++f)
            field.width = std::min(field.width * 10 + (*f - '0'), 9999);
        if (*f == '.') {
            field.precision = 0;
            for (++f; *f >= '0' && *f <= '9'; ++f)
                field.precision = std::min(field.precision * 10 + (*f - '0'), 9999);
        }
        const bool wide = *f == 'l';
        if (wide) ++f;
        switch (*f) {
        case 'd':
        case 'i': {
            const int32_t v = wide ? static_cast<int32_t>(static_cast<uint32_t>(va_arg(args, long)))
                                   : static_cast<int16_t>(va_arg(args, int));
            const uint32_t magnitude =
                v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            number(out, field, magnitude, v < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const uint32_t v = wide ? static_cast<uint32_t>(va_arg(args, unsigned long))
                                    : static_cast<uint16_t>(va_arg(args, unsigned));
            number(out, field, v, false, *f == 'u' ? 10 : 16, *f == 'X');
            break;
        }
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            pad_field(out, Field{field.left, field.zero, false, field.width, -1}, &c, 1, "");
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            if (!s) s = "(null)";
            const size_t limit =
                field.precision < 0 ? SIZE_MAX : static_cast<size_t>(field.precision);
            const int length =
                static_cast<int>(strnlen(s, std::min<size_t>(limit, WSPRINTF_LIMIT)));
            pad_field(out, Field{field.left, field.zero, false, field.width, -1}, s, length, "");
            break;
        }
        case '\0':
            return out.finish(); // a lone % at the end
        default:
            out.put(*f); // %% among them
        }
    }
    return out.finish();
}

} // namespace
} // namespace ws

using namespace ws;

int16_t lstrlen(LPCSTR string) {
    WS_OWNER_ONLY(0);
    return string ? static_cast<int16_t>(strnlen(string, 0x7FFF)) : 0;
}

LPSTR lstrcpy(LPSTR dest, LPCSTR source) {
    WS_OWNER_ONLY(nullptr);
    if (!dest || !source) return nullptr;
    std::memmove(dest, source, std::strlen(source) + 1);
    return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR source) {
    WS_OWNER_ONLY(nullptr);
    if (!dest || !source) return nullptr;
    std::memmove(dest + std::strlen(dest), source, std::strlen(source) + 1);
    return dest;
}

int16_t lstrcmp(LPCSTR a, LPCSTR b) {
    WS_OWNER_ONLY(0);
    return compare(a, b, false);
}

int16_t lstrcmpi(LPCSTR a, LPCSTR b) {
    WS_OWNER_ONLY(0);
    return compare(a, b, true);
}

int16_t wvsprintf(LPSTR buffer, LPCSTR fmt, va_list args) {
    WS_OWNER_ONLY(0);
    if (!buffer) return 0;
    if (!fmt) return buffer[0] = '\0', 0;
    return format(buffer, fmt, args);
}

int16_t wsprintf(LPSTR buffer, LPCSTR fmt, ...) {
    WS_OWNER_ONLY(0);
    if (!buffer) return 0;
    if (!fmt) return buffer[0] = '\0', 0;
    va_list args;
    va_start(args, fmt);
    const int16_t n = format(buffer, fmt, args);
    va_end(args);
    return n;
}
