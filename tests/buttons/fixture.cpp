#include "fixture.h"

namespace kv {
namespace {
ButtonTest* current = nullptr;
} // namespace

void expect_unlocked(const char* after) {
    EXPECT_EQ(wsim_counters().global_locks, 0) << "a block is left locked after " << after;
}

LRESULT ButtonTest::button_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    host::received().push_back({hwnd, message, wParam, lParam});
    if (current && message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK) {
        const int16_t result =
            current->qz.QZBUTTONMANAGEMESSAGE(hwnd, message, wParam, lParam, current->forward_par);
        current->forwarded.push_back({message, result});
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void ButtonTest::SetUp() {
    host::Desktop::SetUp();
    wsim_set_relocating(TRUE);
    library.emplace(KROVETAL_FILE_NAME);
    ASSERT_NE(library->handle(), 0) << "KROVETAL.DLL did not load";
    KrovetalImports found{};
    ASSERT_EQ(KrovetalImport(library->handle(), &found), nullptr);
#define KV_TAKE(name) qz.name = {found.name, #name};
    KROVETAL_EXPORTS(KV_TAKE)
#undef KV_TAKE

    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = button_window_proc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Buttons";
    ASSERT_TRUE(RegisterClass(&wc));
    current = this;
    window = CreateWindow("Buttons", "buttons", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                          0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    host::pump();
    host::clear_received();
}

void ButtonTest::TearDown() {
    current = nullptr;
    library.reset();
}

HGLOBAL ButtonTest::child(WORD type, WORD enable, WORD id, HBITMAP up_bitmap, HBITMAP down_bitmap,
                          int16_t x, int16_t y, int16_t width, int16_t height, HGLOBAL next) {
    return buttonset::child(qz, type, enable, id, up_bitmap, down_bitmap, x, y, width, height,
                            next);
}

HGLOBAL ButtonTest::set_of(std::initializer_list<HGLOBAL> children) {
    return buttonset::set_of(qz, children);
}

HBITMAP ButtonTest::solid(int16_t width, int16_t height, uint32_t rgb) {
    std::vector<uint32_t> bits(static_cast<size_t>(width) * height, rgb);
    const HBITMAP bitmap = CreateBitmap(width, height, 1, 32, bits.data());
    EXPECT_NE(bitmap, 0);
    return bitmap;
}

POINT ButtonTest::to_screen(int16_t x, int16_t y) const {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

void ButtonTest::move(int16_t x, int16_t y) {
    const POINT p = to_screen(x, y);
    wsim_mouse_move(p.x, p.y);
    host::pump();
}

void ButtonTest::down() {
    wsim_mouse_button(WSIM_LEFT, TRUE);
    host::pump();
}

void ButtonTest::up() {
    wsim_mouse_button(WSIM_LEFT, FALSE);
    host::pump();
}

bool ButtonTest::filled(int16_t x, int16_t y, int16_t width, int16_t height, uint32_t rgb) const {
    for (int16_t j = y; j < y + height; ++j)
        for (int16_t i = x; i < x + width; ++i)
            if (pixel(i, j) != rgb) return false;
    return true;
}

std::vector<std::pair<WPARAM, LPARAM>> ButtonTest::commands() const {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    for (const host::Received& r : host::received(window, WM_COMMAND))
        out.emplace_back(r.wParam, r.lParam);
    return out;
}

ChildRecord ButtonTest::read_child(HGLOBAL h) const {
    return buttonset::read<ChildRecord>(h);
}

ParRecord ButtonTest::read_par(HGLOBAL h) const {
    return buttonset::read<ParRecord>(h);
}

} // namespace kv
