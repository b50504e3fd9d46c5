/*
 * Reads a pointer recording as text, line by line from a file or standard input, into typed rows,
 * and writes one in the same layout. Reading is driven by next(), which finds line ends in a
 * buffer that fill() tops up, passes over blank lines, headers and ordinary comments, and hands
 * the rest to parse_fields(). A line that cannot be used still comes back as a row carrying its
 * reason, which skip_reason() puts into words. The reader's state lasts from open() to close(); a
 * writer's file has to be committed, since the destructor discards one still held.
 */
#include <demo/recording.h>

#include <demo/escape.h>

#include <winsys/png.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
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

// Compared by address in is_recording_header(), so parse_double() must return this very array and
// not a literal with the same text.
const char kNotANumber[] = "is not a number";

// Why a field does not parse; null when it does.
const char* parse_double(std::string_view s, double& out) {
    s = trim(s);
    if (s.empty()) return kNotANumber;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Leftover characters make it no number, as in "1.5s", while "1e999" is read to its end but
    // out of range, and so falls through to the finite test.
    if (end != s.data() + s.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return kNotANumber;
    if (ec != std::errc() || !std::isfinite(out)) return "is not a finite number";
    return nullptr;
}

// Huge is a well-formed number beyond 64 bits; callers refuse only Bad, so such a position ends as
// RowKind::Range rather than as a malformed field.
enum class IntResult { Ok, Bad, Huge };

IntResult parse_int(std::string_view s, int64_t& out) {
    s = trim(s);
    if (s.empty()) return IntResult::Bad;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (end != s.data() + s.size()) return IntResult::Bad;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the output untouched on overflow, so the nearest limit is stored; it
        // lies outside 16 bits, and parse_fields() then reports the row as out of range.
        out = s.front() == '-' ? INT64_MIN : INT64_MAX;
        return IntResult::Huge;
    }
    return ec == std::errc() ? IntResult::Ok : IntResult::Bad;
}

// Reads names joined by plus signs into bits: "shift+alt" gives kKeyShift | kKeyAlt. An empty
// field means no keys, but an empty name beside a plus, as in "shift+", is refused.
bool parse_keys(std::string_view s, uint8_t& out) {
    out = 0;
    s = trim(s);
    if (s.empty()) return true;
    for (;;) {
        size_t plus = s.find('+');
        std::string_view key = trim(s.substr(0, plus));
        if (key == "shift")
            out |= kKeyShift;
        else if (key == "ctrl")
            out |= kKeyCtrl;
        else if (key == "alt")
            out |= kKeyAlt;
        else
            return false;
        if (plus == std::string_view::npos) return true;
        s.remove_prefix(plus + 1);
    }
}

bool in_16_bits(int64_t v) {
    return v >= INT16_MIN && v <= INT16_MAX;
}

// Turns the row into a Bad one and returns it, so that callers can return the call itself. The
// text is copied, since the line's bytes may move at the next fill(), and is cut to fit with its
// terminator.
RecordingRow& bad(RecordingRow& row, const char* field, std::string_view text, const char* reason) {
    row.kind = RowKind::Bad;
    row.field = field;
    row.reason = reason;
    text = trim(text);
    size_t n = std::min(text.size(), sizeof row.text - 1);
    std::memcpy(row.text, text.data(), n);
    row.text[n] = 0;
    return row;
}

constexpr int kMaxFields = 7;
const char* const kFieldNames[kMaxFields] = {
    "record timestamp", "client timestamp", "button", "state", "x", "y", "keys"};

// The fields of a line; the count goes one past kMaxFields when there are more.
int split(std::string_view line, std::string_view* fields) {
    int n = 0;
    for (;;) {
        size_t comma = line.find(',');
        // Tested before storing, so an eighth field is counted but never written: "a,b" returns 2,
        // and eight or more fields return 8.
        if (n == kMaxFields) return n + 1;
        fields[n++] = line.substr(0, comma);
        if (comma == std::string_view::npos) return n;
        line.remove_prefix(comma + 1);
    }
}

} // namespace

// Any first field that is neither empty nor numeric makes a header, whatever the other columns
// say; next() therefore asks this of the first line only.
bool is_recording_header(std::string_view line) {
    std::string_view first = trim(line.substr(0, line.find(',')));
    double ignored;
    return !first.empty() && parse_double(first, ignored) == kNotANumber; // nan is a number here
}

