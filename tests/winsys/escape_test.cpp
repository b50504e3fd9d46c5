// Bytes from outside made safe to print (<winsys/escape.h>): text for a
// terminal, ASCII for the message trace, the inside of a JSON string; and the
// trace's lines of another application's hostile window.
#include "host.h"
#include "json.h"
#include "probe_driver.h"

#include <winsys/display.h>
#include <winsys/escape.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

// Calls winsys_escape twice: with a null buffer and size 0 it only answers the length n, then a
// buffer of n + 1 takes the text and its terminator. Both calls must answer the same n. The resize
// cuts the terminator off again, and bytes.size() rather than a C string length lets a NUL inside
// the input through.
std::string escape(int style, const std::string& bytes) {
    const size_t n = winsys_escape(style, bytes.data(), bytes.size(), nullptr, 0);
    std::string out(n + 1, '\0');
    EXPECT_EQ(winsys_escape(style, bytes.data(), bytes.size(), out.data(), out.size()), n);
    out.resize(n);
    return out;
}

// One input with the output expected of each of the three styles; what only labels a failure.
struct Case {
    const char* what;
    std::string bytes, text, ascii, json;
};

// Text keeps well-formed UTF-8 except C1 controls, ASCII escapes every byte above 0x7F, and JSON
// puts U+FFFD (EF BF BD) for each byte that belongs to no character. So E2 82 A becomes two U+FFFD
// and an A. Literals are split before an A because a hex escape takes every hex digit that
// follows, and the row with a NUL gives its length 3, since a plain literal would end at the NUL.
const Case kCases[] = {
    {"plain", "xlogo", "xlogo", "xlogo", "xlogo"},
    {"UTF-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80",
     "caf\\xC3\\xA9 \\xF0\\x9F\\x98\\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    {"a terminal's title command", "\x1B]2;owned\x07", "\\x1B]2;owned\\x07", "\\x1B]2;owned\\x07",
     "\\u001b]2;owned\\u0007"},
    {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c", "a\\\"b\\\\c", "a\\\"b\\\\c"},
    {"line ends, tab, DEL", "a\nb\r\t\x7F", "a\\x0Ab\\x0D\\x09\\x7F", "a\\x0Ab\\x0D\\x09\\x7F",
     "a\\u000ab\\u000d\\u0009\\u007f"},
    {"a NUL inside", std::string("a\0b", 3), "a\\x00b", "a\\x00b", "a\\u0000b"},
    {"C1 controls in UTF-8, and a no-break space", "\xC2\x9B\xC2\x85\xC2\xA0",
     "\\xC2\\x9B\\xC2\\x85\xC2\xA0", "\\xC2\\x9B\\xC2\\x85\\xC2\\xA0", "\\u009b\\u0085\xC2\xA0"},
    {"bytes that are no UTF-8", "\xFF\xFE", "\\xFF\\xFE", "\\xFF\\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"a sequence cut short",
     "\xE2\x82"
     "A",
     "\\xE2\\x82A", "\\xE2\\x82A",
     "\xEF\xBF\xBD\xEF\xBF\xBD"
     "A"},
    {"a stray continuation", "\x80x", "\\x80x", "\\x80x", "\xEF\xBF\xBDx"},
    {"overlong", "\xC0\xAF\xE0\x80\xAF", "\\xC0\\xAF\\xE0\\x80\\xAF", "\\xC0\\xAF\\xE0\\x80\\xAF",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80",
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"the last characters", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
     "\\xEF\\xBF\\xBF\\xF4\\x8F\\xBF\\xBF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
};

TEST(Escape, EachStyleWritesTheBytesAsItSays) {
    for (const Case& c : kCases) {
        // The EXPECTs go on after a failure, so each message needs the row's name.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(escape(WINSYS_ESCAPE_TEXT, c.bytes), c.text);
        EXPECT_EQ(escape(WINSYS_ESCAPE_ASCII, c.bytes), c.ascii);
        EXPECT_EQ(escape(WINSYS_ESCAPE_JSON, c.bytes), c.json);
    }
}

// Every pair of bytes: JSON comes out valid, text and ASCII with no control
// byte left, ASCII with nothing above 0x7F.
TEST(Escape, NoPairOfBytesGetsThrough) {
    // The counters are int because an unsigned char would wrap at 255 and never reach 256. Two
    // bytes are enough for every C1 control in UTF-8 and for every lead byte followed by a wrong
    // one.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
            const std::string j = escape(WINSYS_ESCAPE_JSON, bytes);
            // The JSON style writes only the inside of a string, so the quotes are added here
            // before parsing.
            ASSERT_TRUE(json::valid("\"" + j + "\"")) << a << " " << b << ": " << j;
            for (int style : {WINSYS_ESCAPE_TEXT, WINSYS_ESCAPE_ASCII}) {
                const std::string t = escape(style, bytes);
                for (size_t i = 0; i < t.size(); ++i) {
                    // Where char is signed, bytes from 0x80 up would be negative and fail the
                    // comparison with 0x20.
                    const auto u = static_cast<unsigned char>(t[i]);
                    ASSERT_TRUE(u >= 0x20 && u != 0x7F) << a << " " << b << ": " << t;
                    // C2 followed by 80 to 9F is U+0080 to U+009F, controls some terminals obey.
                    // C2 A0, the no-break space, is the first pair allowed through in text.
                    ASSERT_FALSE(u == 0xC2 && i + 1 < t.size() &&
                                 static_cast<unsigned char>(t[i + 1]) < 0xA0)
                        << a << " " << b;
                    if (style == WINSYS_ESCAPE_ASCII) {
                        ASSERT_LT(u, 0x80) << a << " " << b;
                    }
                }
            }
        }
}

