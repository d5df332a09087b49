#include "Platform/FileWriting.h"
#include "Platform/MediaProbe.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

using Platform::probeDurationSeconds;
namespace fs = std::filesystem;

TEST(MediaProbe, MeasuresWholeMoviesPlainAndFragmented) {
    TestSupport::TempDir dir;
    TestSupport::makeTestMovie(dir / "plain.mp4", {.seconds = 2});
    TestSupport::makeTestMovie(dir / "fragmented.mp4", {.seconds = 2, .fragmented = true});
    for (auto name : {"plain.mp4", "fragmented.mp4"}) {
        auto seconds = probeDurationSeconds(dir / name);
        ASSERT_TRUE(seconds.has_value()) << name;
        EXPECT_NEAR(*seconds, 2.0, 0.1) << name;
    }
}

TEST(MediaProbe, ACutOffFragmentedMovieMeasuresOnlyWhatReachedTheDisk) {
    TestSupport::TempDir dir;
    TestSupport::makeTestMovie(dir / "take.mp4", {.seconds = 4, .fragmented = true});
    const auto whole = probeDurationSeconds(dir / "take.mp4");
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(::truncate((dir / "take.mp4").c_str(), off_t(fs::file_size(dir / "take.mp4") / 2)), 0);
    const auto cut = probeDurationSeconds(dir / "take.mp4");
    ASSERT_TRUE(cut.has_value());
    EXPECT_GT(*cut, 0.5);
    EXPECT_LT(*cut, *whole - 1.0);
}

TEST(MediaProbe, NothingForFilesThatAreNotMovies) {
    TestSupport::TempDir dir;
    Platform::writeAtomically(dir / "notes.mp4", "not a movie at all");
    Platform::writeAtomically(dir / "empty.mp4", "");
    fs::create_directory(dir / "folder.mp4");
    for (auto name : {"notes.mp4", "empty.mp4", "folder.mp4", "missing.mp4", "http:example.mp4"})
        EXPECT_EQ(probeDurationSeconds(dir / name), std::nullopt) << name;
}
