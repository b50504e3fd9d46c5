// Files written whole or not at all: a temporary beside the target, renamed
// over it once complete and on disk.  Targets that are not regular files
// (FIFOs, devices) cannot be replaced, so they are written in place.
#include <winsys/png.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct WinsysFile {
    int fd = -1;
    int slot = -1;      // in the list of temporaries a signal removes
    std::string target; // where the bytes end up, symbolic links followed
    std::string temp;   // empty when writing in place
    int error = 0;      // errno of the first failure
    size_t used = 0;
    char buffer[1 << 16];
};

namespace {

constexpr int kMaxLinks = 40; // as the kernel's own limit on a path

// Temporaries not yet put in place, for a signal handler to remove: fixed
// storage, read without a lock.  A slot is 2 once its path is whole.
struct Temporary {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 live
    char path[4096];
};
Temporary g_temporaries[64];

int remember(const std::string& path) {
    if (path.size() >= sizeof g_temporaries[0].path) return -1;
    for (int i = 0; i < static_cast<int>(std::size(g_temporaries)); ++i) {
        int free_slot = 0;
        if (!g_temporaries[i].state.compare_exchange_strong(free_slot, 1)) continue;
        std::memcpy(g_temporaries[i].path, path.c_str(), path.size() + 1);
        g_temporaries[i].state = 2;
        return i;
    }
    return -1; // more at once than there is room for: not removed on a signal
}

void forget(WinsysFile* f) {
    if (f->slot >= 0) g_temporaries[f->slot].state = 0;
    f->slot = -1;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path that a write through `path` reaches: symbolic links followed, the
// last one possibly dangling (then the file is made where it points).
bool resolve(const char* path, std::string& out, struct stat& st, bool& exists) {
    out = path;
    for (int hops = 0;; ++hops) {
        if (lstat(out.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            exists = false;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return true;
        }
        if (hops == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        char link[4096];
        ssize_t n = readlink(out.c_str(), link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = 0;
        out = link[0] == '/' ? std::string(link) : directory_of(out) + "/" + link;
    }
}

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool fail(WinsysFile* f) {
    if (!f->error) f->error = errno ? errno : EIO;
    errno = f->error;
    return false;
}

bool flush(WinsysFile* f) {
    if (f->error) return fail(f);
    if (f->used && !write_all(f->fd, f->buffer, f->used)) return fail(f);
    f->used = 0;
    return true;
}

int open_temp(const std::string& target, std::string& temp, int& slot, mode_t mode) {
    const std::string dir = directory_of(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    static unsigned counter;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%d.%u.%ld.tmp", static_cast<int>(getpid()),
                      ++counter, static_cast<long>(std::clock()));
        temp = dir + "/." + base + suffix;
        // Known before it exists: a signal in between removes nothing of another's.
        slot = remember(temp);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (slot >= 0) g_temporaries[slot].state = 0;
        slot = -1;
        if (errno != EEXIST) return fd;
    }
    return -1;
}

void close_and_remove(WinsysFile* f) {
    int saved = errno;
    if (f->fd >= 0) ::close(f->fd);
    f->fd = -1;
    if (!f->temp.empty()) unlink(f->temp.c_str());
    forget(f);
    errno = saved;
}

} // namespace

WinsysFile* winsys_file_open(const char* path) {
    if (!path || !*path) {
        errno = ENOENT;
        return nullptr;
    }
    auto* f = new (std::nothrow) WinsysFile;
    if (!f) {
        errno = ENOMEM;
        return nullptr;
    }
    struct stat st {};
    bool exists = false;
    if (!resolve(path, f->target, st, exists)) {
        delete f;
        return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A FIFO waits here for its reader, as a shell's redirection does.
        f->fd = ::open(f->target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } else {
        // A new file gets the usual mode less the umask; a replaced one keeps its own.
        f->fd = open_temp(f->target, f->temp, f->slot, exists ? 0600 : 0666);
        if (f->fd >= 0 && exists) {
            if (st.st_uid != geteuid() || st.st_gid != getegid())
                (void)!fchown(f->fd, st.st_uid, st.st_gid); // only root may; best effort
            if (fchmod(f->fd, st.st_mode & 07777) != 0) {
                close_and_remove(f);
                delete f;
                return nullptr;
            }
        }
    }
    if (f->fd < 0) {
        f->temp.clear();
        delete f;
        return nullptr;
    }
    return f;
}

BOOL winsys_file_write(WinsysFile* f, const void* data, size_t size) {
    if (!f) {
        errno = EINVAL;
        return FALSE;
    }
    if (f->error) return fail(f);
    const char* p = static_cast<const char*>(data);
    if (f->used + size > sizeof f->buffer) {
        if (!flush(f)) return FALSE;
        if (size >= sizeof f->buffer) return write_all(f->fd, p, size) ? TRUE : fail(f);
    }
    std::memcpy(f->buffer + f->used, p, size);
    f->used += size;
    return TRUE;
}

BOOL winsys_file_printf(WinsysFile* f, const char* format, ...) {
    if (!f) {
        errno = EINVAL;
        return FALSE;
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return fail(f);
    if (static_cast<size_t>(n) < sizeof text)
        return winsys_file_write(f, text, static_cast<size_t>(n));
    std::string longer(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
    return winsys_file_write(f, longer.data(), static_cast<size_t>(n));
}

BOOL winsys_file_commit(WinsysFile* f) {
    if (!f) {
        errno = EINVAL;
        return FALSE;
    }
    bool ok = flush(f);
    if (ok && !f->temp.empty() && fsync(f->fd) != 0) ok = fail(f);
    int fd = f->fd;
    f->fd = -1;
    if (::close(fd) != 0 && ok) ok = fail(f);
    if (ok && !f->temp.empty()) {
        if (rename(f->temp.c_str(), f->target.c_str()) != 0) {
            ok = fail(f);
        } else {
            f->temp.clear();
            forget(f);
            // The rename itself reaches the disk with its directory.
            int dir = ::open(directory_of(f->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                fsync(dir);
                ::close(dir);
            }
        }
    }
    if (!ok) close_and_remove(f);
    const int error = f->error;
    delete f;
    if (!ok) errno = error;
    return ok ? TRUE : FALSE;
}

BOOL winsys_file_flush(WinsysFile* f) {
    if (!f) {
        errno = EINVAL;
        return FALSE;
    }
    return flush(f) ? TRUE : FALSE;
}

BOOL winsys_file_publish(WinsysFile* f) {
    if (!f) {
        errno = EINVAL;
        return FALSE;
    }
    if (f->temp.empty()) return TRUE; // written in place: it is there already
    if (rename(f->temp.c_str(), f->target.c_str()) != 0) return FALSE;
    // Later writes go on into the file now in place; nothing is left to remove.
    f->temp.clear();
    forget(f);
    return TRUE;
}

void winsys_file_remove_temporaries(void) {
    for (Temporary& t : g_temporaries)
        if (t.state.load() == 2) unlink(t.path);
}

void winsys_file_discard(WinsysFile* f) {
    if (!f) return;
    if (f->error) errno = f->error;
    close_and_remove(f);
    delete f;
}
