// Files for tests of the writers: a scratch directory, a file system that is
// full (a file size limit in a child process) and a FIFO with a reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace files {

inline std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh directory for one test, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = std::filesystem::temp_directory_path() / "winsys_files_XXXXXX";
        if (mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The names in the directory, sorted: what a failed write must not leave.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    std::string dir_;
};

// Runs body in a child process that may write files of at most `limit` bytes,
// with SIGXFSZ ignored so that a write beyond it fails with EFBIG.  Answers
// the child's exit status, or -1 when it died on a signal.
inline int with_file_limit(rlim_t limit, const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(100);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A FIFO and a thread that reads it to its end.
class FifoReader {
  public:
    explicit FifoReader(std::string path) : path_(std::move(path)) {
        // Opened here, so that a writer finds its reader from the start; poll
        // waits for the first writer and reports its end.
        int fd = mkfifo(path_.c_str(), 0600) == 0
                     ? ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                     : -1;
        ok_ = fd >= 0;
        if (ok_)
            reader_ = std::thread([this, fd] {
                char buffer[4096];
                for (;;) {
                    pollfd p{fd, POLLIN, 0};
                    if (poll(&p, 1, -1) < 0 && errno != EINTR) break;
                    ssize_t n = ::read(fd, buffer, sizeof buffer);
                    if (n > 0)
                        text_.append(buffer, static_cast<size_t>(n));
                    else if (n == 0 || errno != EAGAIN)
                        break;
                }
                ::close(fd);
            });
    }
    ~FifoReader() { finish(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    bool ok() const { return ok_; }
    // What was read.  A writer that never came is stood in for by an empty one,
    // so the reader is never left waiting.
    const std::string& finish() {
        if (reader_.joinable()) {
            int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            reader_.join();
        }
        return text_;
    }

  private:
    std::string path_;
    bool ok_ = false;
    std::string text_;
    std::thread reader_;
};

} // namespace files
