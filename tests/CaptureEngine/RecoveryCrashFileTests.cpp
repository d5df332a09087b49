#include "CaptureEngine/Movie/RecoveryService.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using CaptureEngine::RecoveryService;
using Recording = RecoveryService::RecoverableRecording;
using TestSupport::arg;
namespace fs = std::filesystem;

namespace {

const QStringList toneAndBars{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30",
                              "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
const QStringList takeEncoding{"-c:v", "libx264", "-preset", "ultrafast", "-g", "30", "-c:a", "aac"};

std::string describe(const Recording& recording) {
    if (const auto* playable = std::get_if<Recording::Playable>(&recording.status))
        return "playable " + std::to_string(playable->duration);
    return std::get<Recording::Unsalvageable>(recording.status).reason;
}

Recording sweepOne(const fs::path& folder) {
    auto found = RecoveryService(folder).sweepBlocking();
    if (found.size() != 1) throw std::runtime_error("expected one take, found " + std::to_string(found.size()));
    return found[0];
}

// Fragments of a file still being written whose media data is whole: a kill after them cannot cut them.
int wholeFragments(const fs::path& movie) {
    if (!fs::exists(movie)) return 0;
    const uint64_t size = fs::file_size(movie);
    int whole = 0;
    for (const auto& box : TestSupport::topLevelBoxes(movie))
        if (box.type == "mdat" && box.offset + box.size <= size) ++whole;
    return whole;
}

// Waits for what the writer produced, not for time to pass: a busy machine only makes the wait longer.
bool waitForWholeFragments(const fs::path& movie, int count) {
    QDeadlineTimer hang(120000);
    while (wholeFragments(movie) < count) {
        if (hang.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// A take's writer dies the way a crash or a forced quit ends it: no trailer, no last fragment, a file that just
// stops. The take it leaves lasts as long as the pictures the file holds, as another reader counts them, and at least
// the fragments it had finished before the kill.
TEST(RecoveryCrashFile, AWriterKilledMidTakeLeavesAPlayableTakeOfTheLengthItWrote) {
    TestSupport::TempDir folder;
    auto video = folder / "Take.mp4";
    RecoveryService::writeMarker(video, RecoveryService::Marker::now()).release();

    QProcess writer;
    writer.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-re"} + toneAndBars + takeEncoding +
                               TestSupport::fragmentedMp4Flags() +
                               QStringList{"-frag_duration", "1500000", arg(video)});
    ASSERT_TRUE(writer.waitForStarted());
    constexpr int fragmentsBeforeTheKill = 3;
    ASSERT_TRUE(waitForWholeFragments(video, fragmentsBeforeTheKill)) << "the writer never wrote its fragments";
    writer.kill(); // SIGKILL
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

    TestSupport::ProbeResult written = TestSupport::probe(video);
    ASSERT_TRUE(written.opened) << written.errors;
    const double writtenSeconds = written.packetSpanSeconds(0);
    // A fragment is cut at each key frame, one a second.
    ASSERT_GE(writtenSeconds, fragmentsBeforeTheKill - 0.1);

    Recording take = sweepOne(folder.path());
    const auto* playable = std::get_if<Recording::Playable>(&take.status);
    ASSERT_TRUE(playable) << describe(take);
    EXPECT_NEAR(playable->duration, writtenSeconds, 1.0 / 30);
    EXPECT_EQ(take.screenVideo, video);
}

TEST(RecoveryCrashFile, EachKindOfBrokenPartialGetsItsReason) {
    TestSupport::TempDir sources;
    auto whole = sources / "whole.mp4";
    ASSERT_EQ(TestSupport::runFfmpeg(toneAndBars + QStringList{"-t", "2"} + takeEncoding +
                                     TestSupport::fragmentedMp4Flags() + QStringList{arg(whole)}),
              "");
    auto audioOnly = sources / "audio.mp4";
    ASSERT_EQ(
        TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "2", "-c:a", "aac",
                                "-movflags", "+frag_keyframe+empty_moov+default_base_moof", arg(audioOnly)}),
        "");
    uint64_t headerBytes = 0;
    for (const auto& box : TestSupport::topLevelBoxes(whole))
        if (box.type == "moof" && headerBytes == 0) headerBytes = box.offset;
    ASSERT_GT(headerBytes, 0u);

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string expected;
    } cases[] = {
        {"zero bytes", [](const fs::path& to) { std::ofstream{to}; }, RecoveryService::unreadableReason},
        {"not a movie", [](const fs::path& to) { std::ofstream{to} << "half a sentence and then"; },
         RecoveryService::unreadableReason},
        {"header only", [&](const fs::path& to) { TestSupport::copyPrefix(whole, to, headerBytes); },
         "video track is empty"},
        {"cut inside the header", [&](const fs::path& to) { TestSupport::copyPrefix(whole, to, headerBytes - 40); },
         RecoveryService::unreadableReason},
        {"cut inside the first box", [&](const fs::path& to) { TestSupport::copyPrefix(whole, to, 20); },
         RecoveryService::unreadableReason},
        // What the media library must never be handed: it would block on the FIFO's open for ever, read the
        // device without end, and wade through gigabytes of zeros.
        {"a FIFO", [](const fs::path& to) { ASSERT_EQ(::mkfifo(to.c_str(), 0600), 0); },
         RecoveryService::unreadableReason},
        {"a link to a device", [](const fs::path& to) { fs::create_symlink("/dev/zero", to); },
         RecoveryService::unreadableReason},
        {"a link to a whole movie", [&](const fs::path& to) { fs::create_symlink(whole, to); },
         RecoveryService::unreadableReason},
        {"sparse 4 GiB", [](const fs::path& to) { fs::resize_file((std::ofstream{to}, to), uint64_t(4) << 30); },
         RecoveryService::unreadableReason},
        {"no video", [&](const fs::path& to) { fs::copy_file(audioOnly, to); }, "no video track in the partial"},
        {"whole", [&](const fs::path& to) { fs::copy_file(whole, to); }, "playable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir folder;
        RecoveryService::writeMarker(folder / "Take.mp4", RecoveryService::Marker::now()).release();
        c.make(folder / "Take.mp4");
        std::string outcome = describe(sweepOne(folder.path()));
        EXPECT_EQ(outcome.substr(0, c.expected.size()), c.expected);
    }
}
