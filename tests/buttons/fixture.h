// What the button tests share: a freshly loaded library whose exports are
// found by name, a button window on the desktop whose procedure forwards its
// mouse messages as a host would, and helpers to build sets and inject input.
// Memory relocates on every last unlock, and every call through `qz` checks
// that the library left no block locked.
#pragma once

#include "button_set.h"
#include "host.h"

#include <krovetal.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kv {

void expect_unlocked(const char* after);

// One export, called through its address and followed by the lock check.
template <class F> struct Export;
template <class R, class... A> struct Export<R (*)(A...)> {
    R (*address)(A...) = nullptr;
    const char* name = "";
    R operator()(A... args) const {
        if constexpr (std::is_void_v<R>) {
            address(args...);
            expect_unlocked(name);
        } else {
            R result = address(args...);
            expect_unlocked(name);
            return result;
        }
    }
};

// Every export of the header's table, each followed by the lock check.
#define KV_EXPORT(name) Export<KROVETAL_##name##_PROC> name;
struct Api {
    KROVETAL_EXPORTS(KV_EXPORT)
};
#undef KV_EXPORT

// Colors of the test bitmaps, 0x00RRGGBB as pixels read back.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kCyan = 0x00FFFF; // red inverted

// A forwarded message and what the library answered.
struct Forwarded {
    UINT message;
    int16_t result;
};

class ButtonTest : public host::Desktop {
  protected:
    // The button window: a frameless pop-up, so client = screen - origin.
    static constexpr int16_t kLeft = 100;
    static constexpr int16_t kTop = 80;
    static constexpr int16_t kWidth = 240;
    static constexpr int16_t kHeight = 160;

    void SetUp() override;
    void TearDown() override;

    // A ChildRecord filled with QZINITCHILD.
    HGLOBAL child(WORD type, WORD enable, WORD id, HBITMAP up, HBITMAP down, int16_t x, int16_t y,
                  int16_t width, int16_t height, HGLOBAL next = 0);
    // A ParRecord with these children appended in order.
    HGLOBAL set_of(std::initializer_list<HGLOBAL> children);
    HBITMAP solid(int16_t width, int16_t height, uint32_t rgb);

    // Injected input at client coordinates of `window`, pumped at once.
    void move(int16_t x, int16_t y);
    void down();
    void up();
    void press(int16_t x, int16_t y) { move(x, y), down(); }
    void release(int16_t x, int16_t y) { move(x, y), up(); }
    POINT to_screen(int16_t x, int16_t y) const;

    uint32_t pixel(int16_t x, int16_t y) const { return wsim_client_pixel(window, x, y); }
    // Every pixel of the rectangle has that color.
    bool filled(int16_t x, int16_t y, int16_t width, int16_t height, uint32_t rgb) const;
    // The WM_COMMAND messages the button window received, as (wParam, lParam).
    std::vector<std::pair<WPARAM, LPARAM>> commands() const;
    // Reads a record's fields while it is locked.
    ChildRecord read_child(HGLOBAL h) const;
    ParRecord read_par(HGLOBAL h) const;

    std::optional<host::Library> library;
    Api qz;
    HWND window = 0;
    HGLOBAL forward_par = 0; // the set the window procedure forwards with
    std::vector<Forwarded> forwarded;

  private:
    static LRESULT button_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace kv
