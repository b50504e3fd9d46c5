// The demo's pointer-recording reader on any bytes at all: every line parsed on
// its own must agree with what the streaming reader makes of the same line,
// the reader must account for every byte of the file, a row it calls in range
// must carry the position it read, a row it keeps has finite timestamps, no
// line but a header is passed over, and a line with a NUL byte is a bad row.
// Lines end at LF, CR LF or a CR alone.  Each input is also read with a
// byte-order mark before it, which must change nothing but the byte count.
#include <demo/recording.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, unsigned long long a, unsigned long long b) {
    std::fprintf(stderr, "invariant broken: %s (%llu vs %llu)\n", what, a, b);
    std::abort();
}

bool fits_16(int64_t v) {
    return v >= -32768 && v <= 32767;
}

void check_row(const demo::RecordingRow& r) {
    using demo::RowKind;
    if (r.kind != RowKind::Bad && !std::isfinite(r.seconds)) fail("a timestamp not finite", 0, 0);
    if (r.kind == RowKind::Bad && (demo::skip_reason(r).empty() || !*r.reason))
        fail("a bad row without a reason", 0, 0);
    if (r.keys & ~(demo::kKeyShift | demo::kKeyCtrl | demo::kKeyAlt))
        fail("unknown keys", r.keys, 0);
    if (r.kind == RowKind::Range && fits_16(r.raw_x) && fits_16(r.raw_y))
        fail("a row in range reported out of range", 0, 0);
    if (r.kind == RowKind::Move || r.kind == RowKind::Press || r.kind == RowKind::Release) {
        if (r.x != r.raw_x || r.y != r.raw_y) fail("a row lost its position", 0, 0);
        if (r.kind != RowKind::Move && r.button == demo::Button::None)
            fail("a button row without a button", 0, 0);
    }
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // A line ends at LF, CR LF or a CR alone.
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

constexpr size_t kLong = (1u << 16) - 8; // about the reader's buffer: may not fit in it

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A comment: its first character past spaces and tabs is '#'.
bool comment(std::string_view line) {
    const size_t text = line.find_first_not_of(" \t");
    return text != std::string_view::npos && line[text] == '#';
}

struct Seen {
    std::vector<uint64_t> lines;
    std::vector<demo::RowKind> kinds;
    bool header = false;
    std::string header_text;
};

// Reads the text through the streaming reader, checking every row against
// the lines as split here; `lines` are without the byte-order mark.
Seen read_all(const std::string& text, const std::vector<std::string_view>& lines) {
    Seen seen;
    const int fd = memfd_create("recording", MFD_CLOEXEC);
    if (fd < 0) return seen;
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        close(fd);
        return seen;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    demo::RecordingReader reader;
    if (!reader.open(path.c_str())) fail("a readable file did not open", 0, 0);
    if (reader.file_size() != text.size()) fail("file size", reader.file_size(), text.size());
    demo::RecordingRow row;
    uint64_t last_line = 0;
    while (reader.next(row)) {
        check_row(row);
        if (row.line <= last_line) fail("line numbers go back", row.line, last_line);
        last_line = row.line;
        if (row.line > lines.size()) fail("a row past the last line", row.line, lines.size());
        const std::string_view line = lines[row.line - 1];
        // A line that fits the buffer reads as the same row whichever way it comes.
        if (line.size() < kLong && demo::parse_recording_row(line).kind != row.kind)
            fail("the reader and the parser disagree on line", row.line, 0);
        if (reader.bytes_consumed() > reader.file_size())
            fail("consumed past the end", reader.bytes_consumed(), reader.file_size());
        seen.lines.push_back(row.line);
        seen.kinds.push_back(row.kind);
    }
    if (reader.error())
        fail("a read error on a memory file", static_cast<unsigned>(reader.error()), 0);
    if (reader.bytes_consumed() != reader.file_size())
        fail("bytes left unread", reader.bytes_consumed(), reader.file_size());
    seen.header = reader.has_header();
    seen.header_text = reader.header();
    reader.close();
    close(fd);
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte asks for the rest repeated, so that files longer than the
    // reader's buffer come up without inputs that long.
    const size_t repeat = (data[0] & 3) == 3 ? 65536 / size + 2 : 1;
    std::string text;
    for (size_t i = 0; i < repeat; ++i)
        text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view kBom = "\xEF\xBB\xBF";
    // Marks are taken off here and one is put back below; a second mark on a
    // line is text, part of its first field.
    while (std::string_view(text).starts_with(kBom)) text.erase(0, kBom.size());
    const std::vector<std::string_view> lines = split_lines(text);
    for (std::string_view line : lines) check_row(demo::parse_recording_row(line));

    const Seen plain = read_all(text, lines);
    // Every line with text is a row but the first, when it is a header, and
    // later copies of the format's own header.  A comment is passed over, but
    // for a density comment the reader reports as a bad row.
    size_t next = 0;
    bool first = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (blank(line)) continue;
        // A NUL byte makes any line a bad row, one that looks like a header or a comment too.
        if (line.find('\0') != std::string_view::npos && line.size() < kLong) {
            first = false;
            if (next >= plain.lines.size() || plain.lines[next] != i + 1 ||
                plain.kinds[next] != demo::RowKind::Bad)
                fail("a line with a NUL byte not a bad row", i + 1, 0);
            ++next;
            continue;
        }
        if (comment(line) && line.size() < kLong) {
            if (next < plain.lines.size() && plain.lines[next] == i + 1) ++next;
            continue;
        }
        const bool passed_over =
            first ? demo::is_recording_header(line) : demo::is_expected_header(line);
        first = false;
        if (passed_over || line.size() >= kLong) { // a long line is one bad row, or none
            while (next < plain.lines.size() && plain.lines[next] == i + 1) ++next;
            continue;
        }
        if (next >= plain.lines.size() || plain.lines[next] != i + 1)
            fail("a line with text neither row nor header", i + 1, 0);
        ++next;
    }

    // The mark lengthens the first line: one near the buffer's size may then not fit.
    if (!lines.empty() && lines[0].size() >= kLong) return 0;
    const Seen marked = read_all(std::string(kBom) + text, lines);
    if (marked.lines != plain.lines || marked.kinds != plain.kinds)
        fail("a byte-order mark changed the rows", marked.lines.size(), plain.lines.size());
    if (marked.header != plain.header || marked.header_text != plain.header_text)
        fail("a byte-order mark changed the header", marked.header, plain.header);
    return 0;
}
