// The recording reader: row parsing, and streaming through its fixed buffer.
#include "files.h"

#include <demo/recording.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using demo::Button;
using demo::RowKind;

// The button and position have defaults, so a case for a Bad or Range row can give just its text
// and its kind. The test returns before it looks at those fields for these two kinds.
struct RowCase {
    const char* line;
    RowKind kind;
    Button button = Button::None;
    int16_t x = 0, y = 0;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// RowCase. Without it a failing case would be shown as the raw bytes of the struct, pointer
// included, instead of the row's text.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class ParseRow : public ::testing::TestWithParam<RowCase> {};

// The enums are cast to int so that a mismatch prints as two numbers, with the row's text after
// them.
TEST_P(ParseRow, Classifies) {
    const RowCase& c = GetParam();
    demo::RecordingRow row = demo::parse_recording_row(c.line);
    EXPECT_EQ(static_cast<int>(row.kind), static_cast<int>(c.kind)) << c.line;
    // A refused row promises nothing about its button and 16-bit position, so they are left
    // unchecked. What a Range row does keep is tested further down, in the raw position.
    if (c.kind == RowKind::Bad || c.kind == RowKind::Range) return;
    EXPECT_EQ(static_cast<int>(row.button), static_cast<int>(c.button)) << c.line;
    EXPECT_EQ(row.x, c.x) << c.line;
    EXPECT_EQ(row.y, c.y) << c.line;
}

// The limits stand in pairs: -32768 and 32767 are taken, -32769 and 32768 are Range. A whole
// number too large even for 64 bits is still Range, while "12x" and "1.5" are Bad. A comma after y
// makes an empty seventh field, which counts as no keys, but a comma after "shift" makes an eighth
// field and the row is Bad. Blanks around the button and state are dropped, and 1e999 is refused
// because it overflows a double.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseRow,
    ::testing::Values(
        RowCase{"0.1,0.1,NoButton,Move,10,20", RowKind::Move, Button::None, 10, 20},
        RowCase{"0.1,0.1,NoButton,Drag,11,21", RowKind::Move, Button::None, 11, 21},
        RowCase{"0.1,0.1,Left,Drag,12,22", RowKind::Move, Button::Left, 12, 22},
        RowCase{"0.1,0.1,Left,Pressed,5,6", RowKind::Press, Button::Left, 5, 6},
        RowCase{"0.1,0.1,Right,Released,7,8", RowKind::Release, Button::Right, 7, 8},
        RowCase{"0.1,0.1,Scroll,Up,5,6", RowKind::Wheel, Button::None, 5, 6},
        RowCase{"0.1,0.1,Scroll,Down,5,6", RowKind::Wheel, Button::None, 5, 6},
        RowCase{"3,4, Left , Pressed ,1,2", RowKind::Press, Button::Left, 1, 2},
        RowCase{"0.1,0.1,NoButton,Move,-32768,32767", RowKind::Move, Button::None, -32768, 32767},
        RowCase{"0.1,0.1,NoButton,Move,65535,65535", RowKind::Range},
        RowCase{"0.1,0.1,NoButton,Move,-32769,0", RowKind::Range},
        RowCase{"0.1,0.1,NoButton,Move,0,32768", RowKind::Range},
        RowCase{"0.1,0.1,NoButton,Move,99999999999999999999999,0", RowKind::Range},
        RowCase{"0.1,0.1,NoButton,Pressed,5,6", RowKind::Bad},
        RowCase{"0.1,0.1,Middle,Move,1,1", RowKind::Bad},
        RowCase{"0.1,0.1,NoButton,Hover,1,1", RowKind::Bad},
        RowCase{"x,0.1,NoButton,Move,1,1", RowKind::Bad},
        RowCase{"0.1,,NoButton,Move,1,1", RowKind::Bad},
        RowCase{"0.1,0.1,NoButton,Move,1", RowKind::Bad},
        RowCase{"0.1,0.1,NoButton,Move,1,2,3", RowKind::Bad},
        RowCase{"0.1,0.1,NoButton,Move,1.5,2", RowKind::Bad},
        RowCase{"0.1,0.1,NoButton,Move,12x,40", RowKind::Bad},
        RowCase{"0.1,0.1,NoButton,Move,,0", RowKind::Bad}, RowCase{"", RowKind::Bad},
        RowCase{"0.1,0.1,Right,Pressed,5,6,", RowKind::Press, Button::Right, 5, 6},
        RowCase{"0.1,0.1,Right,Pressed,5,6,shift+ctrl", RowKind::Press, Button::Right, 5, 6},
        RowCase{"0.1,0.1,Right,Pressed,5,6,meta", RowKind::Bad},
        RowCase{"0.1,0.1,Right,Pressed,5,6,shift,", RowKind::Bad},
        RowCase{"nan,0.1,NoButton,Move,1,1", RowKind::Bad},
        RowCase{"0.1,inf,NoButton,Move,1,1", RowKind::Bad},
        RowCase{"1e999,0.1,NoButton,Move,1,1", RowKind::Bad}));

