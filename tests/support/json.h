// A strict JSON check for what the programs print: one value (RFC 8259) and
// nothing else, in valid UTF-8, no raw control character in a string.
#pragma once

#include <cstddef>
#include <string_view>

namespace json {

// A recursive descent over s_: each helper consumes what it matches, and i_ moves only forward. A
// helper that fails may leave i_ past the bytes it tried, which is harmless because failure ends
// the whole check. For the same reason an object serves for one call of valid().
class Check {
  public:
    explicit Check(std::string_view text) : s_(text) {}
    bool valid() {
        space();
        if (!value()) return false;
        space();
        // Rejects anything after the value: for "1 2" i_ stops at 2 while the size is 3.
        return i_ == s_.size();
    }

  private:
    // Going through unsigned char keeps byte 0xFF at 255, apart from the -1 that means the end.
    int peek() const { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1; }
    bool eat(char c) {
        if (peek() != static_cast<unsigned char>(c)) return false;
        ++i_;
        return true;
    }
    void space() {
        while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++i_;
    }
    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }
    bool digits() {
        const size_t from = i_;
        while (peek() >= '0' && peek() <= '9') ++i_;
        return i_ > from;
    }
    bool number() {
        eat('-');
        // A leading zero stands alone: "01" ends the number after the 0, and the caller then fails
        // on the 1.
        if (!eat('0') && !digits()) return false;
        if (eat('.') && !digits()) return false;
        if (eat('e') || eat('E')) {
            if (!eat('+')) eat('-');
            if (!digits()) return false;
        }
        return true;
    }
    bool hex() {
        const int c = peek();
        ++i_;
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    // One UTF-8 character from the lead byte c on, already taken.
    bool utf8(int c) {
        // low and high bound the first continuation byte. After E0 or F0 they exclude overlong
        // forms, after ED the surrogates, after F4 what lies above U+10FFFF. ED A0 80 fails, as A0
        // is above 9F.
        int more = 0, low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
        else
            return false;
        // The step restores 80 to BF, since only the first continuation byte has a narrower range.
        for (int k = 0; k < more; ++k, low = 0x80, high = 0xBF) {
            const int b = peek();
            if (b < low || b > high) return false;
            ++i_;
        }
        return true;
    }
    bool string() {
        if (!eat('"')) return false;
        for (;;) {
            const int c = peek();
            if (c < 0x20) return false; // the end, or a raw control character
            ++i_;
            if (c == '"') return true;
            if (c == '\\') {
                const int e = peek();
                ++i_;
                if (e == 'u') {
                    if (!hex() || !hex() || !hex() || !hex()) return false;
                } else if (e < 0 || std::string_view("\"\\/bfnrt").find(static_cast<char>(e)) ==
                                        std::string_view::npos) {
                    return false;
                }
            } else if (c >= 0x80 && !utf8(c)) {
                return false;
            }
        }
    }
    bool value() {
        // Bounds the recursion: 64 nested arrays pass, a 65th fails. The early return skips the
        // decrement, but by then the check has failed.
        if (++depth_ > 64) return false;
        bool ok = false;
        space();
        const int c = peek();
        if (c == '{') {
            ++i_;
            space();
            ok = eat('}');
            // After a comma the loop demands another key, so {"a":1,} fails in string() at the
            // closing brace.
            while (!ok) {
                space();
                if (!string()) break;
                space();
                if (!eat(':') || !value()) break;
                space();
                if (eat('}'))
                    ok = true;
                else if (!eat(','))
                    break;
            }
        } else if (c == '[') {
            ++i_;
            space();
            ok = eat(']');
            // A comma must be followed by a value: in [1,] the bracket reaches number(), which
            // finds no digit.
            while (!ok) {
                if (!value()) break;
                space();
                if (eat(']'))
                    ok = true;
                else if (!eat(','))
                    break;
            }
        } else if (c == '"') {
            ok = string();
        } else if (c == 't' || c == 'f' || c == 'n') {
            ok = word("true") || word("false") || word("null");
        } else {
            // The end of the text and stray characters come here too and fail for want of a digit.
            ok = number();
        }
        --depth_;
        return ok;
    }

    std::string_view s_;
    size_t i_ = 0;
    int depth_ = 0;
};

inline bool valid(std::string_view text) {
    return Check(text).valid();
}

} // namespace json
