#include "Platform/files/FileWriting.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

using namespace Platform;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int errorNumberOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const FileError& error) {
        return error.errorNumber();
    }
    ADD_FAILURE() << "the write did not fail";
    return 0;
}

} // namespace

TEST(FileWriting, AtomicWriteReplacesTheFileAndLeavesNoTemporaryFile) {
    TestSupport::TempDir dir;
    writeAtomically(dir / "index.json", "first version, rather long");
    writeAtomically(dir / "index.json", "second");
    EXPECT_EQ(readFile(dir / "index.json"), "second");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"index.json"});

    // A failed write leaves nothing behind either.
    EXPECT_EQ(errorNumberOf([&] { writeAtomically(dir / "missing" / "index.json", "x"); }), ENOENT);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"index.json"});
}

// Any name a folder holds can be written whole, the longest among them too: the temporary's own name is made to fit.
TEST(FileWriting, AtomicWritesOfTheLongestNamesFitTheirTemporary) {
    TestSupport::TempDir dir;
    std::string accented;
    for (int i = 0; i < 125; ++i) accented += "\u00E9";
    for (const std::string& name : {std::string(255, 'a'), accented + ".json", std::string(237, 'b')}) {
        SCOPED_TRACE(name.size());
        writeAtomically(dir / name, "whole");
        EXPECT_EQ(readFile(dir / name), "whole");
        AtomicFileWriter writer(dir / name);
        writer.write("pieces");
        writer.commit();
        EXPECT_EQ(readFile(dir / name), "pieces");
    }
    EXPECT_EQ(folderNames(dir.path()).size(), 3u) << "no temporary left behind";
}

TEST(FileWriting, AtomicWriteReplacesALinkItselfNotWhatItPointsAt) {
    TestSupport::TempDir dir;
    writeAtomically(dir / "elsewhere.json", "keep me");
    fs::create_symlink(dir / "elsewhere.json", dir / "project.json");
    writeAtomically(dir / "project.json", "new");
    EXPECT_FALSE(fs::is_symlink(dir / "project.json"));
    EXPECT_EQ(readFile(dir / "project.json"), "new");
    EXPECT_EQ(readFile(dir / "elsewhere.json"), "keep me");
}

TEST(FileWriting, ExclusiveCreateRefusesAnythingAlreadyThere) {
    TestSupport::TempDir dir;
    createExclusive(dir / "Recording.mp4", "movie");
    EXPECT_EQ(readFile(dir / "Recording.mp4"), "movie");
    EXPECT_EQ(errorNumberOf([&] { createExclusive(dir / "Recording.mp4", "again"); }), EEXIST);
    EXPECT_EQ(readFile(dir / "Recording.mp4"), "movie");

    fs::create_symlink(dir / "target.mp4", dir / "dangling.mp4");
    EXPECT_EQ(errorNumberOf([&] { createExclusive(dir / "dangling.mp4"); }), EEXIST);
    EXPECT_FALSE(fs::exists(dir / "target.mp4")); // the link was not followed to create its target
}

TEST(FileWriting, PlainReplaceTruncatesButNeverFollowsALink) {
    TestSupport::TempDir dir;
    replaceWithoutFollowing(dir / "take.recording", "a long first marker");
    replaceWithoutFollowing(dir / "take.recording", "short");
    EXPECT_EQ(readFile(dir / "take.recording"), "short");

    writeAtomically(dir / "victim", "untouched");
    fs::create_symlink(dir / "victim", dir / "take.cursor.json");
    EXPECT_EQ(errorNumberOf([&] { replaceWithoutFollowing(dir / "take.cursor.json", "{}"); }), ELOOP);
    EXPECT_EQ(readFile(dir / "victim"), "untouched");
}

TEST(FileWriting, ReadingAMissingFileFails) {
    TestSupport::TempDir dir;
    EXPECT_EQ(errorNumberOf([&] { readFile(dir / "absent.json"); }), ENOENT);
}
