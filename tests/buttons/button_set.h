// Building and reading button sets, shared by the suites that host the button
// library: through any table of its exports with the header's member names
// (KrovetalImports, or a wrapper of it), each call checked as it goes.
#pragma once

#include <krovetal.h>
#include <winsys/winsys.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace buttonset {

// A ChildRecord filled with QZINITCHILD.
template <class Api>
HGLOBAL child(const Api& qz, WORD type, WORD enable, WORD id, HBITMAP up, HBITMAP down, int16_t x,
              int16_t y, int16_t width, int16_t height, HGLOBAL next) {
    const HGLOBAL h = qz.QZNEWCHILD();
    EXPECT_NE(h, 0);
    EXPECT_EQ(qz.QZINITCHILD(h, type, enable, id, up, down, x, y, width, height, next), 1);
    return h;
}

// A ParRecord with these children appended in order.
template <class Api> HGLOBAL set_of(const Api& qz, std::initializer_list<HGLOBAL> children) {
    const HGLOBAL par = qz.QZNEWPAR();
    EXPECT_NE(par, 0);
    for (HGLOBAL c : children) EXPECT_EQ(qz.QZADDCHILD(par, c), 1);
    return par;
}

// A record's fields, read while it is locked; all 0 when it cannot be locked.
template <class Record> Record read(HGLOBAL h) {
    Record out{};
    if (const void* p = GlobalLock(h)) {
        std::memcpy(&out, p, sizeof out);
        GlobalUnlock(h);
    }
    return out;
}

} // namespace buttonset
