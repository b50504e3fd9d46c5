// The button library's walks: a press hit test on chains of 10 to 10000
// buttons, per record walked, and one move of a group drag over 1 to 100
// windows, per window.  Each size subtracts the same call on an empty chain or
// an empty group, so what is left is the cost of the walk alone.
#include "bench_support.h"

#include <krovetal.h>

#include <vector>

namespace {

constexpr int16_t kButton = 16;
constexpr int kColumns = 50;
constexpr int kRows = 38;
// No button of the grid contains this point: a press there walks the whole chain.
constexpr LPARAM kMiss = MAKELPARAM(1010, 10);

struct Chain {
    HWND window = 0;
    HBITMAP bitmap = 0;
    HGLOBAL par = 0;
    std::vector<HGLOBAL> children;

    explicit Chain(int length) {
        bench::fresh_desktop(1280, 1024);
        wsim_set_handle_limit(16384);
        QZBUTTONINITVARIABELS();
        window = bench::popup(0, 0, 1024, 768);
        bench::settle();
        bitmap = CreateBitmap(kButton, kButton, 1, 32, nullptr);
        par = QZNEWPAR();
        for (int i = 0; i < length; ++i) children.push_back(QZNEWCHILD());
        // Linked by hand from the end: QZADDCHILD would compare every id.
        HGLOBAL next = 0;
        for (int i = length - 1; i >= 0; --i) {
            const auto x = static_cast<int16_t>(i % kColumns * 20);
            const auto y = static_cast<int16_t>(i / kColumns % kRows * 20);
            QZINITCHILD(children[i], QZ_TYPE_BITMAP_RELEASE, QZ_ENABLED, static_cast<WORD>(i + 1),
                        bitmap, bitmap, x, y, kButton, kButton, next);
            next = children[i];
        }
        QZINITPAR(par, 0, 0, 0, next);
    }
    bool ready() const {
        if (!window || !bitmap || !par) return false;
        for (HGLOBAL c : children)
            if (!c) return false;
        return true;
    }
    void click(LPARAM at) const {
        QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON, at, par);
        QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONUP, 0, at, par);
    }
};

void BM_PressHitTest(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    Chain chain(length);
    if (!chain.ready()) return state.SkipWithError("no window, bitmap or record");
    for (auto _ : state) chain.click(kMiss);
    if (GetCapture() != 0 || wsim_counters().global_locks != 0)
        return state.SkipWithError("the capture or a record lock was kept");
    if (length > 0) {
        // The last button of the chain is reached, and fires.
        const int last = length - 1;
        chain.click(MAKELPARAM(last % kColumns * 20 + 8, last / kColumns % kRows * 20 + 8));
        bench::settle();
        if (bench::counts().commands != 1)
            return state.SkipWithError("the last button of the chain did not fire");
    }
    state.counters["records"] = length;
}

constexpr int16_t kGroupWindow = 40;

struct Group {
    HWND button_window = 0;
    HBITMAP bitmap = 0;
    HGLOBAL par = 0;
    HGLOBAL handle = 0;
    HWND list[QZ_GROUP_SIZE] = {};

    explicit Group(int size) {
        bench::fresh_desktop(1280, 1024);
        QZBUTTONINITVARIABELS();
        button_window = bench::popup(0, 0, 200, 100);
        for (int i = 0; i < size; ++i)
            list[i] =
                bench::popup(static_cast<int16_t>(250 + i % 10 * 70),
                             static_cast<int16_t>(10 + i / 10 * 70), kGroupWindow, kGroupWindow);
        bench::settle();
        bitmap = CreateBitmap(kGroupWindow, kGroupWindow, 1, 32, nullptr);
        par = QZNEWPAR();
        handle = QZNEWCHILD();
        QZINITCHILD(handle, QZ_TYPE_GROUP_DRAG, QZ_ENABLED, 6, bitmap, bitmap, 10, 10, 40, 40, 0);
        QZINITPAR(par, 0, 0, 0, handle);
        QZBUTTONMULTIPLEWINDOW(list);
    }
    bool ready(int size) const {
        for (int i = 0; i < size; ++i)
            if (!list[i]) return false;
        return button_window && bitmap && par && handle;
    }
    LRESULT send(UINT message, int16_t x) const {
        return QZBUTTONMANAGEMESSAGE(button_window, message, 0, MAKELPARAM(x, 30), par);
    }
};

void BM_GroupDragMove(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    Group group(size);
    if (!group.ready(size)) return state.SkipWithError("no window, bitmap or record");
    RECT before{};
    if (size > 0) GetWindowRect(group.list[size - 1], &before);
    group.send(WM_LBUTTONDOWN, 30);
    // The button window stays put: each move shifts the group by the pointer's
    // travel since the press, +1 and -1 in turn.
    int16_t x = 29;
    for (auto _ : state) {
        x = static_cast<int16_t>(60 - x);
        group.send(WM_MOUSEMOVE, x);
    }
    RECT after{};
    if (size > 0) GetWindowRect(group.list[size - 1], &after);
    group.send(WM_LBUTTONUP, 30);
    if (size > 0 && after.left - before.left != (state.iterations() % 2 ? 1 : 0))
        return state.SkipWithError("the last window of the group did not follow");
    state.counters["windows"] = size;
}

} // namespace

BENCHMARK(BM_PressHitTest)->ArgName("buttons")->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_GroupDragMove)->ArgName("windows")->Arg(0)->Arg(1)->Arg(10)->Arg(100);
