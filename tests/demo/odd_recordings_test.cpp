// Odd recordings, each with one clear word: CR and CR LF line ends, a NUL byte,
// a header without rows, bytes that would drive a terminal; read by the
// streaming reader across its buffer's edge and replayed by demo_host.
#include "command.h"
#include "files.h"

#include <demo/recording.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kHeader = "record timestamp,client timestamp,button,state,x,y";

struct Replayed {
    int status = -1;
    std::string out, err;
};

Replayed replay(const std::string& recording) {
    files::ScratchDir dir;
    const std::string path = dir.path("t.csv"), err = dir.path("err");
    files::write(path, recording);
    std::string line = "'";
    line += DEMO_HOST;
    line += "' --replay '" + path + "' --desktop-size 800x600 --json 2>'" + err + "'";
    command::Result r = command::run(line);
    Replayed out{r.status, r.out, files::read(err)};
    // The recording's name is the scratch path: the words after it are what counts.
    for (std::string* text : {&out.out, &out.err})
        for (size_t at; (at = text->find(path)) != std::string::npos;)
            text->replace(at, path.size(), "t.csv");
    return out;
}

struct Odd {
    const char* what;
    std::string recording;
    int status;
    const char* summary; // the start of the JSON line
    std::string said;    // in the output, or on standard error with status 2
};

void PrintTo(const Odd& o, std::ostream* os) {
    *os << o.what;
}

class OddRecording : public ::testing::TestWithParam<Odd> {};

TEST_P(OddRecording, ReplaysWithOneClearWord) {
    const Odd& o = GetParam();
    const Replayed r = replay(o.recording);
    EXPECT_EQ(r.status, o.status) << r.out << r.err;
    const size_t json = r.out.rfind("\n{");
    ASSERT_NE(json, std::string::npos) << r.out;
    EXPECT_EQ(r.out.compare(json + 1, std::string(o.summary).size(), o.summary), 0) << r.out;
    const std::string& where = o.status == 2 ? r.err : r.out;
    EXPECT_NE(where.find(o.said), std::string::npos) << "out:\n" << r.out << "err:\n" << r.err;
    if (o.status != 2) {
        EXPECT_EQ(r.err, "");
    }
}

const std::string kRows[] = {"0.1,0.1,NoButton,Move,10,20", "0.2,0.2,NoButton,Move,40,60",
                             "0.3,0.3,NoButton,Move,45,72"};

