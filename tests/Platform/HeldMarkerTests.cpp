#include "Platform/files/HeldMarker.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

using namespace Platform;
namespace fs = std::filesystem;

namespace {

int errorNumberOf(const fs::path& path, std::string_view content) {
    try {
        HeldMarker::write(path, content);
    } catch (const FileError& error) {
        return error.errorNumber();
    }
    return 0;
}

} // namespace

TEST(HeldMarker, IsTakenOverOnlyOnceItsHolderIsGone) {
    TestSupport::TempDir dir;
    const auto path = dir / "take.recording";
    std::optional<HeldMarker> holder = HeldMarker::write(path, "the first take's");
    EXPECT_TRUE(HeldMarker::isHeld(path));
    EXPECT_FALSE(HeldMarker::takeOverIfFree(path));
    EXPECT_EQ(errorNumberOf(path, "another take's"), EWOULDBLOCK);
    EXPECT_EQ(readFile(path), "the first take's");

    holder.reset(); // as when its process ends, however it ends
    EXPECT_FALSE(HeldMarker::isHeld(path));
    {
        auto finder = HeldMarker::takeOverIfFree(path);
        ASSERT_TRUE(finder);
        EXPECT_TRUE(HeldMarker::isHeld(path));
    }
    auto next = HeldMarker::write(path, "the next");
    EXPECT_EQ(readFile(path), "the next");
}

TEST(HeldMarker, NeverGoesThroughALink) {
    TestSupport::TempDir dir;
    writeAtomically(dir / "victim", "kept");
    fs::create_symlink(dir / "victim", dir / "take.recording");
    EXPECT_EQ(errorNumberOf(dir / "take.recording", "x"), ELOOP);
    EXPECT_FALSE(HeldMarker::takeOverIfFree(dir / "take.recording"));
    EXPECT_EQ(readFile(dir / "victim"), "kept");
}
