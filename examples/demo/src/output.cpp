/*
 * Keeps the program's outputs from destroying files and its write errors from passing unnoticed.
 * output_clash compares where inputs and outputs lead before anything is opened. An OutputFile
 * goes through open, writes and commit; what is not committed is discarded by the destructor, and
 * after a failure it refuses further writes until the next open. Standard output has its own pair
 * of functions, which remember the first error until close_stdout reports it.
 */
#include <demo/output.h>

#include <winsys/png.h>

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace demo {
namespace {

// Where a path leads: the file when it exists, else the path it would be made at.
struct Place {
    bool exists = false;
    bool device = false; // a terminal, /dev/null: shared by any number of outputs
    dev_t dev = 0;
    ino_t ino = 0;
    std::string path;
};

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Place from_stat(const struct stat& st) {
    Place p;
    p.exists = true;
    p.device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    return p;
}

// A "-" is looked up by its descriptor, so standard output redirected to a file is recognised as
// that file when it is also named by path.
Place place_of(const std::string& path, int standard_fd) {
    struct stat st {};
    if (path == "-") return fstat(standard_fd, &st) == 0 ? from_stat(st) : Place{};
    if (stat(path.c_str(), &st) == 0) return from_stat(st);
    // Not there yet: where the writer would make it, links followed as it does.
    std::string target = path;
    // readlink fails on anything that is not a link, which is the normal end; the limit stops
    // links that lead in a circle. A relative link counts from the directory of the link itself.
    for (int hops = 0; hops < 40; ++hops) {
        char link[PATH_MAX];
        // readlink writes no terminator, so one byte is kept for it.
        ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
        if (n < 0) break;
        link[n] = 0;
        target = link[0] == '/' ? std::string(link) : directory_of(target) + "/" + link;
    }
    Place p;
    const std::string base = target.substr(target.rfind('/') + 1);
    char dir[PATH_MAX];
    // Only the directory can be resolved, as the file does not exist yet. It makes different
    // spellings of one directory compare equal.
    if (realpath(directory_of(target).c_str(), dir))
        p.path = std::string(dir) + "/" + base;
    else
        p.path = target; // its directory is missing: the open will say so
    return p;
}

// Existing files are the same when device and inode agree, whatever their names, so hard links are
// caught. Devices never match, which lets two outputs both go to /dev/null.
bool same(const Place& a, const Place& b) {
    if (a.exists != b.exists) return false;
    if (a.exists) return !a.device && !b.device && a.dev == b.dev && a.ino == b.ino;
    return a.path == b.path;
}

std::string named(const NamedPath& p) {
    return p.path == "-" ? p.flag : p.flag + " " + p.path;
}

int g_stdout_error = 0; // the first failure of a write to standard output

} // namespace

// Returns the message for the first clash found, or an empty string. Each output is compared with
// the inputs and the outputs before it, so a pair of outputs is tested once.
std::string output_clash(const std::vector<NamedPath>& inputs,
                         const std::vector<NamedPath>& outputs) {
    std::vector<Place> in, out;
    for (const NamedPath& p : inputs) in.push_back(place_of(p.path, STDIN_FILENO));
    for (const NamedPath& p : outputs) out.push_back(place_of(p.path, STDOUT_FILENO));
    for (size_t o = 0; o < outputs.size(); ++o) {
        for (size_t i = 0; i < inputs.size(); ++i)
            if (same(out[o], in[i]))
                return named(outputs[o]) + " is the input " + named(inputs[i]) +
                       ": an output never goes over an input";
        for (size_t other = 0; other < o; ++other)
            if (same(out[o], out[other]))
                return named(outputs[o]) + " and " + named(outputs[other]) +
                       " are the same file: each output needs a file of its own";
    }
    return "";
}

// ferror also catches a write that failed before this flush.
bool flush_output(FILE* out) {
    if (std::fflush(out) == 0 && !std::ferror(out)) return true;
    if (out == stdout && !g_stdout_error) g_stdout_error = errno ? errno : EIO;
    return false;
}

bool close_stdout() {
    static int closed = 0; // 1 done, 2 failed: said once
    if (closed) return closed == 1;
    // Cleared because the stream's error flag may come from an earlier write; errno then stays 0
    // and EIO is printed instead of an unrelated reason.
    errno = 0;
    bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int why = ok ? 0 : errno;
    if (std::fclose(stdout) != 0 && ok) {
        ok = false;
        why = errno;
    }
    // A failure noted by flush_output counts even if this last flush succeeds.
    closed = ok && !g_stdout_error ? 1 : 2;
    if (closed == 1) return true;
    if (g_stdout_error) why = g_stdout_error;
    std::fprintf(stderr, "demo_host: standard output: %s\n", std::strerror(why ? why : EIO));
    return false;
}

OutputFile::~OutputFile() {
    discard();
}

// Must follow the failed call directly, while errno is still its own. Only the first failure is
// printed; the result is false so that callers can return it.
bool OutputFile::fail() {
    if (!failed_)
        std::fprintf(stderr, "demo_host: cannot write %s: %s\n", path_.c_str(),
                     std::strerror(errno ? errno : EIO));
    failed_ = true;
    return false;
}

bool OutputFile::open(const char* path) {
    discard();
    path_ = path ? path : "";
    failed_ = false;
    file_ = winsys_file_open(path);
    return file_ ? true : fail();
}

bool OutputFile::write(const void* data, size_t size) {
    if (failed_) return false;
    return file_ && winsys_file_write(file_, data, size) ? true : fail();
}

bool OutputFile::printf(const char* format, ...) {
    if (failed_ || !file_) return false;
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return fail();
    // The text fits only below 1024 characters, as vsnprintf needs one byte for the terminator.
    if (static_cast<size_t>(n) < sizeof text) return write(text, static_cast<size_t>(n));
    std::string longer(static_cast<size_t>(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it is started again.
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
    return write(longer.data(), static_cast<size_t>(n));
}

bool OutputFile::flush() {
    if (failed_) return false;
    return file_ && winsys_file_flush(file_) ? true : fail();
}

bool OutputFile::commit() {
    if (!file_) return false;
    WinsysFile* f = file_;
    // Cleared before the file is committed or discarded, so that the destructor does not discard
    // it a second time.
    file_ = nullptr;
    if (failed_) {
        winsys_file_discard(f);
        return false;
    }
    return winsys_file_commit(f) ? true : fail();
}

void OutputFile::discard() {
    winsys_file_discard(file_);
    file_ = nullptr;
}

void remove_temporaries_on_signals() {
    struct sigaction sa {};
    sa.sa_handler = [](int sig) {
        winsys_file_remove_temporaries();
        signal(sig, SIG_DFL);
        // The signal is blocked while its handler runs, so this one is delivered on return, with
        // the default action: the process ends as killed by that signal.
        raise(sig);
    };
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

} // namespace demo
