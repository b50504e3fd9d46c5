#include "host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

namespace host {

std::ostream& operator<<(std::ostream& os, const Received& r) {
    return os << "{hwnd " << r.hwnd << ", msg 0x" << std::hex << r.message << std::dec
              << ", wParam " << r.wParam << ", lParam " << static_cast<long long>(r.lParam) << "}";
}

std::vector<Received>& received() {
    static std::vector<Received> log;
    return log;
}

std::vector<Received> received(HWND hwnd, UINT message) {
    std::vector<Received> out;
    for (const Received& r : received())
        if ((hwnd == 0 || r.hwnd == hwnd) && (message == 0 || r.message == message))
            out.push_back(r);
    return out;
}

void clear_received() {
    received().clear();
}

namespace {
LRESULT recorder_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    received().push_back({hwnd, message, wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}
} // namespace

HWND recorder_window(const char* title, DWORD style, int16_t x, int16_t y, int16_t width,
                     int16_t height, HWND parent) {
    return CreateWindow("Recorder", title, style, x, y, width, height, parent, 0, 0, nullptr);
}

HWND window_with_proc(const char* class_name, WNDPROC proc, int16_t x, int16_t y, int16_t width,
                      int16_t height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = class_name;
    if (!RegisterClass(&wc)) return 0;
    return CreateWindow(class_name, class_name, WS_VISIBLE, x, y, width, height, 0, 0, 0, nullptr);
}

int pump() {
    return wsim_run_until_idle();
}

void Desktop::SetUp() {
    fresh_desktop(640, 480);
}

void fresh_desktop(int16_t width, int16_t height) {
    wsim_reset(width, height);
    clear_received();
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recorder_proc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Recorder";
    ASSERT_TRUE(RegisterClass(&wc));
}

ChildRun run_in_child(const char* filter, const std::vector<std::string>& environment) {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const std::string self = "/proc/self/exe";
    const std::string filter_flag = std::string("--gtest_filter=") + filter;
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter_flag.c_str()),
                    nullptr};
    std::vector<std::string> env_strings(environment);
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            run.err.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    return run;
}

} // namespace host