struct ReasonCase {
    const char* line;
    const char* reason;
};

void PrintTo(const ReasonCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class SkipReason : public ::testing::TestWithParam<ReasonCase> {};

// The reason is built from the parsed row alone, so the row has to carry enough of its text for
// the message to quote the field that failed.
TEST_P(SkipReason, NamesTheFieldAndItsText) {
    EXPECT_EQ(demo::skip_reason(demo::parse_recording_row(GetParam().line)), GetParam().reason);
}

// A row is refused with one reason, that of a particular field or of the row as a whole. NoButton
// and Pressed are both known words, and it is the pair that is refused. Two commas after y make
// eight fields, reported as "8+", so the count is not exact from there on. The position message
// gives both numbers, even where one alone would be out of range.
INSTANTIATE_TEST_SUITE_P(
    Table, SkipReason,
    ::testing::Values(
        ReasonCase{"nan,0.1,NoButton,Move,1,1", "record timestamp \"nan\" is not a finite number"},
        ReasonCase{"0.1,-inf,NoButton,Move,1,1",
                   "client timestamp \"-inf\" is not a finite number"},
        ReasonCase{"x,0.1,NoButton,Move,1,1", "record timestamp \"x\" is not a number"},
        ReasonCase{"0.1,0.1,Middle,Move,1,1",
                   "button \"Middle\" is not NoButton, Left, Right or Scroll"},
        ReasonCase{"0.1,0.1,NoButton,Hover,1,1",
                   "state \"Hover\" is not Move, Drag, Pressed, Released, Up or Down"},
        ReasonCase{"0.1,0.1,NoButton,Pressed,5,6",
                   "button \"NoButton\" cannot be pressed or released"},
        ReasonCase{"0.1,0.1,NoButton,Move,12x,40", "x \"12x\" is not a whole number"},
        ReasonCase{"0.1,0.1,NoButton,Move,1,", "y \"\" is not a whole number"},
        ReasonCase{"0.1,0.1,NoButton,Move,1,1,hyper",
                   "keys \"hyper\" is not shift, ctrl or alt, or some joined by +"},
        ReasonCase{"0.1,0.1,NoButton,Move,1", "5 fields, where 6 or 7 are wanted"},
        ReasonCase{"0.1,0.1,NoButton,Move,1,1,,", "8+ fields, where 6 or 7 are wanted"},
        ReasonCase{"0.1,0.1,NoButton,Move,65535,-40000",
                   "position (65535, -40000) outside the signed 16-bit range"}));

// The raw fields must be wider than 16 bits: cut down to 16, 65535 would read as -1 and -40000 as
// 25536, and the report would name a position that is not in the file.
TEST(ParseRow, KeepsTheRecordTimestampAndTheRawPositionOutOfRange) {
    demo::RecordingRow row =
        demo::parse_recording_row("599.782000065,599.762,NoButton,Move,65535,-40000");
    EXPECT_DOUBLE_EQ(row.seconds, 599.782000065);
    EXPECT_EQ(row.raw_x, 65535);
    EXPECT_EQ(row.raw_y, -40000);
}

// "nan" counts as a number here although a row starting with it is Bad. Such a line therefore
// stays a row that gets reported, instead of vanishing as a header. An empty line is no header
// either.
TEST(RecordingHeader, IsTheLineWhoseFirstFieldIsNoNumber) {
    EXPECT_TRUE(demo::is_recording_header("record timestamp,client timestamp,button,state,x,y"));
    EXPECT_TRUE(demo::is_recording_header("x,y"));
    EXPECT_FALSE(demo::is_recording_header("0.0,0.0,NoButton,Move,65,1024"));
    EXPECT_FALSE(demo::is_recording_header("nan,0.0,NoButton,Move,65,1024"));
    EXPECT_FALSE(demo::is_recording_header(""));
}

// Being a header and being the expected header are separate questions: "x,y" passes the first and
// fails the second. The order of the columns counts, so y before x is refused, and only the keys
// column may be missing.
TEST(RecordingHeader, TheExpectedOneHasSixColumnsOrSevenWithTheKeys) {
    EXPECT_TRUE(demo::is_expected_header("record timestamp,client timestamp,button,state,x,y"));
    EXPECT_TRUE(
        demo::is_expected_header("record timestamp,client timestamp,button,state,x,y,keys"));
    EXPECT_FALSE(demo::is_expected_header("record timestamp,client timestamp,button,state,y,x"));
    EXPECT_FALSE(demo::is_expected_header("x,y"));
}

class RecordingFile : public ::testing::Test {
  protected:
    // Each test gets a path from its own name, and the file itself appears only when the test
    // writes it. The name of a parameterised test ends in something like "/0", and with the slash
    // left in, the path would point into a directory that does not exist.
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_'); // a parameterised test's
        path_ =
            std::filesystem::temp_directory_path() /
            ("demo_recording_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + name + ".csv");
    }
    // Removing a file that was not created is no error for std::filesystem::remove, so a test may
    // end before it has written anything.
    void TearDown() override { std::filesystem::remove(path_); }
    // Binary mode keeps the "\r\n" and "\n" of the text as given. The stream is a temporary that
    // closes at the end of the statement, so the bytes are in the file before a reader opens it.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::filesystem::path path_;
};

TEST_F(RecordingFile, NumbersLinesAndPassesOverHeaderBlankLinesAndLineEnds) {
    write("record timestamp,client timestamp,button,state,x,y\r\n"
          "0.0,0.0,NoButton,Move,1,2\r\n"
          "\n"
          "0.5,0.5,garbage\n"
          "1.0,1.0,Left,Pressed,3,4"); // no line end at the end of the file
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    demo::RecordingRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 2u);
    EXPECT_EQ(row.kind, RowKind::Move);
    // This line ends in "\r\n"; a carriage return left on it would make y "2\r", which is no whole
    // number.
    EXPECT_EQ(row.y, 2);
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 4u);
    EXPECT_EQ(row.kind, RowKind::Bad);
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 5u);
    EXPECT_EQ(row.kind, RowKind::Press);
    EXPECT_EQ(row.x, 3);
    EXPECT_FALSE(reader.next(row));
    // The bytes passed over, such as the header and the line ends, count as consumed too. The two
    // figures meet exactly at the end, also when the last line has no line end.
    EXPECT_EQ(reader.bytes_consumed(), reader.file_size());
}

