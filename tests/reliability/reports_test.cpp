// What the reports carry word by word, and right-click modes outside 1 to 4:
// a host that reads a word the report does not use, or passes a mode it has
// no name for, gets the same answer every time.
#include "fixture.h"

#include <string>

namespace rel {
namespace {

class Reports : public Reliability {
  protected:
    void SetUp() override {
        Reliability::SetUp();
        control = host::recorder_window("control", WS_VISIBLE, 500, 400, 100, 60);
        target = host::recorder_window("target", WS_VISIBLE, 50, 50, 200, 200);
        hook.InstallMouseHook(control);
        ++installs;
    }
    static void right_click(int16_t x, int16_t y, std::initializer_list<int16_t> keys = {}) {
        wsim_advance_time(1000);
        for (int16_t k : keys) wsim_key(k, TRUE);
        wsim_mouse_button_at(WSIM_RIGHT, TRUE, x, y);
        wsim_mouse_button_at(WSIM_RIGHT, FALSE, x, y);
        for (int16_t k : keys) wsim_key(k, FALSE);
        host::pump();
    }
    HWND control = 0;
    HWND target = 0;
};

TEST_F(Reports, EachReportCarriesZeroInTheWordItDoesNotUse) {
    hook.SetHookVariables(1, 1, 0);
    move(100, 100);
    move(103, 104);
    right_click(103, 104);
    const auto steps = sent(control, WM_HOLMVERA_STEP);
    ASSERT_FALSE(steps.empty());
    for (const host::Received& r : steps) {
        EXPECT_EQ(r.wParam, 0);
        EXPECT_EQ(r.lParam, 5);
    }
    const auto picks = sent(control, WM_HOLMVERA_PICK);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].wParam, target);
    EXPECT_EQ(picks[0].lParam, 0);
}

// No mode but 1 to 4 picks, whichever modifiers are held, and such a release
// leaves picking armed.
TEST_F(Reports, ModesOutsideOneToFourNeverPick) {
    const std::initializer_list<int16_t> key_sets[] = {
        {}, {VK_SHIFT}, {VK_CONTROL}, {VK_MENU}, {VK_SHIFT, VK_CONTROL, VK_MENU}};
    for (int16_t mode :
         {int16_t{0}, int16_t{5}, int16_t{6}, int16_t{-1}, int16_t{0x7FFF}, int16_t{-0x8000}}) {
        hook.SetHookVariables(mode, 0, 0);
        for (const auto& keys : key_sets) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", keys held " +
                         std::to_string(keys.size()));
            right_click(120, 120, keys);
            EXPECT_TRUE(sent(control, WM_HOLMVERA_PICK).empty());
        }
    }
    hook.SetHookVariables(1, 0, 0);
    right_click(120, 120);
    EXPECT_EQ(sent(control, WM_HOLMVERA_PICK).size(), 1u) << "picking stayed armed";
}

} // namespace
} // namespace rel
