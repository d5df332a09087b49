// Who becomes a channel's server: the holder of its lock, and nobody beside it.

#include "Platform/desktop/LocalChannel.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using Platform::LocalChannelServer;
using Result = LocalChannelServer::ListenResult;
namespace fs = std::filesystem;

namespace {

sockaddr_un addressOf(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// Connections that nobody accepts, until the server's queue for them is full; closed when the value goes.
struct FullQueue {
    explicit FullQueue(const fs::path& socket) {
        const sockaddr_un address = addressOf(socket);
        for (int i = 0; i < 4096; ++i) {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                full = errno == EAGAIN;
                ::close(fd);
                return;
            }
            fds.push_back(fd);
        }
    }
    ~FullQueue() {
        for (int fd : fds) ::close(fd);
    }
    std::vector<int> fds;
    bool full = false;
};

} // namespace

// A server that does not answer for a while is still the channel's server: with its socket gone (its application
// quitting) or its queue of connections full (its process stopped), a later listener waits as long as it was told, then
// leaves the channel alone (busy, and says why) rather than listening beside it. Once the server goes, its lock goes
// with it and the next listener takes the channel.
TEST(LocalChannelClaim, AServerThatDoesNotAnswerIsNeverReplacedWhileItLasts) {
    const struct {
        const char* name;
        std::function<std::shared_ptr<void>(LocalChannelServer&, const fs::path&)> silence;
    } rows[] = {
        {"no longer listening, as when quitting",
         [](LocalChannelServer& server, const fs::path&) {
             server.stopListening();
             return std::shared_ptr<void>();
         }},
        {"its queue of connections full, as when stopped",
         [](LocalChannelServer&, const fs::path& channel) {
             auto queue = std::make_shared<FullQueue>(channel);
             EXPECT_TRUE(queue->full);
             return std::shared_ptr<void>(queue);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir temp;
        const fs::path channel = temp / "run" / "channel";
        auto first = std::make_unique<LocalChannelServer>();
        ASSERT_EQ(first->listen(channel), Result::listening);
        auto silence = row.silence(*first, channel);

        LocalChannelServer second;
        EXPECT_EQ(second.listen(channel, 300ms), Result::busy);
        EXPECT_FALSE(second.isListening());
        EXPECT_EQ(second.refusal(), "another process of this user holds the channel and does not answer");
        EXPECT_EQ(fs::exists(channel), first->isListening()) << "the first's socket is where it was";

        silence.reset();
        first.reset();
        EXPECT_EQ(second.listen(channel), Result::listening);
    }
}

// A server that answers keeps the channel without any wait, and one closed lets it go at once; a socket left by a
// process that ended, whose lock the system released with it, is replaced at once; and a listener told to wait takes
// the channel as soon as a process still holding it ends.
TEST(LocalChannelClaim, ALiveServerKeepsTheChannelAndAGoneOneLeavesItToTheNext) {
    TestSupport::TempDir temp;
    const fs::path channel = temp / "run" / "channel";
    {
        LocalChannelServer live;
        ASSERT_EQ(live.listen(channel), Result::listening);
        LocalChannelServer later;
        EXPECT_EQ(later.listen(channel, 1h), Result::inUse);
        live.close();
        EXPECT_EQ(later.listen(channel), Result::listening);
    }

    const sockaddr_un address = addressOf(channel);
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    ASSERT_TRUE(fs::exists(channel));
    {
        LocalChannelServer next;
        EXPECT_EQ(next.listen(channel), Result::listening);
    }

    // Another process holds the lock without listening, then ends. Made before the fork: the child of a threaded
    // process only makes system calls.
    const fs::path lock = fs::path(channel).concat(".lock");
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
        int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        const char taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        if (::write(held[1], &taken, 1) != 1) ::_exit(2);
        ::usleep(300'000);
        ::_exit(0);
    }
    ::close(held[1]);
    char taken = 0;
    ASSERT_EQ(::read(held[0], &taken, 1), 1);
    ::close(held[0]);
    ASSERT_EQ(taken, 1) << "the other process could not take the lock";
    LocalChannelServer waiting;
    EXPECT_EQ(waiting.listen(channel, 60s), Result::listening);
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