TEST_F(RecordingFile, AHeaderIsKnownByItsTextWhereverItStands) {
    // A byte-order mark and blank lines before it; the same header again where
    // two recordings were joined; any other text later is a bad row.
    write("\xEF\xBB\xBF\n\nx,y\n0.0,0.0,NoButton,Move,1,2\n"
          "record timestamp,client timestamp,button,state,x,y\n"
          "x,y\n");
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    demo::RecordingRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 4u);
    EXPECT_EQ(row.kind, RowKind::Move);
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 6u);
    EXPECT_EQ(row.kind, RowKind::Bad);
    EXPECT_FALSE(reader.next(row));
    EXPECT_TRUE(reader.has_header());
    EXPECT_EQ(reader.header(), "x,y");
    EXPECT_FALSE(demo::is_expected_header(reader.header()));
}

TEST_F(RecordingFile, AByteOrderMarkOnAFileWithoutHeaderKeepsTheFirstRow) {
    // The literal is split after the mark because a hex escape takes in as many hex digits as
    // follow: joined to the row, "\xBF" would run on into "0". If the reader left the mark on the
    // line, the first field would be no number, and the row would be lost as a header.
    write("\xEF\xBB\xBF"
          "0.0,0.0,NoButton,Move,1,2\n0.1,0.1,NoButton,Move,3,4\n");
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    demo::RecordingRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 1u);
    EXPECT_EQ(row.kind, RowKind::Move);
    EXPECT_EQ(row.x, 1);
    EXPECT_FALSE(reader.has_header());
}

