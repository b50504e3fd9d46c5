// The version a host was compiled against and the one it runs on.
#include <winsys/version.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Version, TheLibraryTellsTheVersionOfItsHeader) {
    EXPECT_STREQ(winsys_version(), WINSYS_VERSION_STRING);
    EXPECT_EQ(std::string(winsys_version()), std::to_string(WINSYS_VERSION_MAJOR) + "." +
                                                 std::to_string(WINSYS_VERSION_MINOR) + "." +
                                                 std::to_string(WINSYS_VERSION_PATCH));
}

// A program linked with libwinsys needs it by its SONAME, which carries the major.
TEST(Version, AProgramLoadsLibwinsysByItsMajor) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&winsys_version), &info), 0);
    const std::string path = info.dli_fname;
    const std::string name = "/libwinsys.so." + std::to_string(WINSYS_VERSION_MAJOR);
    EXPECT_EQ(path.substr(path.size() - std::min(path.size(), name.size())), name) << path;
}

} // namespace
