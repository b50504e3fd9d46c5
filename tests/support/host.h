// What every test needs to stand in for a host: a fresh desktop, windows that
// record the messages they receive, a message pump and a library loader.
#pragma once

#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Received& r);

// Every message that reached a recorder window's procedure, in order.
std::vector<Received>& received();
// Only the messages of one kind (or all kinds when message is 0) for one window
// (or all windows when hwnd is 0).
std::vector<Received> received(HWND hwnd, UINT message);
void clear_received();

// A window of the class "Recorder" (CS_DBLCLKS, white background) whose procedure
// records every message and then hands it to DefWindowProc.
HWND recorder_window(const char* title, DWORD style, int16_t x, int16_t y, int16_t width,
                     int16_t height, HWND parent = 0);

// A visible top-level window of a class of its own, named by `class_name`,
// whose procedure is `proc`; 0 when the class or the window cannot be made.
HWND window_with_proc(const char* class_name, WNDPROC proc, int16_t x, int16_t y, int16_t width,
                      int16_t height);

// Retrieves and dispatches until nothing is left; returns the number dispatched.
int pump();

// Loads a library by its file name for the span of a test.
class Library {
  public:
    explicit Library(const char* file_name) : module_(LoadLibrary(file_name)) {}
    ~Library() {
        if (module_) FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    HINSTANCE handle() const { return module_; }

  private:
    HINSTANCE module_;
};

// A fresh desktop of that size with the recorder class registered.
void fresh_desktop(int16_t width, int16_t height);

// A fresh 640x480 desktop before every test, with the recorder class registered.
class Desktop : public ::testing::Test {
  protected:
    void SetUp() override;
};

} // namespace host