TEST_F(RecordingFile, WrittenWithItsKeysAndReadBack) {
    demo::RecordingWriter writer;
    ASSERT_TRUE(writer.open(path_.c_str()));
    // The time goes in as milliseconds and comes back as seconds, 1500 as 1.5. The keys are bits
    // joined with |, written as names in the seventh column and read back into the same bits; 0
    // stands for none.
    EXPECT_TRUE(writer.row(1500, "Right", "Pressed", 30, 40, demo::kKeyShift | demo::kKeyAlt));
    EXPECT_TRUE(writer.row(1600, "NoButton", "Move", 31, 41, 0));
    ASSERT_TRUE(writer.commit());
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    demo::RecordingRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_TRUE(demo::is_expected_header(reader.header()));
    EXPECT_EQ(row.kind, RowKind::Press);
    EXPECT_EQ(row.keys, demo::kKeyShift | demo::kKeyAlt);
    EXPECT_DOUBLE_EQ(row.seconds, 1.5);
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.kind, RowKind::Move);
    EXPECT_EQ(row.keys, 0);
    EXPECT_FALSE(reader.next(row));
}

// Written before the header, the density is what a reader without comments
// takes for the header, the real header after it passed over as where recordings
// were joined; this reader takes it to the last digit.
TEST_F(RecordingFile, TheDensityGoesBeforeTheHeaderAndIsReadBackExactly) {
    // Seventeen significant digits are enough to tell any double from its neighbours. Rounded to
    // six, the file would say 100.037, and the exact comparison of density() below would fail.
    const double dpi = 100.03692307692307;
    demo::RecordingWriter writer;
    ASSERT_TRUE(writer.open(path_.c_str(), dpi));
    EXPECT_TRUE(writer.row(1500, "NoButton", "Move", 30, 40, 0));
    ASSERT_TRUE(writer.commit());
    std::ifstream in(path_);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "# dpi: 100.03692307692307");
    EXPECT_TRUE(demo::is_recording_header(first));
    EXPECT_TRUE(demo::is_expected_header(second));
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    demo::RecordingRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(reader.density(), dpi);
    EXPECT_EQ(row.line, 3u);
    EXPECT_EQ(row.kind, RowKind::Move);
    EXPECT_EQ(reader.header(), demo::kRecordingHeader);
    EXPECT_FALSE(reader.next(row));
}

