// Before any reset the window system belongs to the thread that calls it
// first, whichever that is; a process starts with it unowned, so this runs in a
// child process whose first call comes from a second thread.
#include "host.h"

#include <cstdlib>
#include <thread>

namespace {

TEST(Owner, TheFirstCallerOwnsTheSystemUntilAReset) {
    if (std::getenv("OWNER_FIRST_CALL")) {
        HWND seen_there = 0;
        std::thread([&] { seen_there = GetDesktopWindow(); }).join();
        ASSERT_NE(seen_there, 0);
        EXPECT_EQ(GetDesktopWindow(), 0) << "the main thread came second";
        wsim_reset(64, 64);
        EXPECT_NE(GetDesktopWindow(), 0) << "a reset hands the system over";
        return;
    }
    const host::ChildRun run =
        host::run_in_child("Owner.TheFirstCallerOwnsTheSystemUntilAReset", {"OWNER_FIRST_CALL=1"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("winsys: GetDesktopWindow called from a thread that does not own"),
              std::string::npos)
        << run.err;
}

} // namespace
