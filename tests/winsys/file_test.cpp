// Files written whole or not at all, by the raw writer and by the PNG writer
// that goes through it.
#include "files.h"

#include <winsys/png.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using files::ScratchDir;

constexpr rlim_t kLimit = 4096; // smaller than anything a writer below writes

// A way of writing a file, so that the same tests run over the raw writer and the PNG writer.
struct Writer {
    const char* name;
    BOOL (*write)(const char* path);
};

// googletest finds this by argument lookup and prints the name instead of the struct's bytes.
void PrintTo(const Writer& w, std::ostream* os) {
    *os << w.name;
}

// Every opened file ends in exactly one discard or commit, and the commit's result is the answer,
// since a write may fail as late as that. A caller reads errno after a FALSE, so the reason has to
// outlast the discard.
BOOL write_bytes(const char* path) {
    WinsysFile* f = winsys_file_open(path);
    if (!f) return FALSE;
    // Each line has at least 23 bytes, so the whole is over 46000 and far past kLimit.
    for (int i = 0; i < 2000; ++i)
        if (!winsys_file_printf(f, "line %d of the new file\n", i)) {
            winsys_file_discard(f);
            return FALSE;
        }
    return winsys_file_commit(f);
}

BOOL write_png(const char* path) {
    std::vector<uint32_t> pixels(128 * 128);
    // The cast keeps the low 32 bits of the product and the mask the low 24: pixel 1 is
    // 0x9E3779B1, stored as 0x3779B1.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF; // does not compress
    // The image only points at the vector's pixels, so the vector must outlive the save.
    WsimImage image{128, 128, pixels.data()};
    return wsim_save_image(path, &image);
}

// Each test runs once per Writer, with a new fixture and so a new directory each time.
class Writers : public ::testing::TestWithParam<Writer> {
  protected:
    // What the writer writes, as a fresh file of its own.
    std::string reference() {
        const std::string path = dir_.path("reference");
        EXPECT_TRUE(GetParam().write(path.c_str()));
        std::string text = files::read(path);
        // Removed so that the directory listings below show only what the test itself left.
        std::remove(path.c_str());
        // A smaller output would fit under the limit, and the full file system test would no
        // longer force a failure.
        EXPECT_GT(text.size(), kLimit);
        return text;
    }
    ScratchDir dir_;
};

TEST_P(Writers, ReplaceATargetKeepingItsModeAndLeaveNoTemporary) {
    const std::string expected = reference(), target = dir_.path("target");
    files::write(target, "old");
    // Under the usual umask of 022 a new file gets 0644, so 0640 shows that the old mode was
    // carried over.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(GetParam().write(target.c_str()));
    EXPECT_EQ(files::read(target), expected);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"target"});
}

TEST_P(Writers, WriteThroughSymbolicLinksToWhereTheyPoint) {
    const std::string expected = reference();
    files::write(dir_.path("real"), "old");
    // Both links are relative, so they resolve against the scratch directory; "made" does not
    // exist yet and the write has to create it.
    ASSERT_EQ(symlink("real", dir_.path("link").c_str()), 0);
    ASSERT_EQ(symlink("made", dir_.path("dangling").c_str()), 0);
    ASSERT_TRUE(GetParam().write(dir_.path("link").c_str()));
    ASSERT_TRUE(GetParam().write(dir_.path("dangling").c_str()));
    EXPECT_EQ(files::read(dir_.path("real")), expected);
    EXPECT_EQ(files::read(dir_.path("made")), expected);
    // Renaming a finished file onto the link's own path would put a regular file in place of the
    // link.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.path("link")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.path("dangling")));
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"dangling", "link", "made", "real"}));
}

TEST_P(Writers, OnAFullFileSystemLeaveTheTargetAsItWasAndSayWhy) {
    const std::string target = dir_.path("target");
    files::write(target, "old");
    const auto write = GetParam().write;
    // The file size limit stands in for a full disk: a write past it fails with EFBIG, partway
    // through the output.
    int status = files::with_file_limit(kLimit, [&] {
        if (write(target.c_str())) return 1;
        return errno == EFBIG ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: it claimed success, 2: another errno";
    EXPECT_EQ(files::read(target), "old");
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"target"});
}

TEST_P(Writers, WriteATargetThatIsNoRegularFileInPlace) {
    const std::string expected = reference(), fifo = dir_.path("fifo");
    // The reader comes first because opening a FIFO for writing normally blocks until someone
    // reads it.
    files::FifoReader reader(fifo);
    ASSERT_TRUE(reader.ok());
    EXPECT_TRUE(GetParam().write(fifo.c_str()));
    EXPECT_EQ(reader.finish(), expected);
    // A rename onto the path would have replaced the FIFO with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"fifo"});
}

TEST_P(Writers, RefuseADirectoryOrAMissingOneWithTheReason) {
    const struct {
        std::string path;
        int error;
    } cases[] = {{dir_.path("sub"), EISDIR}, {dir_.path("missing/x"), ENOENT}};
    ASSERT_EQ(mkdir(dir_.path("sub").c_str(), 0755), 0);
    for (const auto& c : cases) {
        // Cleared so that an errno left by the case before cannot pass for this one's.
        errno = 0;
        EXPECT_FALSE(GetParam().write(c.path.c_str())) << c.path;
        EXPECT_EQ(errno, c.error) << c.path << ": " << std::strerror(errno);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path("sub")));
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"sub"});
}

// The last argument turns the writer's name into the test's suffix, which must be unique and of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Each, Writers,
                         ::testing::Values(Writer{"bytes", write_bytes}, Writer{"png", write_png}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FileWriter, ADiscardedFileLeavesTheTargetAsItWas) {
    ScratchDir dir;
    const std::string target = dir.path("target");
    files::write(target, "old");
    WinsysFile* f = winsys_file_open(target.c_str());
    ASSERT_NE(f, nullptr);
    // The text has been accepted before the discard, so there is something to throw away.
    EXPECT_TRUE(winsys_file_printf(f, "%s", "new"));
    winsys_file_discard(f);
    EXPECT_EQ(files::read(target), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"target"});
}

} // namespace