TEST_F(RecordingFile, CommentsArePassedOverAndOnlyADensityBeforeTheFirstRowCounts) {
    write("# a note before the header\n"
          "record timestamp,client timestamp,button,state,x,y\n"
          "  #dpi:120\n"
          "# dpi: 130\n"
          "0.0,0.0,NoButton,Move,1,2\n"
          "# dpi: 150, where a second recording was joined\n"
          "0.1,0.1,NoButton,Move,3,4\n");
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    // Zero means that no density is known. Opening the file does not look ahead for one; it is
    // there after next() has read up to the first row.
    EXPECT_EQ(reader.density(), 0);
    demo::RecordingRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 5u);
    EXPECT_EQ(row.kind, RowKind::Move);
    EXPECT_EQ(reader.density(), 120);
    EXPECT_TRUE(demo::is_expected_header(reader.header()));
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 7u);
    EXPECT_EQ(row.kind, RowKind::Move);
    EXPECT_EQ(reader.density(), 120);
    EXPECT_FALSE(reader.next(row));
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class BadDensity : public RecordingFile, public ::testing::WithParamInterface<const char*> {};

// Other comments are passed over in silence, but a density that cannot be used comes back from
// next() as a Bad row with its line number. The density then stays 0 and the rows after it are
// read as usual.
TEST_P(BadDensity, IsABadRowNamingItAndTheRecordingHasNone) {
    write(std::string(GetParam()) + "\nrecord timestamp,client timestamp,button,state,x,y\n" +
          "0.0,0.0,NoButton,Move,1,2\n");
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    demo::RecordingRow row;
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.line, 1u);
    EXPECT_EQ(row.kind, RowKind::Bad);
    // "# dpi:" is six characters long, and one more is dropped if a space follows: "# dpi: 0.5"
    // gives "0.5". For "# dpi:" alone, index 6 is the terminating null and substr(6) gives an
    // empty string.
    const std::string value = std::string(GetParam()).substr(6 + (GetParam()[6] == ' '));
    EXPECT_EQ(demo::skip_reason(row), "dpi \"" + value + "\" is not a number from 1 to 10000");
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.kind, RowKind::Move);
    EXPECT_EQ(reader.density(), 0);
}

// 0, 0.5, -96 and 1e9 are proper numbers outside 1 to 10000; "96 dpi" starts with a good number
// and fails for the text after it.
INSTANTIATE_TEST_SUITE_P(Values, BadDensity,
                         ::testing::Values("# dpi: abc", "# dpi: 0", "# dpi: 0.5", "# dpi: 1e9",
                                           "# dpi: nan", "# dpi: -96", "# dpi: 96 dpi", "# dpi:"));

// A directory can be opened for reading, and it is the read that fails, with EISDIR. next()
// returns false just as at the end of a recording, so a caller has to look at error() to tell the
// two apart.
TEST(RecordingReader, AReadErrorIsNoEndOfRecording) {
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(std::filesystem::temp_directory_path().c_str()));
    demo::RecordingRow row;
    EXPECT_FALSE(reader.next(row));
    EXPECT_EQ(reader.error(), EISDIR);
}

TEST_F(RecordingFile, ALineLongerThanTheBufferIsOneBadRow) {
    std::string text = "0.0,0.0,NoButton,Move,1,1\n";
    text += "0.1,0.1,NoButton,Move," + std::string(200000, '7') + ",1\n";
    text += "0.2,0.2,Right,Released,9,9\n";
    write(text);
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    demo::RecordingRow row;
    ASSERT_TRUE(reader.next(row));
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.kind, RowKind::Bad);
    EXPECT_EQ(row.line, 2u);
    ASSERT_TRUE(reader.next(row));
    EXPECT_EQ(row.kind, RowKind::Release);
    EXPECT_EQ(row.line, 3u);
    EXPECT_EQ(row.x, 9);
    EXPECT_FALSE(reader.next(row));
}