// Stricter than is_recording_header(): each name must match, with only the keys column optional.
// This lets next() drop a repeated header among the rows without swallowing a damaged row.
bool is_expected_header(std::string_view line) {
    std::string_view fields[kMaxFields + 1];
    int n = split(line, fields);
    if (n != kMaxFields - 1 && n != kMaxFields) return false;
    for (int i = 0; i < n; ++i)
        if (trim(fields[i]) != kFieldNames[i]) return false;
    return true;
}

// The inverse of parse_keys(): names come in the fixed order shift, ctrl, alt, and no keys give an
// empty string, which parse_keys() accepts.
std::string keys_text(uint8_t keys) {
    std::string out;
    for (auto [bit, name] :
         {std::pair{kKeyShift, "shift"}, std::pair{kKeyCtrl, "ctrl"}, std::pair{kKeyAlt, "alt"}})
        if (keys & bit) { // appended: GCC 12's -O3 warns on "+" + std::string (-Wrestrict)
            if (!out.empty()) out += '+';
            out += name;
        }
    return out;
}

namespace {

// A NUL byte at offset `at` of its line: binary bytes, or text of another
// encoding, said once, where it starts.
RecordingRow nul_row(size_t at) {
    RecordingRow row;
    row.reason = "a NUL byte";
    row.column = at + 1;
    return row;
}

// A line without a NUL byte.
RecordingRow parse_fields(std::string_view line) {
    RecordingRow row;
    std::string_view f[kMaxFields + 1];
    const int n = split(line, f);
    if (n != kMaxFields - 1 && n != kMaxFields)
        return bad(row, nullptr,
                   std::to_string(n > kMaxFields ? 8 : n) + (n > kMaxFields ? "+" : ""),
                   "fields, where 6 or 7 are wanted");

    // Checked so that a malformed client timestamp spoils the row, but not kept: the row's time is
    // the first field.
    double client;
    if (const char* why = parse_double(f[0], row.seconds))
        return bad(row, kFieldNames[0], f[0], why);
    if (const char* why = parse_double(f[1], client)) return bad(row, kFieldNames[1], f[1], why);

    std::string_view button = trim(f[2]), state = trim(f[3]);
    bool scroll = false;
    if (button == "NoButton")
        row.button = Button::None;
    else if (button == "Left")
        row.button = Button::Left;
    else if (button == "Right")
        row.button = Button::Right;
    else if (button == "Scroll")
        scroll = true;
    else
        return bad(row, kFieldNames[2], button, "is not NoButton, Left, Right or Scroll");

    RowKind kind;
    if (state == "Move" || state == "Drag")
        kind = RowKind::Move;
    else if (state == "Pressed")
        kind = RowKind::Press;
    else if (state == "Released")
        kind = RowKind::Release;
    else if (state == "Up" || state == "Down")
        kind = RowKind::Wheel;
    else
        return bad(row, kFieldNames[3], state, "is not Move, Drag, Pressed, Released, Up or Down");
    // Scroll decides the kind whatever the state, so "Scroll,Move" is a wheel row too. This has to
    // come before the test below, because a scroll row names no button to press.
    if (scroll) kind = RowKind::Wheel;
    if ((kind == RowKind::Press || kind == RowKind::Release) && row.button == Button::None)
        return bad(row, kFieldNames[2], button, "cannot be pressed or released");

    if (parse_int(f[4], row.raw_x) == IntResult::Bad)
        return bad(row, kFieldNames[4], f[4], "is not a whole number");
    if (parse_int(f[5], row.raw_y) == IntResult::Bad)
        return bad(row, kFieldNames[5], f[5], "is not a whole number");
    if (n == kMaxFields && !parse_keys(f[6], row.keys))
        return bad(row, kFieldNames[6], f[6], "is not shift, ctrl or alt, or some joined by +");
    // Tested last, so that a malformed field is reported ahead of a far position. The raw values
    // stay in the row for skip_reason() to print; x and y are not set.
    if (!in_16_bits(row.raw_x) || !in_16_bits(row.raw_y)) {
        row.kind = RowKind::Range;
        return row;
    }
    row.x = static_cast<int16_t>(row.raw_x);
    row.y = static_cast<int16_t>(row.raw_y);
    row.kind = kind;
    return row;
}

} // namespace

RecordingRow parse_recording_row(std::string_view line) {
    const size_t nul = line.find('\0');
    return nul == std::string_view::npos ? parse_fields(line) : nul_row(nul);
}

