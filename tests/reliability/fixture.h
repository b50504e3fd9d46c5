// A host of both libraries at once, for the bad inputs and faults: each test
// loads both afresh by file name, with memory relocating on every last unlock,
// and ends by checking that nothing is left locked and no context left out.
#pragma once

#include "../buttons/button_set.h"
#include "host.h"

#include <holmvera.h>
#include <krovetal.h>

#include <memory>
#include <vector>

namespace rel {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

class Reliability : public host::Desktop {
  public:
    bool forwarding() const;
    void forward(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  protected:
    void SetUp() override;
    void TearDown() override;

    // A frameless pop-up whose procedure records every message and forwards
    // the mouse messages to the button library with `forward_par`.
    HWND button_window(int16_t x, int16_t y, int16_t width, int16_t height);
    HGLOBAL child(WORD type, WORD enable, WORD id, int16_t x, int16_t y, int16_t width,
                  int16_t height, HGLOBAL next = 0);
    // A ParRecord with these children appended in order.
    HGLOBAL set_of(std::initializer_list<HGLOBAL> children);
    ChildRecord read_child(HGLOBAL h) const;
    HGLOBAL first_child(HGLOBAL par) const;

    // Input at screen coordinates, retrieved and dispatched at once.
    static void move(int16_t x, int16_t y);
    static void left(bool down, int16_t x, int16_t y);
    static RECT rect_of(HWND hwnd);
    static std::vector<host::Received> sent(HWND hwnd, UINT message) {
        return host::received(hwnd, message);
    }

    std::unique_ptr<host::Library> krovetal;
    std::unique_ptr<host::Library> holmvera;
    KrovetalImports qz{};
    HolmveraImports hook{};
    HBITMAP up = 0;   // red
    HBITMAP down = 0; // blue
    HGLOBAL forward_par = 0;
    int installs = 0; // undone by TearDown, so the next test loads afresh
};

// Counts every mouse message that enters the hook chain, newest first, and
// passes it on: a message swallowed behind it shows as a difference between
// this count and what the windows received.
class ChainCounter {
  public:
    ChainCounter();
    ~ChainCounter();
    int seen() const { return seen_; }

  private:
    static LRESULT proc(int16_t code, WPARAM wParam, LPARAM lParam);
    static ChainCounter* current_;
    HHOOK hook_ = 0;
    int seen_ = 0;
};

// Mouse messages that reached window procedures of the recorder and button
// classes.
int mouse_messages_received();

} // namespace rel