// A row is at least 36 bytes, so the text is over 3.5 million bytes long. The lengths vary with
// the numbers, which makes the refills cut rows at many different places.
TEST_F(RecordingFile, StreamsRowsAcrossManyBufferRefills) {
    std::string text = "record timestamp,client timestamp,button,state,x,y\n";
    const int kRows = 100000;
    long long expected = 0;
    for (int i = 0; i < kRows; ++i) {
        int x = i % 1920, y = (i * 7) % 1080;
        // x and y have different weights, so a row with the two swapped changes the sum, unless
        // they are equal.
        expected += x * 3 + y;
        text += std::to_string(i * 0.01) + "," + std::to_string(i * 0.01) + ",NoButton,Move," +
                std::to_string(x) + "," + std::to_string(y) + "\n";
    }
    write(text);
    demo::RecordingReader reader;
    ASSERT_TRUE(reader.open(path_.c_str()));
    demo::RecordingRow row;
    long long sum = 0;
    int rows = 0;
    while (reader.next(row)) {
        ASSERT_EQ(row.kind, RowKind::Move) << "line " << row.line;
        ASSERT_EQ(row.line, static_cast<uint64_t>(rows) + 2);
        sum += row.x * 3 + row.y;
        ++rows;
    }
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(sum, expected);
}

// next() may be called on a reader whose open() failed; it returns false and gives no row.
TEST(RecordingReader, AMissingFileDoesNotOpen) {
    demo::RecordingReader reader;
    EXPECT_FALSE(reader.open("/nonexistent/recording.csv"));
    demo::RecordingRow row;
    EXPECT_FALSE(reader.next(row));
}

// The recorded recording goes through the file writer: whole or not at all.
bool record(const std::string& path, int rows) {
    // The writer is destroyed before the caller can read errno. After a failure its clean-up must
    // therefore leave errno as it was, or the test for EFBIG below would see another value.
    demo::RecordingWriter writer;
    if (!writer.open(path.c_str())) return false;
    for (int i = 0; i < rows; ++i)
        if (!writer.row(static_cast<uint32_t>(i * 10), "NoButton", "Move", i, i, demo::kKeyCtrl))
            return false;
    return writer.commit();
}

TEST(RecordingWriter, OnAFullFileSystemFailsAndLeavesTheEarlierRecording) {
    files::ScratchDir dir;
    const std::string path = dir.path("recording.csv");
    files::write(path, "earlier");
    // 2000 rows of at least 35 bytes are some 70000 bytes, far over the limit of 4096, so the
    // recording cannot be completed. The result tells a false success (1) from a failure that left
    // the wrong errno (2).
    int status = files::with_file_limit(4096, [&] {
        if (record(path, 2000)) return 1;
        return errno == EFBIG ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: it claimed success, 2: another errno";
    EXPECT_EQ(files::read(path), "earlier");
    // The directory holds nothing but the earlier file, so a recording that failed must not leave
    // a partly written one beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"recording.csv"});
}

TEST(RecordingWriter, WritesIntoAFifoInPlace) {
    files::ScratchDir dir;
    const std::string fifo = dir.path("recording.fifo"), plain = dir.path("plain.csv");
    // The same three rows go into a plain file first, whose bytes are what the reader of the fifo
    // has to receive.
    ASSERT_TRUE(record(plain, 3));
    files::FifoReader reader(fifo);
    ASSERT_TRUE(reader.ok());
    EXPECT_TRUE(record(fifo, 3));
    EXPECT_EQ(reader.finish(), files::read(plain));
    // Replacing the path with a finished file, as suits a plain recording, would turn the fifo
    // into a regular file, and its reader would get nothing.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    // Times 0, 10 and 20 are milliseconds, written as seconds with three decimals in both
    // timestamp columns.
    EXPECT_EQ(files::read(plain), "record timestamp,client timestamp,button,state,x,y,keys\n"
                                  "0.000,0.000,NoButton,Move,0,0,ctrl\n"
                                  "0.010,0.010,NoButton,Move,1,1,ctrl\n"
                                  "0.020,0.020,NoButton,Move,2,2,ctrl\n");
}

} // namespace
