#include "Platform/files/NamelessFile.h"

#include "tests/support/FolderContents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>

using namespace Platform;
namespace fs = std::filesystem;

namespace {} // namespace

// The longest names a folder holds (255 bytes) must not fail at the end of a long write for want of room for a
// temporary name.
TEST(NamelessFile, TakesAnyNameTheFolderHoldsReplacingWhatHadItOnlyWhenNamed) {
    TestSupport::TempDir dir;
    for (const std::string& name : {std::string("export.mp4"), std::string(246, 'x') + ".mp4"}) {
        SCOPED_TRACE(name.size());
        createExclusive(dir / name, "the previous export");
        NamelessFile file(dir.path());
        // Written by name, as a media library writes.
        {
            UniqueFd byName(::open(file.openPath().c_str(), O_WRONLY | O_CLOEXEC));
            ASSERT_TRUE(byName);
            writeAll(byName.get(), "the new export", file.openPath());
        }
        EXPECT_EQ(readFile(dir / name), "the previous export");
        file.name(name);
        EXPECT_EQ(readFile(dir / name), "the new export");
        EXPECT_EQ(TestSupport::namesIn(dir.path()), std::set<std::string>{name});
        fs::remove(dir / name);
    }
}

TEST(NamelessFile, LeavesNothingBehindWhenDroppedOrReleased) {
    TestSupport::TempDir dir;
    {
        NamelessFile dropped(dir.path());
        writeAll(dropped.fd(), "half an export", "dropped");
    }
    UniqueFd scratch = createNameless(dir.path());
    writeAll(scratch.get(), "spilled frames", "scratch");
    EXPECT_TRUE(TestSupport::namesIn(dir.path()).empty());
}
