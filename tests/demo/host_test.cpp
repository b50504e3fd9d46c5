// The demo host gives back everything it takes from the window system.
#include <demo/host.h>

#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <gtest/gtest.h>

namespace {

TEST(DemoHost, HoldsNothingLockedBetweenMessagesAndLeavesNothingBehind) {
    wsim_reset(demo::kLayoutWidth, demo::kLayoutHeight);
    WsimCounters fresh = wsim_counters();
    ASSERT_TRUE(demo::host_start(demo::HostOptions{}));
    WsimCounters running = wsim_counters();
    EXPECT_EQ(running.windows, fresh.windows + 8);
    EXPECT_EQ(running.global_blocks, fresh.global_blocks + 7); // a set and six buttons
    EXPECT_EQ(running.bitmaps, fresh.bitmaps + 12);
    EXPECT_EQ(running.hooks, fresh.hooks + 2); // the pointer hook and the path hook

    // A press and release on the type-1 button, and a right-click that picks.
    demo::host_set_pick_mode(demo::PickMode::Plain);
    RECT b = demo::host_button_rect(1);
    wsim_mouse_button_at(WSIM_LEFT, TRUE, static_cast<int16_t>(b.left + 10),
                         static_cast<int16_t>(b.top + 10));
    wsim_run_until_idle();
    EXPECT_EQ(wsim_counters().global_locks, 0);
    EXPECT_EQ(wsim_counters().display_dcs, 0);
    EXPECT_EQ(wsim_counters().memory_dcs, 0);
    wsim_mouse_button(WSIM_LEFT, FALSE);
    wsim_mouse_button(WSIM_RIGHT, TRUE);
    wsim_mouse_button(WSIM_RIGHT, FALSE);
    wsim_run_until_idle();
    EXPECT_EQ(demo::host_odometer().picks, 1u);
    EXPECT_EQ(wsim_counters().global_locks, 0);
    EXPECT_EQ(wsim_counters().display_dcs, 0);

    demo::host_stop();
    WsimCounters after = wsim_counters();
    EXPECT_EQ(after.windows, fresh.windows);
    EXPECT_EQ(after.global_blocks, fresh.global_blocks);
    EXPECT_EQ(after.bitmaps, fresh.bitmaps);
    EXPECT_EQ(after.brushes, fresh.brushes);
    EXPECT_EQ(after.memory_dcs, fresh.memory_dcs);
    EXPECT_EQ(after.hooks, fresh.hooks);
    EXPECT_EQ(GetModuleHandle("KROVETAL.DLL"), 0);
    EXPECT_EQ(GetModuleHandle("HOLMVERA.DLL"), 0);
}

TEST(DemoHost, AMissingLibraryStopsTheStartCleanly) {
    wsim_reset(demo::kLayoutWidth, demo::kLayoutHeight);
    WsimCounters fresh = wsim_counters();
    wsim_fail(WSIM_FAULT_LOAD_LIBRARY, 1, 1); // KROVETAL loads, HOLMVERA does not
    EXPECT_FALSE(demo::host_start(demo::HostOptions{}));
    wsim_clear_faults();
    WsimCounters after = wsim_counters();
    EXPECT_EQ(after.windows, fresh.windows);
    EXPECT_EQ(after.global_blocks, fresh.global_blocks);
    EXPECT_EQ(GetModuleHandle("KROVETAL.DLL"), 0);
}

} // namespace
