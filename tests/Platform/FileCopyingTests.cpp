#include "Platform/files/FileCopying.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;
using Platform::LinkPolicy;

namespace {

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const fs::path& path) { return Platform::readFile(path); }

struct SourceCase {
    const char* name;
    std::function<fs::path(const TestSupport::TempDir&)> make; // returns the source path
    LinkPolicy links;
    int expectedError; // 0: copied
};

fs::path regularFile(const TestSupport::TempDir& dir) {
    writeText(dir / "take.mp4", "movie bytes");
    return dir / "take.mp4";
}

fs::path linkToRegularFile(const TestSupport::TempDir& dir) {
    writeText(dir / "secret.txt", "movie bytes");
    fs::create_symlink(dir / "secret.txt", dir / "take.mp4");
    return dir / "take.mp4";
}

fs::path fifo(const TestSupport::TempDir& dir) {
    ::mkfifo((dir / "take.mp4").c_str(), 0644);
    return dir / "take.mp4";
}

fs::path folder(const TestSupport::TempDir& dir) {
    fs::create_directory(dir / "take.mp4");
    return dir / "take.mp4";
}

fs::path device(const TestSupport::TempDir&) { return "/dev/null"; }

fs::path linkToDevice(const TestSupport::TempDir& dir) {
    fs::create_symlink("/dev/zero", dir / "take.mp4");
    return dir / "take.mp4";
}

} // namespace

// Only a regular file is ever opened: a FIFO would block the copy for ever and /dev/zero would never end.
TEST(FileCopying, CopiesOnlyRegularFilesAndLinksOnlyWhenAllowed) {
    const SourceCase cases[] = {
        {"regular, refuse", regularFile, LinkPolicy::refuse, 0},
        {"regular, follow", regularFile, LinkPolicy::follow, 0},
        {"link to regular, follow", linkToRegularFile, LinkPolicy::follow, 0},
        {"link to regular, refuse", linkToRegularFile, LinkPolicy::refuse, ELOOP},
        {"fifo, refuse", fifo, LinkPolicy::refuse, EINVAL},
        {"fifo, follow", fifo, LinkPolicy::follow, EINVAL},
        {"folder", folder, LinkPolicy::follow, EINVAL},
        {"device", device, LinkPolicy::refuse, EINVAL},
        {"link to device, follow", linkToDevice, LinkPolicy::follow, EINVAL},
        {"link to device, refuse", linkToDevice, LinkPolicy::refuse, ELOOP},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TestSupport::TempDir dir;
        fs::path source = testCase.make(dir);
        fs::path copy = dir / "copy.mp4";
        EXPECT_EQ(Platform::isRegularFile(source, testCase.links), testCase.expectedError == 0);
        if (testCase.expectedError == 0) {
            Platform::copyRegularFile(source, copy, testCase.links);
            EXPECT_EQ(readText(copy), "movie bytes");
            EXPECT_EQ(Platform::readRegularFile(source, testCase.links), "movie bytes");
            continue;
        }
        try {
            Platform::copyRegularFile(source, copy, testCase.links);
            ADD_FAILURE() << "copied";
        } catch (const Platform::FileError& error) {
            EXPECT_EQ(error.errorNumber(), testCase.expectedError);
        }
        EXPECT_THROW(Platform::readRegularFile(source, testCase.links), Platform::FileError);
        EXPECT_FALSE(fs::exists(fs::symlink_status(copy)));
    }
}

TEST(FileCopying, NeverReplacesOrWritesThroughTheDestination) {
    TestSupport::TempDir dir;
    writeText(dir / "source", "new");
    writeText(dir / "existing", "old");
    writeText(dir / "target-of-link", "untouched");
    fs::create_symlink(dir / "target-of-link", dir / "link");

    EXPECT_THROW(Platform::copyRegularFile(dir / "source", dir / "existing", LinkPolicy::refuse), Platform::FileError);
    EXPECT_THROW(Platform::copyRegularFile(dir / "source", dir / "link", LinkPolicy::refuse), Platform::FileError);
    EXPECT_EQ(readText(dir / "existing"), "old");
    EXPECT_EQ(readText(dir / "target-of-link"), "untouched");
}

