// The string helpers: lstr* and wsprintf, as old code calls them.
#include <winsys/winsys.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// Checks the string helpers by their exact results: length, copy and concatenation first, then
// comparison, then formatting. The tables pair each input with its answer, and a loop or a small
// lambda makes the calls. Buffers are filled with a marker character beforehand, so a write beyond
// the terminator shows up. Null pointers are part of the contract here: they give 0, a null result
// or a defined order. The last test passes its arguments through a variadic function of its own to
// reach wvsprintf.
TEST(Strings, LengthCopyAndConcatenation) {
    EXPECT_EQ(lstrlen("Hello"), 5);
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen("\xC9t\xE9"), 3);
    EXPECT_EQ(lstrlen(nullptr), 0);

    char buffer[16] = "xxxxxxxxxxxxxxx";
    EXPECT_EQ(lstrcpy(buffer, "abc"), buffer);
    EXPECT_STREQ(buffer, "abc");
    // "abc" and its NUL take indexes 0 to 3, so index 4 is the first byte that must still hold the
    // filler.
    EXPECT_EQ(buffer[4], 'x') << "nothing written past the NUL";
    EXPECT_EQ(lstrcat(buffer, "de"), buffer);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(lstrcat(buffer, ""), buffer);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(lstrcpy(buffer, ""), buffer);
    EXPECT_STREQ(buffer, "");

    // The copy of "" above left the buffer empty, so it gets a known text before the calls that
    // must leave it alone.
    std::strcpy(buffer, "keep");
    EXPECT_EQ(lstrcpy(buffer, nullptr), nullptr);
    EXPECT_EQ(lstrcat(buffer, nullptr), nullptr);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(lstrcpy(nullptr, "abc"), nullptr);
    EXPECT_EQ(lstrcat(nullptr, "abc"), nullptr);
}

TEST(Strings, ComparisonsOfBytesAndOfFoldedLetters) {
    struct Case {
        const char* a;
        const char* b;
        // The results are compared exactly, so -1, 0 and 1 are required and not just the sign. A
        // null pointer sorts before the empty string and equals another null.
        int16_t cmp, cmpi;
    } cases[] = {
        {"abc", "abc", 0, 0},      {"abc", "abd", -1, -1},
        {"abd", "abc", 1, 1},      {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},       {"", "", 0, 0},
        {"", "a", -1, -1},         {"ABC", "abc", -1, 0},
        {"Hello", "hELLO", -1, 0}, {"a", "B", 1, -1}, // folded, a sorts before b
        {"_", "a", -1, -1}, // folding to lower case keeps _ before the letters
        {"_", "A", 1, -1},         {"\xC9t\xE9", "\xE9T\xC9", -1, 0}, // E acute, Latin-1
        {"\x8A", "\x9A", -1, 0},                                      // S caron, code page 1252
        {"\x9F", "\xFF", -1, 0},                                      // Y diaeresis
        {"\xD7", "\xF7", -1, -1}, // the multiplication and division signs are no letters
        {"\xE9", "e", 1, 1},      // bytes above 0x7F sort after ASCII, unsigned
        {nullptr, nullptr, 0, 0},  {nullptr, "", -1, -1},
        {"", nullptr, 1, 1},       {nullptr, "a", -1, -1},
    };
    for (const Case& c : cases) {
        // Building a std::string from a null pointer is undefined, and the last rows hold nulls,
        // so the label puts in a word instead.
        const std::string what = std::string(c.a ? c.a : "null") + " / " + (c.b ? c.b : "null");
        EXPECT_EQ(lstrcmp(c.a, c.b), c.cmp) << what;
        EXPECT_EQ(lstrcmpi(c.a, c.b), c.cmpi) << what;
    }
}

