// PNG files written and read back.
#include <winsys/png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Puts the running test's name into the path, so two tests using the same file name do not share a
// file: "a.png" in the first test becomes winsys_ImageWrittenAndReadBackIsEqual_a.png. Call it
// from inside a running test, because current_test_info() is null outside one.
std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "winsys_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(Png, ImageWrittenAndReadBackIsEqual) {
    std::vector<uint32_t> pixels;
    // The mask keeps the top byte zero, so the comparison covers the 24 colour bits and does not
    // depend on what is stored above them.
    for (uint32_t i = 0; i < 7 * 5; ++i) pixels.push_back((i * 0x3A5F17u) & 0xFFFFFF);
    WsimImage image{7, 5, pixels.data()};
    const std::string path = temp_path("a.png");
    ASSERT_TRUE(wsim_save_image(path.c_str(), &image));
    WsimImage back = wsim_load_image(path.c_str());
    ASSERT_EQ(back.width, 7);
    ASSERT_EQ(back.height, 5);
    EXPECT_EQ(std::vector<uint32_t>(back.pixels, back.pixels + 35), pixels);
    wsim_free_image(&back);
    EXPECT_EQ(back.pixels, nullptr);
    EXPECT_EQ(back.width, 0);
    std::remove(path.c_str());
}

TEST(Png, NothingToWriteOrNowhereToWriteIsRefused) {
    uint32_t pixel = 0;
    WsimImage image{1, 1, &pixel};
    WsimImage empty{};
    EXPECT_FALSE(wsim_save_image("/nonexistent-dir/x.png", &image));
    EXPECT_FALSE(wsim_save_image(::testing::TempDir().c_str(), &image)) << "a directory";
    const std::string path = temp_path("empty.png");
    EXPECT_FALSE(wsim_save_image(path.c_str(), &empty));
    EXPECT_FALSE(wsim_save_image(path.c_str(), nullptr));
    EXPECT_FALSE(wsim_save_image(nullptr, &image));
    EXPECT_TRUE(read_file(path).empty()) << "no file left behind";
}

TEST(Png, BadFilesAreRefused) {
    uint32_t pixels[64] = {};
    // A grey ramp from 0 to 0xFCFCFC; 63 * 4 is 252, so no colour byte carries into the next.
    for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint32_t>(i) * 0x040404u;
    WsimImage image{8, 8, pixels};
    const std::string good = temp_path("good.png");
    ASSERT_TRUE(wsim_save_image(good.c_str(), &image));
    const std::vector<char> bytes = read_file(good);
    // The cases below index byte 16 and cut 20 bytes from either end, which needs a file longer
    // than that.
    ASSERT_GT(bytes.size(), 40u);

    std::vector<char> corrupt = bytes;
    corrupt[bytes.size() / 2] ^= 0x55; // breaks a checksum
    std::vector<char> bad_header = bytes;
    // Byte 16 follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type. It
    // is the high byte of the big-endian width, so 8 becomes 0x7F000008.
    bad_header[16] = '\x7F'; // width of some two billion pixels
    const struct {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", std::vector<char>(200, 'x')},
        {"signature_only", std::vector<char>(bytes.begin(), bytes.begin() + 8)},
        {"truncated_header", std::vector<char>(bytes.begin(), bytes.begin() + 20)},
        {"truncated_data", std::vector<char>(bytes.begin(), bytes.end() - 20)},
        {"corrupt_data", corrupt},
        {"huge_width", bad_header},
    };
    for (const auto& c : cases) {
        const std::string path = temp_path(c.what);
        write_file(path, c.bytes);
        WsimImage loaded = wsim_load_image(path.c_str());
        EXPECT_EQ(loaded.width, 0) << c.what;
        EXPECT_EQ(loaded.pixels, nullptr) << c.what;
        // A refused load is freed as well, which exercises the free on an image with null pixels.
        wsim_free_image(&loaded);
        std::remove(path.c_str());
    }
    WsimImage missing = wsim_load_image("/nonexistent-dir/x.png");
    EXPECT_EQ(missing.width, 0);
    std::remove(good.c_str());
}

} // namespace
