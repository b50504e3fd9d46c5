// The host that the operations fuzzer stands in for: what it holds between
// operations, and how it reads its operations from the input.
#pragma once

#include <holmvera.h>
#include <krovetal.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace fuzzhost {

// Reads the input front to back; past its end every value is 0.
struct Input {
    const uint8_t* data;
    size_t size;
    bool empty() const { return size == 0; }
    uint8_t u8() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return u16() | (static_cast<uint32_t>(u16()) << 16); }
};

struct Host {
    // Every handle ever handed out in this run, alive or not.
    std::vector<HWND> windows;
    std::vector<HGLOBAL> records;
    std::vector<HBITMAP> bitmaps;
    std::set<HWND> own_windows;    // of our class, so their procedure counts
    std::map<HWND, HGLOBAL> sets;  // the ParRecord each button window forwards with
    HINSTANCE krovetal_module = 0; // last handle LoadLibrary gave
    HINSTANCE holmvera_module = 0;
    int krovetal_refs = 0; // references this host holds
    int holmvera_refs = 0;
    int installs = 0; // InstallMouseHook calls not yet undone
    // The exports, found by name with GetProcAddress while loaded.
    KrovetalImports k{};
    HolmveraImports hv{};

    // Mouse messages: entering the hook chain (newest hook, HC_ACTION) and
    // reaching a window procedure of ours, per window.
    std::map<HWND, unsigned long> seen_by_hook;
    std::map<HWND, unsigned long> delivered;
    unsigned long seen_total = 0;
    unsigned long injected_total = 0;
    unsigned long seen_by_newest_pending = 0;
    unsigned long seen_by_oldest_pending = 0;
    HHOOK newest_hook = 0;
    HHOOK oldest_hook = 0;
    int own_hooks = 0;

    bool krovetal_loaded() const;
    bool holmvera_loaded() const;
};

// A fresh desktop with both libraries loaded once, in the state they have
// right after loading, whatever earlier inputs left in them.
Host& begin();
// Gives back what this run took: the libraries' references and the hook.
void end(Host& h);
// Reads one operation from the input and performs it.
void run_one(Host& h, Input& in);

} // namespace fuzzhost
