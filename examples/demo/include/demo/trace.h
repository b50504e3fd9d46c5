// Pointer traces: CSV files of timestamped pointer events, one a row.
//
//   record timestamp,client timestamp,button,state,x,y
//   0.105000019073,0.109000000171,NoButton,Move,262,822
//
// The reader streams the file through a fixed buffer: memory stays the same
// whatever the length of the trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace demo {

enum class RowKind : uint8_t {
    Move,    // Move or Drag
    Press,   // Pressed, Left or Right
    Release, // Released, Left or Right
    Wheel,   // a Scroll button or an Up/Down state: counted, not replayed
    Bad,     // does not parse
    Range,   // parses, but the position is outside the signed 16-bit range
};

enum class Button : uint8_t { None, Left, Right };

struct TraceRow {
    RowKind kind = RowKind::Bad;
    Button button = Button::None;
    int16_t x = 0;
    int16_t y = 0;
    double seconds = 0; // the record timestamp
    uint64_t line = 0;  // 1-based line number in the file
    // For Range rows: the position as written.
    int64_t raw_x = 0;
    int64_t raw_y = 0;
};

// Parses one line, without its line end.
TraceRow parse_trace_row(std::string_view line);

// True for a header line: one whose first field is not a number.
bool is_trace_header(std::string_view line);

class TraceReader {
  public:
    TraceReader() = default;
    ~TraceReader();
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;

    // False when the file cannot be opened.
    bool open(const char* path);
    void close();
    // The next data row; false at the end of the file.  Blank lines and a
    // header on line 1 are passed over; a line longer than the buffer is one
    // Bad row.
    bool next(TraceRow& row);

    uint64_t file_size() const { return file_size_; }
    uint64_t bytes_consumed() const { return consumed_; }

  private:
    bool fill();

    static constexpr size_t kBufferSize = 1 << 16;
    int fd_ = -1;
    char* buffer_ = nullptr;
    size_t begin_ = 0; // first unread byte in buffer_
    size_t end_ = 0;   // one past the last valid byte
    bool eof_ = false;
    uint64_t line_ = 0;
    uint64_t file_size_ = 0;
    uint64_t consumed_ = 0;
};

} // namespace demo
