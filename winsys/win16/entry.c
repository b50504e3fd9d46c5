/* The entry of a program written for the old system (libwinsys_win16.a): it
 * chooses the display driver, makes the program's instance handle, runs
 * WinMain on a stack below 2 GB and exits with its answer.  No X library is
 * linked: the server is probed with a bounded connect of our own. */
#define _GNU_SOURCE
#include "low.h"
#include "script.h"

#include <winsys/low.h>
#include <winsys/module.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <netdb.h>
#include <poll.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ENTRY_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENTRY_FIBERS 1
#endif
#endif
#ifdef ENTRY_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define VALGRIND_STACK_REGISTER(start, end) 0
#define VALGRIND_STACK_DEREGISTER(id) ((void)(id))
#endif

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);

#ifdef MAP_32BIT
#define LOW_ADDRESSES MAP_32BIT
#else
#define LOW_ADDRESSES 0
#endif

enum { kProbeMs = 1000, kStackBytes = 8 << 20 };

static long ms_left(const struct timespec* deadline) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (deadline->tv_sec - now.tv_sec) * 1000 + (deadline->tv_nsec - now.tv_nsec) / 1000000;
}

/* Waits for the socket to be ready for `events` until the deadline. */
static int wait_ready(int fd, short events, const struct timespec* deadline) {
    for (;;) {
        long left = ms_left(deadline);
        if (left <= 0) return 0;
        struct pollfd p = {fd, events, 0};
        int n = poll(&p, 1, (int)left);
        if (n > 0) return 1;
        if (n < 0 && errno != EINTR) return 0;
    }
}

static int connect_within(int fd, const struct sockaddr* addr, socklen_t len,
                          const struct timespec* deadline) {
    if (connect(fd, addr, len) == 0) return 1;
    if (errno != EINPROGRESS && errno != EAGAIN) return 0;
    if (!wait_ready(fd, POLLOUT, deadline)) return 0;
    int err = 0;
    socklen_t n = sizeof err;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &n) == 0 && err == 0;
}

/* A stream socket to the server that DISPLAY names, -1 when none connects. */
static int open_display_socket(const char* display, const struct timespec* deadline) {
    const char* colon = strrchr(display, ':');
    if (!colon || !isdigit((unsigned char)colon[1])) return -1;
    int number = atoi(colon + 1);
    size_t host_len = (size_t)(colon - display);
    char host[256];
    if (host_len >= sizeof host) return -1;
    memcpy(host, display, host_len);
    host[host_len] = 0;
    if (host_len == 0 || strcmp(host, "unix") == 0) {
        /* The abstract name first, as the X library does, then the file. */
        for (int abstract = 1; abstract >= 0; --abstract) {
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) return -1;
            struct sockaddr_un addr;
            memset(&addr, 0, sizeof addr);
            addr.sun_family = AF_UNIX;
            int n = snprintf(addr.sun_path + abstract, sizeof addr.sun_path - 1,
                             "/tmp/.X11-unix/X%d", number);
            socklen_t len = (socklen_t)(offsetof(struct sockaddr_un, sun_path) + abstract + n);
            if (connect_within(fd, (const struct sockaddr*)&addr, len, deadline)) return fd;
            close(fd);
        }
        return -1;
    }
    char port[16];
    snprintf(port, sizeof port, "%d", 6000 + number);
    struct addrinfo hints, *found = NULL;
    memset(&hints, 0, sizeof hints);
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host, port, &hints, &found) != 0) return -1;
    int fd = -1;
    for (struct addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && !connect_within(fd, a->ai_addr, a->ai_addrlen, deadline)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

/* 1 when the server sends the first byte of its answer to a connection setup
 * within the second: a stopped server accepts the connect but never answers. */
static int display_answers(const char* display) {
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kProbeMs / 1000;
    int fd = open_display_socket(display, &deadline);
    if (fd < 0) return 0;
    static const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int answered = 0;
    if (send(fd, setup, sizeof setup, MSG_NOSIGNAL) == (ssize_t)sizeof setup &&
        wait_ready(fd, POLLIN, &deadline)) {
        unsigned char status;
        answered = recv(fd, &status, 1, 0) == 1;
    }
    close(fd);
    return answered;
}

static void open_driver(void) {
    const char* named = getenv("WINSYS_DRIVER");
    if (named && *named) {
        if (!winsys_use_driver(named)) {
            fprintf(stderr, "winsys: WINSYS_DRIVER=%s: %s\n", named, winsys_driver_error());
            exit(1);
        }
        fprintf(stderr, "winsys: driver %s (WINSYS_DRIVER)\n", winsys_driver_name());
        return;
    }
    const char* display = getenv("DISPLAY");
    if (display && *display) {
        if (display_answers(display)) {
            if (!winsys_use_driver("x11")) {
                fprintf(stderr, "winsys: %s\n", winsys_driver_error());
                exit(1);
            }
            fprintf(stderr, "winsys: driver x11 (DISPLAY %s answered)\n", display);
            return;
        }
        winsys_use_driver("headless");
        fprintf(stderr, "winsys: driver headless (DISPLAY %s did not answer within %d ms)\n",
                display, kProbeMs);
        return;
    }
    if (winsys_use_driver("sdl")) {
        fprintf(stderr, "winsys: driver sdl (no DISPLAY)\n");
        return;
    }
    winsys_use_driver("headless");
    fprintf(stderr, "winsys: driver headless (no DISPLAY, sdl did not open)\n");
}

static char module_name[9];
static char file_name[13];
static WinsysModuleDescriptor program = {module_name, file_name, NULL, 0, NULL, NULL};

/* The program's module, named after its file as the old system named it. */
static HINSTANCE make_instance(const char* argv0) {
    const char* base = strrchr(argv0, '/');
    base = base ? base + 1 : argv0;
    size_t n = 0;
    for (; base[n] && base[n] != '.' && n < 8; ++n)
        module_name[n] = (char)toupper((unsigned char)base[n]);
    module_name[n] = 0;
    if (n == 0) strcpy(module_name, "PROGRAM");
    snprintf(file_name, sizeof file_name, "%s.EXE", module_name);
    winsys_register_module(&program);
    return GetModuleHandle(module_name);
}

/* What follows the program's name, joined by spaces as a command line. */
static char* command_line(int argc, char** argv) {
    size_t size = 1;
    for (int i = 1; i < argc; ++i) size += strlen(argv[i]) + 1;
    char* line = low_alloc(size);
    if (!line) line = malloc(size);
    if (!line) return NULL;
    line[0] = 0;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) strcat(line, " ");
        strcat(line, argv[i]);
    }
    return line;
}

