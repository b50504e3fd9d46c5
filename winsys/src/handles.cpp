// The handle space: 16-bit values shared by every kind of object.
//
// | real system                                  | here                               |
// |----------------------------------------------|------------------------------------|
// | separate selector tables per kind            | one table, each entry tagged       |
// | handle values with meaning in their low bits | opaque values 1..65535             |
// | freed values reused                          | reused as late as possible, FIFO   |
// | a fresh system starts numbering again        | a fresh desktop goes on counting,  |
// |                                              | unless a numbered reset asks not to |
#include "internal.h"

#include <array>
#include <deque>

namespace ws {
namespace {

struct Entry {
    Kind kind = Kind::None;
    void* object = nullptr;
};

constexpr uint32_t kSpace = 0x10000;

struct Table {
    std::array<Entry, kSpace> entries{};
    uint32_t next_fresh = 1;
    std::deque<uint16_t> freed; // oldest first
};

Immortal<Table> state;
Table& table() {
    return state.value;
}

} // namespace

uint16_t handle_new(Kind kind, void* object) {
    Table& t = table();
    while (t.next_fresh < kSpace && t.entries[t.next_fresh].kind != Kind::None) ++t.next_fresh;
    uint16_t value = 0;
    if (t.next_fresh < kSpace) {
        value = static_cast<uint16_t>(t.next_fresh++);
    } else {
        while (!t.freed.empty() && t.entries[t.freed.front()].kind != Kind::None)
            t.freed.pop_front();
        if (t.freed.empty()) return 0;
        value = t.freed.front();
        t.freed.pop_front();
    }
    t.entries[value] = Entry{kind, object};
    return value;
}

void* handle_object(Kind kind, uint16_t handle) {
    const Entry& e = table().entries[handle];
    return (handle != 0 && e.kind == kind) ? e.object : nullptr;
}

Kind handle_kind(uint16_t handle) {
    return handle ? table().entries[handle].kind : Kind::None;
}

void handle_delete(uint16_t handle) {
    Table& t = table();
    if (handle == 0 || t.entries[handle].kind == Kind::None) return;
    t.entries[handle] = Entry{};
    t.freed.push_back(handle);
}

void handle_reset() {
    // Module handles survive a fresh desktop.  The others are freed, and fresh
    // values go on from where they were, so a handle kept from before names
    // nothing new for as long as can be; a numbered reset starts over instead,
    // so the same script gets the same values on every run.
    Table& t = table();
    const bool renumber = reset_renumbers();
    for (uint32_t v = 1; v < kSpace; ++v) {
        Entry& e = t.entries[v];
        if (e.kind == Kind::None || e.kind == Kind::Module) continue;
        e = Entry{};
        if (!renumber) t.freed.push_back(static_cast<uint16_t>(v));
    }
    if (renumber) {
        t.freed.clear();
        t.next_fresh = 1;
    }
}
namespace {
const ResetStep registered{Part::Handles, handle_reset};
} // namespace

} // namespace ws
