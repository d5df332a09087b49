#include "Platform/desktop/LocalChannel.h"
#include "Platform/desktop/PeerCredentials.h"
#include "Platform/files/PrivateRuntimeFolder.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using Platform::LocalChannelServer;
using Platform::PeerCredentials;
using Platform::PrivateRuntimeFolder;

namespace {

// Another local user, for the cases that need one: only root can act as them.
constexpr uid_t otherUser = 65534;
bool canActAsOtherUser() { return ::geteuid() == 0; }

std::string refusal(const std::function<void()>& check) {
    try {
        check();
    } catch (const PrivateRuntimeFolder::Refused& error) {
        return error.what();
    }
    return {};
}

// A listening socket at `path`, as a planted one would be.
int listenAt(const std::filesystem::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(PrivateRuntimeFolder, onlyAFolderOfThisUserClosedToOthersIsUsed) {
    TestSupport::TempDir temp;
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> make;
        std::string refused; // empty: accepted
        bool needsOtherUser = false;
    };
    const Case cases[] = {
        {"private", [&] { return temp / "private"; }, ""},
        {"open to the group",
         [&] {
             std::filesystem::create_directory(temp / "group");
             ::chmod((temp / "group").c_str(), 0750);
             return temp / "group";
         },
         "open to other users"},
        {"open to all",
         [&] {
             std::filesystem::create_directory(temp / "all");
             ::chmod((temp / "all").c_str(), 0777);
             return temp / "all";
         },
         "open to other users"},
        {"a link to a private folder",
         [&] {
             std::filesystem::create_directory(temp / "target");
             ::chmod((temp / "target").c_str(), 0700);
             std::filesystem::create_directory_symlink(temp / "target", temp / "link");
             return temp / "link";
         },
         "not a folder"},
        {"a file",
         [&] {
             std::ofstream(temp / "file") << "x";
             return temp / "file";
         },
         "not a folder"},
        {"made first by another user",
         [&] {
             std::filesystem::create_directory(temp / "theirs");
             ::chmod((temp / "theirs").c_str(), 0700);
             EXPECT_EQ(::chown((temp / "theirs").c_str(), otherUser, otherUser), 0);
             return temp / "theirs";
         },
         "owned by another user", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsOtherUser && !canActAsOtherUser()) continue;
        auto folder = c.make();
        auto text = refusal([&] { PrivateRuntimeFolder::prepare(folder); });
        if (c.refused.empty()) {
            EXPECT_EQ(text, "");
            struct stat info {};
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        } else {
            EXPECT_NE(text.find(c.refused), std::string::npos) << text;
        }
    }
}

TEST(PrivateRuntimeFolder, theFallbackIsCheckedBeforeUse) {
    TestSupport::TempDir temp;
    auto runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = runtime ? runtime : "";
    auto restore = [&] { runtime ? setenv("XDG_RUNTIME_DIR", saved.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR"); };
    setenv("XDG_RUNTIME_DIR", (temp / "run").c_str(), 1);
    std::filesystem::create_directory(temp / "run");
    ::chmod((temp / "run").c_str(), 0755);
    EXPECT_NE(refusal([] { PrivateRuntimeFolder::path(); }).find("open to other users"), std::string::npos);
    ::chmod((temp / "run").c_str(), 0700);
    EXPECT_EQ(PrivateRuntimeFolder::path(), temp / "run");

    // Without a session folder: one in the user's own cache, made 0700 with its missing parents, never a
    // guessable name in the shared temporary folder.
    unsetenv("XDG_RUNTIME_DIR");
    auto cache = std::getenv("XDG_CACHE_HOME");
    std::string savedCache = cache ? cache : "";
    setenv("XDG_CACHE_HOME", (temp / "home" / "cache").c_str(), 1);
    EXPECT_EQ(PrivateRuntimeFolder::location(), temp / "home" / "cache" / "pallimor-runtime");
    EXPECT_EQ(PrivateRuntimeFolder::path(), temp / "home" / "cache" / "pallimor-runtime");
    struct stat info {};
    ASSERT_EQ(::lstat((temp / "home" / "cache" / "pallimor-runtime").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(PrivateRuntimeFolder::location().parent_path(), std::filesystem::temp_directory_path());
    cache ? setenv("XDG_CACHE_HOME", savedCache.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    restore();
}

TEST(PrivateRuntimeFolder, aPlantedSocketNeverReceivesAMessage) {
    TestSupport::TempDir temp;
    // A folder open to others: someone else may have put the socket there.
    auto open = temp / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    int planted = listenAt(open / "channel");
    ASSERT_GE(planted, 0);
    EXPECT_FALSE(Platform::sendLocalMessage(open / "channel", "pallimor://auth?token=secret"));
    LocalChannelServer server;
    EXPECT_EQ(server.listen(open / "channel"), LocalChannelServer::ListenResult::refused);
    EXPECT_NE(server.refusal().find("open to other users"), std::string::npos) << server.refusal();
    // Nobody connected to the planted socket, so nothing can have been read from it.
    ::fcntl(planted, F_SETFL, O_NONBLOCK);
    EXPECT_LT(::accept(planted, nullptr, nullptr), 0);
    ::close(planted);

    if (!canActAsOtherUser()) return;
    // A private folder, but the socket inside belongs to another user.
    auto own = temp / "own";
    std::filesystem::create_directory(own);
    ::chmod(own.c_str(), 0700);
    planted = listenAt(own / "channel");
    ASSERT_GE(planted, 0);
    ASSERT_EQ(::chown((own / "channel").c_str(), otherUser, otherUser), 0);
    EXPECT_FALSE(Platform::sendLocalMessage(own / "channel", "pallimor://auth?token=secret"));
    EXPECT_EQ(server.listen(own / "channel"), LocalChannelServer::ListenResult::refused);
    EXPECT_NE(server.refusal().find("owned by another user"), std::string::npos) << server.refusal();
    ::fcntl(planted, F_SETFL, O_NONBLOCK);
    EXPECT_LT(::accept(planted, nullptr, nullptr), 0);
    ::close(planted);
}

TEST(PrivateRuntimeFolder, aMessageOfThisUserGoesThrough) {
    TestSupport::TempDir temp;
    LocalChannelServer server;
    ASSERT_EQ(server.listen(temp / "run" / "channel"), LocalChannelServer::ListenResult::listening);
    QString received;
    QObject::connect(&server, &LocalChannelServer::messageReceived, &server,
                     [&](const QString& message) { received = message; });
    std::thread sender([&] { EXPECT_TRUE(Platform::sendLocalMessage(temp / "run" / "channel", "hello")); });
    QElapsedTimer waited;
    waited.start();
    while (received.isEmpty() && waited.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    EXPECT_EQ(received, "hello");
}

TEST(PeerCredentials, tellsTheUserAtTheOtherEnd) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto peer = PeerCredentials::of(pair[0]);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->uid, ::geteuid());
    EXPECT_EQ(peer->pid, ::getpid());
    EXPECT_TRUE(PeerCredentials::isThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(PeerCredentials::isThisUser(-1));

    if (!canActAsOtherUser()) return;
    // A client of another user, connecting to a socket this user listens on.
    TestSupport::TempDir temp;
    ::chmod(temp.path().c_str(), 0755);
    int listening = listenAt(temp / "socket");
    ASSERT_GE(listening, 0);
    ::chmod((temp / "socket").c_str(), 0777);
    // Made before the fork: the child of a threaded process only makes system calls.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (temp / "socket").c_str(), sizeof(address.sun_path) - 1);
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(otherUser) != 0 || ::setuid(otherUser) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 ? 0 : 1);
    }
    int accepted = ::accept(listening, nullptr, nullptr);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_GE(accepted, 0);
    EXPECT_EQ(PeerCredentials::of(accepted)->uid, otherUser);
    EXPECT_FALSE(PeerCredentials::isThisUser(accepted));
    ::close(accepted);
    ::close(listening);
}

} // namespace