// As snprintf: the whole length answered, the buffer filled and terminated.
TEST(Escape, ABufferTooSmallHoldsTheStartAndTheAnswerIsTheWholeLength) {
    char out[4] = {'x', 'x', 'x', 'x'};
    // The ESC becomes four characters and the bracket stays, which makes 5. Four bytes of buffer
    // hold three characters and the terminator, so the cut may fall inside an escape.
    EXPECT_EQ(winsys_escape(WINSYS_ESCAPE_TEXT, "\x1B[", 2, out, sizeof out), 5u);
    EXPECT_STREQ(out, "\\x1");
    EXPECT_EQ(winsys_escape(WINSYS_ESCAPE_JSON, "\x1B", 1, nullptr, 0), 6u);
    // Null input is fine with length 0. The buffer still holds the earlier text, so the empty
    // string below shows that a terminator is written even for no input.
    EXPECT_EQ(winsys_escape(WINSYS_ESCAPE_JSON, nullptr, 0, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
}

// Another application's window with a title and a class that would drive a
// terminal: the foreign channel writes them escaped, as every other text.
TEST(Trace, AHostileTitleAndClassOfAnotherApplicationAreEscaped) {
    // The child's half of the test: the parent below runs this same test by name with
    // TRACE_HOSTILE set, and the child makes the trace and returns before it could start a child
    // of its own.
    if (std::getenv("TRACE_HOSTILE")) {
        probe_driver_reset();
        ASSERT_TRUE(winsys_use_driver("probe")) << winsys_driver_error();
        const WinsysDriverCore& core = *probe_driver().core;
        WinsysDriverForeignWindow fw{7,
                                     "Ed it\x01\"\\",
                                     "\x1B]2;owned\x07 caf\xC3\xA9 \xFF\"q\"",
                                     RECT{30, 20, 230, 120},
                                     TRUE,
                                     0};
        const HWND w = core.foreign_created(&fw);
        ASSERT_NE(w, 0);
        // A lone 9B is no UTF-8, so it must come out as an escape like the ESC before it.
        core.foreign_renamed(w, "\x1B[2J\x9B");
        core.foreign_destroyed(w);
        return;
    }
    // The name must match this test's own, or the child would not reach the branch above.
    const host::ChildRun run =
        host::run_in_child("Trace.AHostileTitleAndClassOfAnotherApplicationAreEscaped",
                           {"TRACE_HOSTILE=1", "WINSYS_TRACE=foreign"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The class stands unquoted in the line, so its space and quote become \x20 and \x22. The
    // title is in quotes, so there a space stays and a quote becomes \".
    const std::string cls = "Ed\\x20it\\x01\\x22\\\\";
    // The number that starts each line is replaced by T so that its value does not matter; $1 puts
    // back the newline the match took. The WM_DESTROY line is expected to carry the title set by
    // the rename.
    EXPECT_EQ(std::regex_replace(run.err, std::regex("(^|\n)[0-9]+ "), "$1T "),
              "T foreign 0x0002 " + cls +
                  " WM_CREATE shown=TRUE at=(30, 20) title=\"\\x1B]2;owned\\x07 caf\\xC3\\xA9 "
                  "\\xFF\\\"q\\\"\"\n"
                  "T foreign 0x0002 " +
                  cls + " WM_SETTEXT at=(30, 20) title=\"\\x1B[2J\\x9B\"\n" + "T foreign 0x0002 " +
                  cls + " WM_DESTROY at=(30, 20) title=\"\\x1B[2J\\x9B\"\n");
}

} // namespace