TEST(Strings, WsprintfFormats) {
    struct Case {
        // The text is copied out, because the buffer it was formatted in ends with the lambda
        // call.
        std::string expected;
        int16_t length;
    };
    // The arguments are taken by value, so a literal arrives as a plain const char* and an int or
    // a long keeps its own type on the way to wsprintf.
    auto run = [](auto... args) {
        char buffer[WSPRINTF_LIMIT + 16];
        std::memset(buffer, '*', sizeof buffer);
        const int16_t n = wsprintf(buffer, args...);
        return Case{buffer, n};
    };
    // All the formatting happens while this array is being built; the loop below only compares.
    struct Row {
        Case got;
        const char* expected;
    } rows[] = {
        {run("plain"), "plain"},
        {run("%d", 42), "42"},
        {run("%i", -42), "-42"},
        {run("%d", 32767), "32767"},
        {run("%d", 32768), "-32768"}, // an int is 16 bits
        {run("%d", 70000), "4464"},   // 70000 - 65536
        {run("%u", -1), "65535"},
        {run("%u", 65536 + 7), "7"},
        {run("%x", 0xBEEF), "beef"},
        {run("%X", 0xBEEF), "BEEF"},
        {run("%x", 0x12345), "2345"},
        {run("%#x", 255), "0xff"},
        {run("%#X", 255), "0XFF"},
        {run("%ld", 100000L), "100000"},
        {run("%ld", -100000L), "-100000"},
        {run("%ld", static_cast<long>(0x100000005LL)), "5"}, // the upper bits are not a LONG's
        {run("%ld", static_cast<long>(0xFFFFFFFFLL)), "-1"}, // its low 32, sign-extended
        {run("%ld", static_cast<LONG>(-7)), "-7"},           // a LONG passes as well
        {run("%lu", static_cast<long>(0xFFFFFFFFLL)), "4294967295"},
        {run("%lu", static_cast<long>(0x7FFFFFFF00000003LL)), "3"},
        {run("%lx", static_cast<long>(0xABCDEF0123LL)), "cdef0123"},
        {run("%lX", 0xDEADBEEFL), "DEADBEEF"},
        {run("%li", static_cast<LONG>(-2147483647 - 1)), "-2147483648"},
        {run("%c%c", 'o', 'k'), "ok"},
        {run("%s", "text"), "text"},
        {run("%s", static_cast<const char*>(nullptr)), "(null)"},
        {run("%.3s", "abcdef"), "abc"},
        {run("%.0s|", "abc"), "|"},
        {run("%5d|", 42), "   42|"},
        {run("%-5d|", 42), "42   |"},
        {run("%05d", 42), "00042"},
        {run("%05d", -42), "-0042"},
        {run("%-05d|", 42), "42   |"},
        {run("%.4d", 7), "0007"},
        {run("%08lX", 0xBEEFL), "0000BEEF"},
        {run("%6s|", "ab"), "    ab|"},
        {run("%-6s|", "ab"), "ab    |"},
        {run("%6.1s|", "ab"), "     a|"},
        {run("%3c|", 'x'), "  x|"},
        {run("%2d", 12345), "12345"},
        {run("100%%"), "100%"},
        {run("%y"), "y"},
        {run("end%"), "end"},
        {run("%d and %s and %ld", 1, "two", 3L), "1 and two and 3"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.got.expected, r.expected);
        // The returned length leaves out the NUL, as strlen does.
        EXPECT_EQ(r.got.length, static_cast<int16_t>(std::strlen(r.expected))) << r.expected;
    }
}

TEST(Strings, WsprintfStoresAtMost1023CharactersAndTheNul) {
    // These strings must outlive the table, which keeps only their c_str() pointers.
    const std::string long_text(2000, 'a');
    const std::string just_fits(1023, 'a'), one_less(1022, 'a');
    struct Case {
        const char* format;
        const char* arg;
        // The characters stored before the NUL. The arguments lie above, at and just below the
        // limit, and the last row shows that padding counts towards it like text.
        size_t shown;
    } cases[] = {
        {"%s", long_text.c_str(), 1023},
        {"%s", just_fits.c_str(), 1023},
        {"%s", one_less.c_str(), 1022},
        {"%2000s", "b", 1023},
    };
    for (const Case& c : cases) {
        std::string buffer(WSPRINTF_LIMIT + 100, '*');
        // The return value is what was stored, 1023, and not the 2000 characters the full result
        // would have needed.
        EXPECT_EQ(wsprintf(buffer.data(), c.format, c.arg), static_cast<int16_t>(c.shown))
            << c.format;
        EXPECT_EQ(buffer[c.shown], '\0') << c.format;
        EXPECT_EQ(buffer[c.shown + 1], '*') << c.format << ": nothing past the NUL";
    }
    char small[8] = "*******";
    EXPECT_EQ(wsprintf(nullptr, "%d", 1), 0);
    // A null format still writes the terminator: the stars are gone and the buffer reads as empty.
    EXPECT_EQ(wsprintf(small, nullptr), 0);
    EXPECT_STREQ(small, "");
}

// Stands for a caller's own printf-like function: it opens the argument list, lends it to
// wvsprintf and closes it before returning the length.
int16_t forward(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int16_t n = wvsprintf(buffer, format, args);
    va_end(args);
    return n;
}

TEST(Strings, WvsprintfTakesTheArgumentsOfAnotherCall) {
    char buffer[64];
    // The narrowing is the same through a va_list: the int keeps its low 16 bits and the long its
    // low 32. "x=4464" is 6 characters, the space 1 and "(ffffffff)" 10, which makes 17.
    EXPECT_EQ(forward(buffer, "%s=%d (%lx)", "x", 70000, static_cast<long>(0x1FFFFFFFFLL)), 17);
    EXPECT_STREQ(buffer, "x=4464 (ffffffff)");
    EXPECT_EQ(forward(nullptr, "%d", 1), 0);
}

} // namespace