static struct {
    HINSTANCE instance;
    char* command_line;
    int answer;
    const void* main_bottom; /* the sanitizer's view of the stack we came from */
    size_t main_size;
} call;

static void run_winmain(void) {
    call.answer = WinMain(call.instance, 0, call.command_line, SW_SHOWNORMAL);
}

static void run_winmain_on_low_stack(void) {
#ifdef ENTRY_FIBERS
    __sanitizer_finish_switch_fiber(NULL, &call.main_bottom, &call.main_size);
#endif
    run_winmain();
#ifdef ENTRY_FIBERS
    __sanitizer_start_switch_fiber(NULL, call.main_bottom, call.main_size);
#endif
}

/* WinMain on a stack below 2 GB, on this same thread (the window system's
 * owner), so that the records it and the window system put there fit a LONG.
 * 0 when no such stack could be had. */
static char* low_stack_or_mapped(void) {
    char* stack = low_stack(kStackBytes);
    if (stack) return stack;
    void* mapped = mmap(NULL, kStackBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | LOW_ADDRESSES | MAP_STACK, -1, 0);
    return mapped == MAP_FAILED ? NULL : mapped;
}

static int run_on_low_stack(void) {
    static char* stack;
    stack = low_stack_or_mapped();
    if (!stack) return 0;
    static ucontext_t caller, callee;
    if (getcontext(&callee) != 0) return 0;
    callee.uc_stack.ss_sp = stack;
    callee.uc_stack.ss_size = kStackBytes;
    callee.uc_link = &caller;
    makecontext(&callee, run_winmain_on_low_stack, 0);
    unsigned id = VALGRIND_STACK_REGISTER(stack, stack + kStackBytes);
#ifdef ENTRY_FIBERS
    void* fake_stack = NULL;
    __sanitizer_start_switch_fiber(&fake_stack, stack, kStackBytes);
#endif
    int switched = swapcontext(&caller, &callee) == 0;
#ifdef ENTRY_FIBERS
    __sanitizer_finish_switch_fiber(fake_stack, NULL, NULL);
#endif
    VALGRIND_STACK_DEREGISTER(id);
    return switched;
}

static const WinsysLowAllocator low_allocator = {low_alloc, low_free, low_thunk};

/* WINSYS_TIMERS=ms gives millisecond periods (ticks: the old system's, the
 * default); WINSYS_TIMER_LIMIT=N the timers SetTimer may hold at once. */
static int timer_settings(void) {
    const char* periods = getenv("WINSYS_TIMERS");
    const char* limit = getenv("WINSYS_TIMER_LIMIT");
    if (periods && *periods) {
        if (strcmp(periods, "ms") != 0 && strcmp(periods, "ticks") != 0) {
            fprintf(stderr, "winsys: WINSYS_TIMERS=%s: ms or ticks\n", periods);
            return 0;
        }
        wsim_set_timer_milliseconds(strcmp(periods, "ms") == 0);
    }
    if (limit && *limit) {
        char* end = NULL;
        long n = strtol(limit, &end, 10);
        if (*end || n < 0 || n > 65535) {
            fprintf(stderr, "winsys: WINSYS_TIMER_LIMIT=%s: a whole number, 0 to 65535\n", limit);
            return 0;
        }
        wsim_set_timer_limit((int)n);
    }
    return 1;
}

int main(int argc, char** argv) {
    /* Old code keeps addresses in a LONG: the heap is the low region's (low.c)
     * and winsys takes its records and global blocks from there too.  Should
     * the C library's heap serve, one arena without mmap keeps it nearer. */
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_ARENA_MAX, 1);
    if (low_start())
        winsys_set_low_allocator(&low_allocator);
    else
        fprintf(stderr, "winsys: no room below 2 GB; addresses kept in a LONG will not hold\n");
    static WsimScript* script = NULL;
    const char* script_path = getenv("WINSYS_SCRIPT");
    open_driver();
    if (script_path && *script_path) {
        if (strcmp(winsys_driver_name(), "headless") != 0) {
            fprintf(stderr, "winsys: WINSYS_SCRIPT is for the headless driver; %s is in use\n",
                    winsys_driver_name());
            return 1;
        }
        char why[512];
        script = win16_script_load(script_path, why, sizeof why);
        if (!script) {
            fprintf(stderr, "winsys: WINSYS_SCRIPT=%s: %s\n", script_path, why);
            return 2;
        }
        win16_script_start(script);
    }
    if (!timer_settings()) return 2;
    call.instance = make_instance(argc > 0 ? argv[0] : "");
    call.command_line = command_line(argc, argv);
    if (!call.command_line) {
        fprintf(stderr, "winsys: no memory for the command line\n");
        return 1;
    }
    if (!run_on_low_stack()) run_winmain();
    int failed = script ? win16_script_failed(script) : 0;
    return failed ? 1 : call.answer;
}