// The order matters: a Range row is described by its position alone, a column marks a NUL row, and
// a row without a field has its reason stand by itself or after the text, as with a wrong field
// count.
std::string skip_reason(const RecordingRow& row) {
    if (row.kind == RowKind::Range)
        return "position (" + std::to_string(row.raw_x) + ", " + std::to_string(row.raw_y) +
               ") outside the signed 16-bit range";
    if (row.column) return std::string(row.reason) + " at column " + std::to_string(row.column);
    if (!row.field) return row.text[0] ? escaped(row.text) + " " + row.reason : row.reason;
    return std::string(row.field) + " \"" + escaped(row.text) + "\" " + row.reason;
}

RecordingReader::~RecordingReader() {
    close();
    delete[] buffer_;
}

bool RecordingReader::open(const char* path) {
    close();
    if (!path) {
        errno = ENOENT;
        return false;
    }
    own_fd_ = std::strcmp(path, "-") != 0;
    fd_ = own_fd_ ? ::open(path, O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
    if (fd_ < 0) return false;
    struct stat st {};
    // Zero stands for a size not known, as with a pipe or when fstat fails.
    file_size_ =
        fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    if (!buffer_) buffer_ = new char[kBufferSize];
    return true;
}

void RecordingReader::close() {
    // Standard input was not opened here and stays open. The buffer is kept too, for the next
    // open(); the destructor frees it.
    if (fd_ >= 0 && own_fd_) ::close(fd_);
    fd_ = -1;
    own_fd_ = false;
    begin_ = end_ = 0;
    eof_ = false;
    error_ = 0;
    started_ = header_seen_ = row_seen_ = false;
    density_ = 0;
    header_.clear();
    line_ = 0;
    file_size_ = 0;
    consumed_ = 0;
    cr_.known = nul_.known = false;
}

// Moves the unread bytes to the front and makes one read after them. There must be room left once
// they have moved: a read of zero bytes returns 0 and would pass for the end of the file.
void RecordingReader::fill() {
    cr_.known = nul_.known = false; // the bytes move, and more come
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    for (;;) {
        ssize_t n = ::read(fd_, buffer_ + end_, kBufferSize - end_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno; // never taken for the end of the recording
        // An error sets both flags, which is why next() tests error_ before eof_.
        if (n <= 0)
            eof_ = true;
        else
            end_ += static_cast<size_t>(n);
        return;
    }
}

bool RecordingReader::next(RecordingRow& row) {
    if (fd_ < 0) return false;
    bool overlong = false;
    for (;;) {
        // A line ends at LF, CR LF or a CR alone.
        const char* start = buffer_ + begin_;
        const size_t available = end_ - begin_;
        const char* nl = static_cast<const char*>(std::memchr(start, '\n', available));
        // The position is remembered between calls: in a recording without CRs, a fresh search for
        // each line would run to the end of the buffer every time.
        const char* cr = buffer_ + next_byte(cr_, '\r', begin_);
        // A CR beyond the LF belongs to a later line.
        if (cr == buffer_ + end_ || (nl && cr > nl)) cr = nullptr;
        const char* stop = cr ? cr : nl;
        size_t ending = 1;
        if (cr && cr + 1 < start + available)
            ending = cr[1] == '\n' ? 2 : 1;
        else if (cr && !eof_ && !error_)
            stop = nullptr; // a CR last in the buffer: an LF may follow
        std::string_view line;
        if (stop) {
            line = std::string_view(start, static_cast<size_t>(stop - start));
            begin_ += line.size() + ending;
            consumed_ += line.size() + ending;
        } else if (error_) {
            // The partial line stays unconsumed, and further calls return false as well.
            return false; // a line cut short by the error is no row
        } else if (eof_) {
            if (begin_ == end_) {
                // The dropped start of an overlong line has yet to be reported, even when nothing
                // follows it.
                if (!overlong) return false;
                line = {};
            } else {
                line = std::string_view(start, end_ - begin_);
                consumed_ += end_ - begin_;
                begin_ = end_;
            }
        } else if (begin_ == 0 && end_ == kBufferSize) {
            // No line end in a full buffer: drop what we have, finish the line
            // later; a CR at its end stays, for the LF that may follow it.
            const size_t kept = buffer_[end_ - 1] == '\r' ? 1 : 0;
            // A kept CR is not counted here; it is counted with the line ending once that is
            // found, so no byte counts twice.
            consumed_ += end_ - kept;
            begin_ = end_ - kept;
            overlong = true;
            fill();
            continue;
        } else {
            fill();
            continue;
        }

        // Counts blank lines, comments and headers too, so a row's number is its line in the file;
        // an overlong line counts once, at its end.
        ++line_;
        // Only the tail of the line is still at hand, so it must not be parsed as a row.
        if (overlong) {
            row = RecordingRow{};
            row.line = line_;
            row.reason = "line longer than 64 KiB";
            started_ = row_seen_ = true;
            return true;
        }
        // Left in place, the mark would make a first data row look like a header and hide a
        // leading '#'.
        if (line_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3); // UTF-8 BOM
        // An offset in the buffer, as next_byte() works in; the line's bytes are still in place,
        // since nothing has called fill() after the line was found.
        const auto at = static_cast<size_t>(line.data() - buffer_);
        if (const size_t nul = next_byte(nul_, '\0', at); nul < at + line.size()) {
            // Never a header nor a comment: the file is not the text it seems.
            row = nul_row(nul - at);
            row.line = line_;
            started_ = row_seen_ = true;
            return true;
        }
        const std::string_view text = trim(line);
        if (text.empty()) continue;
        if (text.front() == '#') {
            // Only the first recording's density counts, where recordings were joined.
            std::string_view comment = trim(text.substr(1));
            // Other comments, and densities after a row or after one already taken, are passed
            // over.
            if (row_seen_ || density_ > 0 || !comment.starts_with("dpi:")) continue;
            const std::string_view value = trim(comment.substr(4));
            double dpi = 0;
            if (!parse_double(value, dpi) && dpi >= kMinDpi && dpi <= kMaxDpi) {
                density_ = dpi;
                continue;
            }
            row = RecordingRow{};
            bad(row, "dpi", value, "is not a number from 1 to 10000");
            row.line = line_;
            // Later dpi comments are now ignored, so a wrong one is reported once. started_ is
            // left alone, so a header after it is still recognised.
            row_seen_ = true;
            return true;
        }
        if (!started_) {
            started_ = true;
            if (is_recording_header(line)) {
                header_seen_ = true;
                // A copy, cut to 200 bytes, because the buffer is reused.
                header_.assign(line.substr(0, 200));
                continue;
            }
        } else if (is_expected_header(line)) {
            continue; // recordings joined one after the other
        }
        row = parse_fields(line);
        row.line = line_;
        row_seen_ = true;
        return true;
    }
}

size_t RecordingReader::next_byte(Found& found, char byte, size_t from) {
    // A remembered position holds until the search starts past it. Not found is stored as end_,
    // which also holds until fill() brings more bytes and clears known.
    if (!found.known || found.at < from) {
        const void* p = std::memchr(buffer_ + from, byte, end_ - from);
        found.at = p ? static_cast<size_t>(static_cast<const char*>(p) - buffer_) : end_;
        found.known = true;
    }
    return found.at;
}

RecordingWriter::~RecordingWriter() {
    winsys_file_discard(file_);
}

// Drops any file still held, then writes the density comment, if dpi is positive, ahead of the
// header: next() heeds a density only before the first row. After a failed write the file stays
// held for the destructor to discard.
bool RecordingWriter::open(const char* path, double dpi) {
    winsys_file_discard(file_);
    file_ = winsys_file_open(path);
    if (!file_) return false;
    // Every digit, so that a replay measures in the very centimetres recorded.
    if (dpi > 0 &&
        !winsys_file_printf(file_, "%.*s%.17g\n", static_cast<int>(kDensityComment.size()),
                            kDensityComment.data(), dpi))
        return false;
    return winsys_file_printf(file_, "%.*s\n", static_cast<int>(kRecordingHeader.size()),
                              kRecordingHeader.data());
}

bool RecordingWriter::row(uint32_t ms, const char* button, const char* state, int x, int y,
                          uint8_t keys) {
    if (!file_) return false;
    // Three decimals hold whole milliseconds: 1234 becomes 1.234, written as both the record and
    // the client timestamp.
    double s = ms / 1000.0;
    return winsys_file_printf(file_, "%.3f,%.3f,%s,%s,%d,%d,%s\n", s, s, button, state, x, y,
                              keys_text(keys).c_str());
}

bool RecordingWriter::flush() {
    return file_ && winsys_file_flush(file_);
}

bool RecordingWriter::publish() {
    return file_ && winsys_file_publish(file_);
}

bool RecordingWriter::commit() {
    if (!file_) {
        errno = EBADF;
        return false;
    }
    WinsysFile* f = file_;
    // Let go before the commit, so that neither the destructor nor a later open() discards the
    // same file again, whether or not the commit succeeds.
    file_ = nullptr;
    return winsys_file_commit(f);
}

} // namespace demo
