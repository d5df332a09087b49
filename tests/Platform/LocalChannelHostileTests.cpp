#include "Platform/desktop/LocalChannel.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Platform::LocalChannelServer;

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

struct PeerRun {
    bool connected = false;
    bool closedByServer = false; // the server ended the connection while the peer still held it
};

// A peer of this user that writes `bytes` and then either keeps its end open (until the server closes it, or a
// generous wait ends) or closes it at once.
PeerRun runPeer(const std::filesystem::path& socket, const std::string& bytes, bool keepOpen) {
    PeerRun run;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof(address.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return run;
    }
    run.connected = true;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n <= 0) break; // the server closed on us mid-line
        written += size_t(n);
    }
    if (keepOpen) {
        pollfd watch{fd, POLLIN, 0};
        auto until = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < until) {
            if (::poll(&watch, 1, 100) <= 0) continue;
            char scratch[64];
            ssize_t n = ::recv(fd, scratch, sizeof(scratch), 0);
            if (n <= 0) {
                run.closedByServer = true;
                break;
            }
        }
    }
    ::close(fd);
    return run;
}

// The local channel against peers that do not play by its rules: each row is what the peer sends, what reaches the
// application, and what is left in the channel's folder (the socket and its lock alone; a peer leaves nothing there).
TEST(LocalChannelHostile, OnlyWholeLinesWithinTheLimitAreTaken) {
    struct Row {
        const char* name;
        std::string sent;
        bool keepOpen;
        std::vector<QString> received;
        bool closedByServer;
    };
    const std::string atLimit(size_t(Platform::maximumMessageBytes), 'a');
    const std::string overLimit(size_t(Platform::maximumMessageBytes) + 1, 'a');
    const Row rows[] = {
        {"one line", "open /x.pallimor\n", false, {"open /x.pallimor"}, false},
        {"a line at the limit", atLimit + "\n", false, {QString::fromStdString(atLimit)}, false},
        {"a line one byte over the limit", overLimit + "\n", true, {}, true},
        {"a line one byte over the limit, then the peer leaves", overLimit + "\n", false, {}, false},
        {"a long stream without a newline", std::string(40'000, 'b'), true, {}, true},
        {"a line without its newline, then the peer leaves", "open /cut.pallimor", false, {}, false},
        {"a line without its newline, then silence", "open /cut.pallimor", true, {}, true},
        {"nothing at all, then silence", "", true, {}, true},
        {"two lines: only the first", "open /a.pallimor\nopen /b.pallimor\n", false, {"open /a.pallimor"}, false},
        // Never taken with U+FFFD in place of the bytes: a sign-in would send that token on.
        {"a line that is not UTF-8", "pallimor://auth?token=a\xFF\xFE&state=s\n", true, {}, true},
        // Never taken cut short at the NUL: the file opened would be another than the one named.
        {"a line holding a NUL", "open /home/victim\0x.pallimor\n"s, true, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir temp;
        auto socket = temp / "run" / "channel";
        LocalChannelServer server;
        server.setSilenceLimit(300ms);
        ASSERT_EQ(server.listen(socket), LocalChannelServer::ListenResult::listening);
        std::vector<QString> received;
        QObject::connect(&server, &LocalChannelServer::messageReceived, &server,
                         [&](const QString& message) { received.push_back(message); });
        std::atomic_bool done = false;
        PeerRun run;
        std::thread peer([&] {
            run = runPeer(socket, row.sent, row.keepOpen);
            done = true;
        });
        TestSupport::pumpUntil([&] { return done.load(); }, 15'000);
        TestSupport::pumpFor(100); // a message still on its way would land now
        peer.join();
        EXPECT_TRUE(run.connected);
        EXPECT_EQ(received, row.received);
        EXPECT_EQ(run.closedByServer, row.closedByServer);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(temp / "run"))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"channel", "channel.lock"}));
    }
}

} // namespace