std::string joined(const char* end) {
    return kHeader + end + kRows[0] + end + kRows[1] + end + kRows[2] + end;
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, OddRecording,
    ::testing::Values(
        Odd{"CR line ends", joined("\r"), 0,
            "{\"rows\":3,\"replayed\":3,\"left_out\":0,\"skipped\":0,\"step_reports\":2,",
            "replayed"},
        Odd{"CR LF line ends", joined("\r\n"), 0,
            "{\"rows\":3,\"replayed\":3,\"left_out\":0,\"skipped\":0,\"step_reports\":2,",
            "replayed"},
        Odd{"LF, CR LF and CR mixed, blank lines between",
            kHeader + "\r\n" + kRows[0] + "\r\r\n" + kRows[1] + "\n\r" + kRows[2], 0,
            "{\"rows\":3,\"replayed\":3,\"left_out\":0,\"skipped\":0,\"step_reports\":2,",
            "replayed"},
        Odd{"a NUL byte in a row",
            kHeader + "\n" + kRows[0] + "\n0.2,0.2,NoButton,Move,40,6" + std::string(1, '\0') +
                "0\n" + kRows[2] + "\n",
            0, "{\"rows\":3,\"replayed\":2,\"left_out\":0,\"skipped\":1,",
            "line 3: skipped: a NUL byte at column 27\n"},
        Odd{"a NUL byte in a comment, a header and a blank line",
            "# dpi:" + std::string(1, '\0') + "\n" + kHeader + std::string(1, '\0') + "\n \t" +
                std::string(1, '\0') + "\n" + kRows[0] + "\n",
            0, "{\"rows\":4,\"replayed\":1,\"left_out\":0,\"skipped\":3,",
            "line 1: skipped: a NUL byte at column 7\n"
            "line 2: skipped: a NUL byte at column 51\n"
            "line 3: skipped: a NUL byte at column 3\n"},
        Odd{"the header and no row", "# dpi: 120\n" + kHeader + ",keys\r\n", 2,
            "{\"rows\":0,\"replayed\":0,",
            "demo_host: t.csv: no row replayed: it has the header and no row\n"},
        Odd{"nothing but blank lines and comments", "\n# a note\n\r\n", 2,
            "{\"rows\":0,\"replayed\":0,",
            "demo_host: t.csv: no row replayed: it holds no header and no row\n"},
        Odd{"every row skipped or left out",
            kHeader + "\n0.1,0.1,NoButton,Move,x,1\n0.2,0.2,Scroll,Down,1,1\n", 2,
            "{\"rows\":2,\"replayed\":0,\"left_out\":1,\"skipped\":1,",
            "demo_host: t.csv: no row replayed: all its 2 rows were skipped or left out\n"},
        Odd{"a field that would drive a terminal",
            kHeader + "\n" + kRows[0] + "\n0.2,0.2,NoButton,Move,\x1B[2J\xFF,7\n", 0,
            "{\"rows\":2,\"replayed\":1,\"left_out\":0,\"skipped\":1,",
            "line 3: skipped: x \"\\x1B[2J\\xFF\" is not a whole number\n"},
        Odd{"a header of another layout that would drive a terminal", "\x1B]2;owned\x07,y\n10,20\n",
            2, "{\"rows\":1,\"replayed\":0,",
            "no row replayed; its header is \"\\x1B]2;owned\\x07,y\", not \"record timestamp,"}));

// The reader's rows of a file, by line number and kind.
std::vector<std::pair<uint64_t, demo::RowKind>> rows_of(const std::string& text) {
    files::ScratchDir dir;
    const std::string path = dir.path("t.csv");
    files::write(path, text);
    demo::RecordingReader reader;
    EXPECT_TRUE(reader.open(path.c_str()));
    std::vector<std::pair<uint64_t, demo::RowKind>> out;
    for (demo::RecordingRow row; reader.next(row);) out.emplace_back(row.line, row.kind);
    EXPECT_EQ(reader.bytes_consumed(), text.size());
    return out;
}

constexpr size_t kBuffer = 1 << 16; // the reader's

// A line end split by the edge of the reader's buffer is one line end: a CR
// as the buffer's last byte, its LF (or the next row) the next buffer's first.
TEST(OddRecordingReader, ALineEndAcrossTheBuffersEdgeIsOne) {
    using demo::RowKind;
    const std::string head = kHeader + "\r\n";
    // The first row padded with spaces, which the fields lose, so that its CR
    // is the buffer's last byte.
    std::string first = kRows[0];
    first.append(kBuffer - 1 - head.size() - first.size(), ' ');
    EXPECT_EQ(rows_of(head + first + "\r\n" + kRows[1] + "\r\n"),
              (std::vector<std::pair<uint64_t, RowKind>>{{2, RowKind::Move}, {3, RowKind::Move}}));
    EXPECT_EQ(rows_of(head + first + "\r" + kRows[1] + "\r"),
              (std::vector<std::pair<uint64_t, RowKind>>{{2, RowKind::Move}, {3, RowKind::Move}}));
    // A line that fills the whole buffer, a CR alone after it: the next row
    // is a row of its own.
    const std::string overlong(kBuffer - 1, 'x');
    EXPECT_EQ(rows_of(head + overlong + "\r" + kRows[1] + "\r"),
              (std::vector<std::pair<uint64_t, RowKind>>{{2, RowKind::Bad}, {3, RowKind::Move}}));
    EXPECT_EQ(rows_of(head + overlong + "\r\n" + kRows[1]),
              (std::vector<std::pair<uint64_t, RowKind>>{{2, RowKind::Bad}, {3, RowKind::Move}}));
}

} // namespace
