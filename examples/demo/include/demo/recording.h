// Pointer recordings: CSV files of timestamped pointer events, one a row.
//
//   record timestamp,client timestamp,button,state,x,y,keys
//   0.105000019073,0.109000000171,NoButton,Move,262,822,
//   12.5,12.5,Right,Pressed,400,300,shift
//
// The seventh column, the modifier keys held, may be left out.  A line that
// starts with # is a comment; `# dpi: 100.04` before the first row gives the
// density the recording was made at.  Written before the header, as --record
// does, it is what a reader of the format without comments takes for the
// header and passes over, the real header after it with it.  The reader reads
// its input once, streaming it through a fixed buffer: memory stays the same
// whatever the length of the recording, and a pipe or FIFO works as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct WinsysFile;

namespace demo {

enum class RowKind : uint8_t {
    Move,    // Move or Drag
    Press,   // Pressed, Left or Right
    Release, // Released, Left or Right
    Wheel,   // a Scroll button or an Up/Down state: counted, not replayed
    Bad,     // does not parse: field, text and reason say why
    Range,   // parses, but the position is outside the signed 16-bit range
};

enum class Button : uint8_t { None, Left, Right };

// The modifier keys of the keys column, as bits.
enum : uint8_t { kKeyShift = 1, kKeyCtrl = 2, kKeyAlt = 4 };

constexpr std::string_view kRecordingHeader =
    "record timestamp,client timestamp,button,state,x,y,keys";
constexpr std::string_view kDensityComment = "# dpi: ";
// The densities a recording or the command line may give, pixels an inch.
constexpr double kMinDpi = 1, kMaxDpi = 10000;

struct RecordingRow {
    RowKind kind = RowKind::Bad;
    Button button = Button::None;
    uint8_t keys = 0; // kKey* bits
    int16_t x = 0;
    int16_t y = 0;
    double seconds = 0; // the record timestamp
    uint64_t line = 0;  // 1-based line number in the input
    // For Range rows: the position as written.
    int64_t raw_x = 0;
    int64_t raw_y = 0;
    // For Bad rows: the field at fault (null: the row as a whole; "dpi" for a
    // density comment whose value is no density), its text
    // (cut to fit) and what is wrong with it.
    const char* field = nullptr;
    const char* reason = "";
    char text[40] = {};
    uint64_t column = 0; // a NUL byte's, 1-based: the row is skipped for it
};

// Parses one line, without its line end.  A NUL byte anywhere makes it Bad.
RecordingRow parse_recording_row(std::string_view line);

// Why a Bad or Range row is skipped, in words: `x "12x" is not a whole number`.
std::string skip_reason(const RecordingRow& row);

// True for a header line: one whose first field is not a number.
bool is_recording_header(std::string_view line);
// True when the header names the columns of the format, with or without keys.
bool is_expected_header(std::string_view line);

// "shift+ctrl" for the bits given; "" for none.
std::string keys_text(uint8_t keys);

class RecordingReader {
  public:
    RecordingReader() = default;
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    // Opens a file, a FIFO or, for "-", standard input.  False with errno set
    // when it cannot be opened.
    bool open(const char* path);
    void close();
    // The next data row; false at the end of the input or on a read error
    // (then error() is its errno).  Lines end at LF, CR LF or a CR alone.  A
    // byte-order mark, blank lines and a header as the first line with text
    // are passed over; a line longer than the buffer is one Bad row, and so is
    // a line holding a NUL byte, whatever else it holds.  Comments are passed over too; a density
    // comment before the first row sets density(), or is a Bad row when its
    // value is not a number from kMinDpi to kMaxDpi.
    bool next(RecordingRow& row);

    int error() const { return error_; }
    bool has_header() const { return header_seen_; }
    const std::string& header() const { return header_; } // as found, cut to 200 bytes
    uint64_t file_size() const { return file_size_; }     // 0 for a pipe
    uint64_t bytes_consumed() const { return consumed_; }
    // The density of the recording's comment; 0 when none came before the first row.
    double density() const { return density_; }

  private:
    // The first of a byte at or after an offset of the buffer (end_: none
    // there), searched once for the bytes at hand rather than once a line.
    struct Found {
        size_t at = 0;
        bool known = false;
    };
    size_t next_byte(Found& found, char byte, size_t from);
    void fill();

    static constexpr size_t kBufferSize = 1 << 16;
    int fd_ = -1;
    bool own_fd_ = false;
    char* buffer_ = nullptr;
    size_t begin_ = 0; // first unread byte in buffer_
    size_t end_ = 0;   // one past the last valid byte
    bool eof_ = false;
    int error_ = 0;
    bool started_ = false; // a line with text has been seen
    bool header_seen_ = false;
    bool row_seen_ = false;
    double density_ = 0;
    std::string header_;
    uint64_t line_ = 0;
    uint64_t file_size_ = 0;
    uint64_t consumed_ = 0;
    Found cr_, nul_;
};

// Writes a recording, with the keys column, whole or not at all (the file appears
// or is replaced only when commit succeeds).
class RecordingWriter {
  public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // False with errno set when the file cannot be started.  A density (dpi
    // above 0) goes first, as its comment, then the header.
    bool open(const char* path, double dpi = 0);
    // A row; false once a write has failed (errno says why).
    bool row(uint32_t ms, const char* button, const char* state, int x, int y, uint8_t keys);
    // The file holds every row so far; false once a write has failed.
    bool flush();
    // For an end at once, from another thread: the file as flushed so far put
    // in place (see winsys_file_publish).
    bool publish();
    // Flushes and puts the file in place; false with errno set when any write
    // failed or the file cannot be completed.
    bool commit();

  private:
    WinsysFile* file_ = nullptr;
};

} // namespace demo
