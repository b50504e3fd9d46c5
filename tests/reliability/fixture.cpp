#include "fixture.h"

namespace rel {
namespace {

Reliability* current = nullptr;

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    host::received().push_back({hwnd, message, wParam, lParam});
    if (current && current->forwarding() && message >= WM_MOUSEMOVE && message <= WM_LBUTTONDBLCLK)
        current->forward(hwnd, message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

bool Reliability::forwarding() const {
    return krovetal != nullptr;
}

void Reliability::forward(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    qz.QZBUTTONMANAGEMESSAGE(hwnd, message, wParam, lParam, forward_par);
}

void Reliability::SetUp() {
    host::Desktop::SetUp();
    current = this;
    wsim_set_relocating(TRUE);
    WNDCLASS wc{};
    wc.lpfnWndProc = button_proc;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Buttons";
    ASSERT_TRUE(RegisterClass(&wc));

    krovetal = std::make_unique<host::Library>(KROVETAL_FILE_NAME);
    holmvera = std::make_unique<host::Library>(HOLMVERA_FILE_NAME);
    ASSERT_NE(krovetal->handle(), 0);
    ASSERT_NE(holmvera->handle(), 0);
    ASSERT_EQ(KrovetalImport(krovetal->handle(), &qz), nullptr);
    ASSERT_EQ(HolmveraImport(holmvera->handle(), &hook), nullptr);

    std::vector<uint32_t> pixels(16 * 16, kRed);
    up = CreateBitmap(16, 16, 1, 32, pixels.data());
    pixels.assign(16 * 16, kBlue);
    down = CreateBitmap(16, 16, 1, 32, pixels.data());
    ASSERT_TRUE(up && down);
}

void Reliability::TearDown() {
    const WsimCounters c = wsim_counters();
    EXPECT_EQ(c.global_locks, 0) << "a record is left locked";
    EXPECT_EQ(c.display_dcs, 0) << "a display context is left out";
    EXPECT_EQ(c.memory_dcs, 0) << "a memory context is left out";
    for (; installs > 0 && holmvera; --installs) hook.UninstallMouseHook();
    // The desktop goes first, so that no window forwards to a library that is gone.
    wsim_reset(640, 480);
    current = nullptr;
    krovetal.reset();
    holmvera.reset();
    host::pump();
}

HWND Reliability::button_window(int16_t x, int16_t y, int16_t width, int16_t height) {
    return CreateWindow("Buttons", "buttons", WS_POPUP | WS_VISIBLE, x, y, width, height, 0, 0, 0,
                        nullptr);
}

HGLOBAL Reliability::child(WORD type, WORD enable, WORD id, int16_t x, int16_t y, int16_t width,
                           int16_t height, HGLOBAL next) {
    return buttonset::child(qz, type, enable, id, up, down, x, y, width, height, next);
}

HGLOBAL Reliability::set_of(std::initializer_list<HGLOBAL> children) {
    return buttonset::set_of(qz, children);
}

ChildRecord Reliability::read_child(HGLOBAL h) const {
    return buttonset::read<ChildRecord>(h);
}

HGLOBAL Reliability::first_child(HGLOBAL par) const {
    return buttonset::read<ParRecord>(par).hFirstChild;
}

void Reliability::move(int16_t x, int16_t y) {
    wsim_mouse_move(x, y);
    host::pump();
}

void Reliability::left(bool is_down, int16_t x, int16_t y) {
    wsim_advance_time(1000); // never a double click
    wsim_mouse_button_at(WSIM_LEFT, is_down, x, y);
    host::pump();
}

RECT Reliability::rect_of(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

ChainCounter* ChainCounter::current_ = nullptr;

ChainCounter::ChainCounter() {
    current_ = this;
    hook_ = SetWindowsHookEx(WH_MOUSE, proc, 0, 0);
    EXPECT_NE(hook_, 0u);
}

ChainCounter::~ChainCounter() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
}

LRESULT ChainCounter::proc(int16_t code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && current_) ++current_->seen_;
    return CallNextHookEx(current_ ? current_->hook_ : 0, code, wParam, lParam);
}

int mouse_messages_received() {
    int n = 0;
    for (const host::Received& r : host::received())
        if ((r.message >= WM_MOUSEMOVE && r.message <= WM_RBUTTONDBLCLK) ||
            (r.message >= WM_NCMOUSEMOVE && r.message <= WM_NCRBUTTONDBLCLK))
            ++n;
    return n;
}

} // namespace rel
