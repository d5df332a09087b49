#include "Platform/LocalPeer.h"

#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(LocalPeer, OnlyAFolderOfOurOwnClosedToOthersIsPrivate) {
    TestSupport::TempDir temp;
    struct Case {
        const char* name;
        fs::perms perms;
        bool expected;
    };
    const Case cases[] = {{"closed", fs::perms::owner_all, true},
                          {"group-readable", fs::perms::owner_all | fs::perms::group_read, false},
                          {"open", fs::perms::all, false}};
    for (const auto& c : cases) {
        fs::create_directory(temp / c.name);
        fs::permissions(temp / c.name, c.perms);
        EXPECT_EQ(Platform::isPrivateFolder(temp / c.name), c.expected) << c.name;
    }
    fs::create_directory_symlink(temp / "closed", temp / "link");
    EXPECT_FALSE(Platform::isPrivateFolder(temp / "link")) << "a link to a private folder";
    std::ofstream(temp / "file") << "x";
    EXPECT_FALSE(Platform::isPrivateFolder(temp / "file"));
    EXPECT_FALSE(Platform::isPrivateFolder(temp / "missing"));
}

TEST(LocalPeer, RuntimeFolderThatOthersCanEnterIsNotUsed) {
    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    fs::create_directory(temp / "run");
    fs::permissions(temp / "run", fs::perms::owner_all);
    env.set("XDG_RUNTIME_DIR", (temp / "run").string());
    EXPECT_EQ(Platform::privateRuntimeFolder(), temp / "run");

    fs::permissions(temp / "run", fs::perms::all);
    auto fallback = Platform::privateRuntimeFolder();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_NE(*fallback, temp / "run");
    EXPECT_TRUE(Platform::isPrivateFolder(*fallback));
}

TEST(LocalPeer, PeerOfOurOwnSocketIsThisUser) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_TRUE(Platform::peerIsThisUser(ends[0]));
    EXPECT_TRUE(Platform::peerIsThisUser(ends[1]));
    close(ends[0]);
    close(ends[1]);
    EXPECT_FALSE(Platform::peerIsThisUser(-1));
}
