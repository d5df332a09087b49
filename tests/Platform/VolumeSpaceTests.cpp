#include "Platform/files/VolumeSpace.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

using Platform::VolumeSpace;

TEST(VolumeSpace, MissingPathsAreMeasuredAtTheirNearestExistingAncestor) {
    TestSupport::TempDir dir;
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(VolumeSpace::nearestExistingAncestor(dir.path()), dir.path());
    EXPECT_EQ(VolumeSpace::nearestExistingAncestor(dir / "take" / "Recording.mp4"), dir.path());
    EXPECT_EQ(VolumeSpace::nearestExistingAncestor(dir / "dangling" / "x.mp4"), dir.path());
    EXPECT_EQ(VolumeSpace::nearestExistingAncestor("/no-such-folder-for-pallimor/a/b"), "/");

    auto measured = VolumeSpace::availableBytes(dir / "take" / "Recording.mp4");
    ASSERT_TRUE(measured.has_value());
    struct statvfs volume {};
    ASSERT_EQ(::statvfs(dir.path().c_str(), &volume), 0);
    const int64_t expected = int64_t(volume.f_bavail) * int64_t(volume.f_frsize);
    // Other tests write to the same volume meanwhile: allow a little movement.
    EXPECT_NEAR(double(*measured), double(expected), 64.0 * 1024 * 1024);
}