TEST(FileCopying, AFailedCopyLeavesNoPartialFile) {
    TestSupport::TempDir dir;
    writeText(dir / "source", std::string(64 * 1024, 'x'));
    {
        TestSupport::FileSizeLimit limit(1024);
        EXPECT_THROW(Platform::copyRegularFile(dir / "source", dir / "copy", LinkPolicy::refuse), Platform::FileError);
    }
    EXPECT_FALSE(fs::exists(dir / "copy"));
}

// A file that claims far more than it holds (a hostile bundle's 2 GiB movie of 32 KiB) must not cost its claimed
// size on disk once copied: its holes stay holes, and its data lands where it was.
TEST(FileCopying, HolesOfASparseFileStayHoles) {
    TestSupport::TempDir dir;
    const off_t claimed = off_t(256) << 20;
    {
        std::ofstream out(dir / "sparse.mp4", std::ios::binary);
        out << "head";
        out.seekp(claimed / 2);
        out << "middle";
    }
    fs::resize_file(dir / "sparse.mp4", std::uintmax_t(claimed));
    Platform::copyRegularFile(dir / "sparse.mp4", dir / "copy.mp4", LinkPolicy::refuse);

    struct stat copied {};
    ASSERT_EQ(::stat((dir / "copy.mp4").c_str(), &copied), 0);
    EXPECT_EQ(copied.st_size, claimed);
    EXPECT_LT(off_t(copied.st_blocks) * 512, off_t(4) << 20) << "the holes were written out as zeros";
    std::ifstream in(dir / "copy.mp4", std::ios::binary);
    std::string head(4, '\0'), middle(6, '\0'), zeros(16, 'x');
    in.read(head.data(), 4);
    in.read(zeros.data(), 16);
    in.seekg(claimed / 2);
    in.read(middle.data(), 6);
    EXPECT_EQ(head, "head");
    EXPECT_EQ(zeros, std::string(16, '\0'));
    EXPECT_EQ(middle, "middle");
}

TEST(FileCopying, SwapIntoPlaceExchangesFoldersOrMovesIntoAFreeName) {
    TestSupport::TempDir dir;
    fs::create_directory(dir / "new");
    writeText(dir / "new" / "marker", "new");

    Platform::swapIntoPlace(dir / "new", dir / "bundle");
    EXPECT_EQ(readText(dir / "bundle" / "marker"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));

    fs::create_directory(dir / "newer");
    writeText(dir / "newer" / "marker", "newer");
    Platform::swapIntoPlace(dir / "newer", dir / "bundle");
    EXPECT_EQ(readText(dir / "bundle" / "marker"), "newer");
    EXPECT_EQ(readText(dir / "newer" / "marker"), "new") << "the old content is left for the caller to remove";
}

TEST(FileReading, RefusesAFileOverTheCapWithoutReadingItAll) {
    TestSupport::TempDir dir;
    fs::path sparse = dir / "huge.json";
    { std::ofstream out(sparse); }
    fs::resize_file(sparse, std::uintmax_t(4) << 30); // sparse: costs nothing unless read
    try {
        Platform::readRegularFile(sparse, LinkPolicy::refuse, 1024);
        ADD_FAILURE() << "read";
    } catch (const Platform::FileError& error) {
        EXPECT_EQ(error.errorNumber(), EFBIG);
    }
    writeText(dir / "small.json", "{}");
    EXPECT_EQ(Platform::readRegularFile(dir / "small.json", LinkPolicy::refuse, 2), "{}");
    EXPECT_THROW(Platform::readRegularFile(dir / "small.json", LinkPolicy::refuse, 1), Platform::FileError);
}
