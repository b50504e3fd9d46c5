/*
 * Reads a comma-separated pointer trace and turns its lines into TraceRow values. TraceReader
 * works through one buffer: next() cuts a line out of it, calls fill() while the line is
 * incomplete, and passes the text to parse_trace_row(), which splits off six fields and checks
 * them. A line that does not parse still reaches the caller, numbered, with the kind a fresh
 * TraceRow has. open() has to succeed before next() gives anything, and close() clears the
 * position and the counters.
 */
#include <demo/trace.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace demo {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool parse_double(std::string_view s, double& out) {
    s = trim(s);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

enum class IntResult { Ok, Bad, Huge };

// Out of range is kept apart from malformed: from_chars still consumes every digit when the value
// does not fit, so the end check can come first. "-99999999999999999999" gives Huge with
// INT64_MIN, while "12.5" stops at the point and gives Bad.
IntResult parse_int(std::string_view s, int64_t& out) {
    s = trim(s);
    if (s.empty()) return IntResult::Bad;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (end != s.data() + s.size()) return IntResult::Bad;
    if (ec == std::errc::result_out_of_range) {
        out = s.front() == '-' ? INT64_MIN : INT64_MAX;
        return IntResult::Huge;
    }
    return ec == std::errc() ? IntResult::Ok : IntResult::Bad;
}

// Splits off the text up to the next comma; false when there is none left.
bool field(std::string_view& rest, std::string_view& out, bool last) {
    size_t comma = rest.find(',');
    // The last field must hold no comma, so a row with a seventh field is refused rather than
    // having its tail ignored.
    if (last) {
        if (comma != std::string_view::npos) return false;
        out = rest;
        rest = {};
        return true;
    }
    if (comma == std::string_view::npos) return false;
    out = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
    return true;
}

bool in_16_bits(int64_t v) {
    return v >= INT16_MIN && v <= INT16_MAX;
}

} // namespace

// A first field that is neither blank nor a number marks a header, so "0.25,1" is data. A line
// without a comma is judged whole.
bool is_trace_header(std::string_view line) {
    std::string_view rest = line, first;
    if (!field(rest, first, false)) first = line;
    double ignored;
    return !trim(first).empty() && !parse_double(first, ignored);
}

TraceRow parse_trace_row(std::string_view line) {
    TraceRow row;
    std::string_view rest = line, f_record, f_client, f_button, f_state, f_x, f_y;
    if (!field(rest, f_record, false) || !field(rest, f_client, false) ||
        !field(rest, f_button, false) || !field(rest, f_state, false) || !field(rest, f_x, false) ||
        !field(rest, f_y, true))
        return row;

    double client;
    if (!parse_double(f_record, row.seconds) || !parse_double(f_client, client)) return row;

    f_button = trim(f_button);
    f_state = trim(f_state);
    bool scroll = false;
    if (f_button == "NoButton")
        row.button = Button::None;
    else if (f_button == "Left")
        row.button = Button::Left;
    else if (f_button == "Right")
        row.button = Button::Right;
    else if (f_button == "Scroll")
        scroll = true;
    else
        return row;

    RowKind kind;
    if (f_state == "Move" || f_state == "Drag")
        kind = RowKind::Move;
    else if (f_state == "Pressed")
        kind = RowKind::Press;
    else if (f_state == "Released")
        kind = RowKind::Release;
    else if (f_state == "Up" || f_state == "Down")
        kind = RowKind::Wheel;
    else
        return row;
    // Scroll outranks the state, so even "Scroll" with "Move" is a wheel row.
    if (scroll) kind = RowKind::Wheel;
    if ((kind == RowKind::Press || kind == RowKind::Release) && row.button == Button::None)
        return row;

    IntResult rx = parse_int(f_x, row.raw_x);
    IntResult ry = parse_int(f_y, row.raw_y);
    if (rx == IntResult::Bad || ry == IntResult::Bad) return row;
    // A Huge value was clamped to a 64-bit limit, so it fails this test too and becomes Range, as
    // 40000 does; raw_x and raw_y keep what was read.
    if (!in_16_bits(row.raw_x) || !in_16_bits(row.raw_y)) {
        row.kind = RowKind::Range;
        return row;
    }
    row.x = static_cast<int16_t>(row.raw_x);
    row.y = static_cast<int16_t>(row.raw_y);
    row.kind = kind;
    return row;
}

TraceReader::~TraceReader() {
    close();
    delete[] buffer_;
}

bool TraceReader::open(const char* path) {
    close();
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    file_size_ = fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // The buffer outlives close() and is reused by the next open(); the destructor frees it.
    if (!buffer_) buffer_ = new char[kBufferSize];
    return true;
}

void TraceReader::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    begin_ = end_ = 0;
    eof_ = false;
    line_ = 0;
    file_size_ = 0;
    consumed_ = 0;
}

bool TraceReader::fill() {
    if (eof_ || fd_ < 0) return false;
    // Moving the unread bytes to the front makes room and leaves begin_ at 0, which next() relies
    // on to tell that one line fills the whole buffer.
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (end_ < kBufferSize) {
        ssize_t n = ::read(fd_, buffer_ + end_, kBufferSize - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
            break;
        }
        end_ += static_cast<size_t>(n);
        break;
    }
    return true;
}

bool TraceReader::next(TraceRow& row) {
    if (fd_ < 0) return false;
    bool overlong = false;
    for (;;) {
        const char* start = buffer_ + begin_;
        const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        std::string_view line;
        if (nl) {
            line = std::string_view(start, static_cast<size_t>(nl - start));
            begin_ += line.size() + 1;
            consumed_ += line.size() + 1;
        } else if (eof_) {
            if (begin_ == end_) {
                // The dropped line ended exactly where the file did, so the buffer is empty, yet
                // the line still has to be reported once.
                if (!overlong) return false;
                line = {};
            } else {
                line = std::string_view(start, end_ - begin_);
                consumed_ += end_ - begin_;
                begin_ = end_;
            }
        } else if (begin_ == 0 && end_ == kBufferSize) {
            // No line end in a full buffer: drop what we have, finish the line later.
            consumed_ += end_;
            begin_ = end_ = 0;
            overlong = true;
            fill();
            continue;
        } else {
            fill();
            continue;
        }

        // Counted before blank lines and the header are skipped, so the number matches the line in
        // the file.
        ++line_;
        if (overlong) {
            // Only the tail of the line is left, which could parse as a valid row by chance; a
            // fresh row goes out instead.
            row = TraceRow{};
            row.line = line_;
            return true;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (line_ == 1 && is_trace_header(line)) continue;
        row = parse_trace_row(line);
        row.line = line_;
        return true;
    }
}

} // namespace demo
