// The player on the test environment's sound server, whose null output "pallimor_output" plays in real time and
// whose monitor lets a test hear what was played.

#include "Platform/foundation/HostClock.h"
#include "Platform/media/player/Player.h"

#include "tests/support/FlashAndBeepMovie.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/OutputMonitor.h"
#include "tests/support/TempDir.h"
#include "tests/support/WatchedPlayer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Platform;

namespace {

using TestSupport::pumpFor;
using TestSupport::pumpUntil;
using TestSupport::WatchedPlayer;

// The frequency of a recorded tone from the spacing of its upward zero crossings while it is loud; a stretch where
// the output ran dry only makes one long spacing, which is left out.
double toneFrequency(const std::vector<float>& samples) {
    std::vector<double> spacings;
    std::optional<std::size_t> previous;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (!(samples[i - 1] < 0 && samples[i] >= 0)) continue;
        bool loud = std::fabs(samples[std::min(i + 20, samples.size() - 1)]) > 0.2f;
        if (previous && loud) spacings.push_back(double(i - *previous));
        previous = loud ? std::optional(i) : std::nullopt;
    }
    if (spacings.empty()) return 0;
    std::vector<double> sorted = spacings;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    double median = sorted[sorted.size() / 2], sum = 0;
    int count = 0;
    for (double spacing : spacings) {
        if (spacing > 1.5 * median) continue;
        sum += spacing;
        ++count;
    }
    return 48000.0 * count / sum;
}

int indexAt(MediaTime time) { return int(std::floor(time.seconds() * 30 + 1e-6)); }

struct MidPlayChange {
    const char* name;
    // Makes the change on a player that is playing the 320 × 180 movie, with a 160 × 90 one at hand.
    std::function<void(Player&, std::shared_ptr<const PlayerItem> other)> apply;
    // The time whose picture must come first, at once; none: the run goes on from where the clock was (a new item's
    // sound may start before its first picture is made, and then that picture is rightly passed over).
    std::optional<double> firstTime;
    int width = 320; // of every picture after the change
};

} // namespace

// How closely each flash and its beep meet depends on how soon a busy machine lets the view take its picture:
// PlayerBench measures it. Here: every picture shown is the file's own for its time, and every beep is heard, once
// and whole.
TEST(PlayerEnv, FlashesAndBeepsOfTheFileAreEachShownAndHeardAsTheFileHasThem) {
    using TestSupport::FlashAndBeepMovie;
    TestSupport::TempDir dir;
    ASSERT_EQ(FlashAndBeepMovie::write(dir / "sync.mp4"), "");
    TestSupport::FlashAndBeepPlay played = TestSupport::playFlashesAndBeeps(dir / "sync.mp4");
    ASSERT_TRUE(played.ended);
    for (const auto& picture : played.shown)
        EXPECT_EQ(picture.bright, FlashAndBeepMovie::flashes(picture.time)) << picture.time.seconds();
    EXPECT_EQ(played.flashesShown().size(), std::size(FlashAndBeepMovie::flashStarts));
    EXPECT_EQ(played.beepsHeard.size(), std::size(FlashAndBeepMovie::flashStarts));
    // Counted in 10 ms stretches, a beep of 0.1 s is heard as 0.1 or 0.11 s.
    EXPECT_NEAR(played.loudSeconds, 0.1 * std::size(FlashAndBeepMovie::flashStarts), 0.03);
}

TEST(PlayerEnv, AChangeMidPlayShowsOnlyPicturesOfTheNewRunEachOfItsOwnTime) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "a.mp4", {.frames = 150, .tone = true});
    TestSupport::writeIndexedMovie(dir / "b.mp4", {.width = 160, .height = 90, .frames = 150, .tone = true});
    std::vector<MidPlayChange> changes{
        {"seek back", [](Player& player, auto) { player.seek(MediaTime(1, 2)); }, 0.5},
        {"seek ahead", [](Player& player, auto) { player.seek(MediaTime(33, 10)); }, 3.3},
        {"seek ahead to a frame within tolerance",
         [](Player& player, auto) { player.seek(MediaTime(3010, 1000), MediaTime(1, 10), MediaTime(1, 10)); }, 3.0},
        {"a burst of seeks, as a scrub makes",
         [](Player& player, auto) {
             for (int tenth = 40; tenth > 5; --tenth) player.seek(MediaTime(tenth, 10));
         },
         0.6},
        {"double rate", [](Player& player, auto) { player.setRate(2); }, std::nullopt},
        {"pause and play on",
         [](Player& player, auto) {
             player.pause();
             player.play();
         },
         std::nullopt},
        {"other item", [](Player& player, auto other) { player.replaceCurrentItem(other); }, std::nullopt, 160},
    };
    auto other = TestSupport::wholeFileItem(dir / "b.mp4");
    // Kept listening, the monitor holds the output to short blocks, so each case's sound starts at once.
    TestSupport::OutputMonitor monitor;
    monitor.settle();
    for (const MidPlayChange& change : changes) {
        SCOPED_TRACE(change.name);
        WatchedPlayer watched(TestSupport::wholeFileItem(dir / "a.mp4"));
        watched.player.play();
        ASSERT_TRUE(
            pumpUntil([&] { return watched.player.currentTime() >= MediaTime(3, 2); }, WatchedPlayer::deadlineMs));
        MediaTime before = watched.player.currentTime();
        std::size_t from = watched.shown.size();
        std::int64_t changedAt = HostClock::nowNanoseconds();
        change.apply(watched.player, other);
        ASSERT_TRUE(pumpUntil([&] { return watched.shown.size() >= from + 6; }, WatchedPlayer::deadlineMs));
        const WatchedPlayer::Shown& first = watched.shown[from];
        if (change.firstTime) {
            EXPECT_NEAR(first.time.seconds(), *change.firstTime, 1e-9);
            // Only a seek that hangs: how fast a seek shows its picture is PlayerBench's to measure, since a busy or
            // sanitized run takes several times as long.
            EXPECT_LT(double(first.hostNanoseconds - changedAt) / 1e6, 5000.0);
        } else if (change.width == 320) {
            EXPECT_GE(first.time, before);
        }
        for (std::size_t i = from; i < watched.shown.size(); ++i) {
            const WatchedPlayer::Shown& shown = watched.shown[i];
            EXPECT_EQ(shown.image.width(), change.width);
            EXPECT_EQ(TestSupport::frameIndex(shown.image), indexAt(shown.time)) << shown.time.seconds();
            if (i > from) {
                EXPECT_GT(shown.time, watched.shown[i - 1].time);
            }
        }
    }
}

TEST(PlayerEnv, AtDoubleRateTheSoundKeepsItsPitchOnlyWhereTheItemAsksForIt) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "tone.mp4", {.frames = 90, .tone = true});
    std::vector<std::pair<PlayerItem::AudioTimePitchAlgorithm, double>> cases{
        {PlayerItem::AudioTimePitchAlgorithm::spectral, 440}, {PlayerItem::AudioTimePitchAlgorithm::varispeed, 880}};
    for (auto [algorithm, heardHz] : cases) {
        SCOPED_TRACE(heardHz);
        auto item = TestSupport::wholeFileItem(dir / "tone.mp4");
        item->audioTimePitchAlgorithm = algorithm;
        TestSupport::OutputMonitor heard;
        heard.settle();
        WatchedPlayer watched(item);
        watched.player.setRate(2);
        ASSERT_TRUE(pumpUntil([&] { return watched.ends == 1; }, WatchedPlayer::deadlineMs));
        heard.stop();
        EXPECT_NEAR(toneFrequency(heard.samples()), heardHz, 5);
    }
}

TEST(PlayerEnv, AMutedPlayerPlaysToItsEndInSilenceAndUnmutedItIsHeardAgain) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "tone.mp4", {.frames = 90, .tone = true});
    for (bool muted : {true, false}) {
        SCOPED_TRACE(muted);
        TestSupport::OutputMonitor heard;
        heard.settle();
        WatchedPlayer watched(TestSupport::wholeFileItem(dir / "tone.mp4"));
        watched.player.setMuted(muted);
        watched.player.play();
        ASSERT_TRUE(pumpUntil([&] { return watched.ends == 1; }, WatchedPlayer::deadlineMs));
        heard.stop();
        if (muted) {
            EXPECT_LT(heard.loudSeconds(0.05f), 0.05);
        } else {
            EXPECT_GT(heard.loudSeconds(0.05f), 2.0);
        }
    }
}

namespace {

// How many playback streams this process has on the sound server now.
int ownPlaybackStreams() {
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    if (!pactl.waitForFinished(10000)) return -1;
    QString listing = QString::fromUtf8(pactl.readAllStandardOutput());
    return int(listing.count(QString("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid())));
}

// The server drops a stream a moment after its client let go of it.
int ownPlaybackStreamsOnceLetGo() {
    int left = ownPlaybackStreams();
    for (int attempt = 0; attempt < 60 && left != 0; ++attempt) {
        QThread::msleep(50);
        left = ownPlaybackStreams();
    }
    return left;
}

} // namespace

// An output that loses its last stream falls back to its idle pace, and a stream arriving then stalls before its
// sound starts: between runs the player keeps the last run's stream, with nothing of that run left to be heard.
TEST(PlayerEnv, BetweenRunsTheSoundStreamStaysOpenAndSilentAndGoesWithThePlayer) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "tone.mp4", {.frames = 90, .tone = true});
    {
        WatchedPlayer watched(TestSupport::wholeFileItem(dir / "tone.mp4"));
        watched.player.play();
        ASSERT_TRUE(pumpUntil([&] { return watched.player.currentTime().seconds() > 0.5; }, WatchedPlayer::deadlineMs));
        watched.player.pause();

        TestSupport::OutputMonitor heard;
        heard.settle();
        pumpFor(500);
        heard.stop();
        EXPECT_LT(heard.loudSeconds(0.05f), 0.02);
        EXPECT_EQ(ownPlaybackStreams(), 1);

        watched.player.play();
        ASSERT_TRUE(pumpUntil([&] { return watched.ends == 1; }, WatchedPlayer::deadlineMs));
        pumpFor(300);
        EXPECT_EQ(ownPlaybackStreams(), 1);
    }
    EXPECT_EQ(ownPlaybackStreamsOnceLetGo(), 0);
}

// A sleeping output wakes only after its current idle block: an editor's preview keeps its output ready from the
// moment its item is set, so that even its first play meets an output already at its playing pace. Nothing of it is
// heard, a plain player holds no stream until it plays, and the held stream goes with the player.
TEST(PlayerEnv, APlayerKeepingItsOutputReadyHoldsASilentStreamBeforeItsFirstPlayAndGivesItBack) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "tone.mp4", {.frames = 60, .tone = true});
    {
        WatchedPlayer watched(TestSupport::wholeFileItem(dir / "tone.mp4"));
        TestSupport::pumpFor(300);
        EXPECT_EQ(ownPlaybackStreams(), 0);

        TestSupport::OutputMonitor heard;
        heard.settle();
        watched.player.setKeepsOutputReady(true);
        EXPECT_TRUE(pumpUntil([] { return ownPlaybackStreams() == 1; }, WatchedPlayer::deadlineMs));
        TestSupport::pumpFor(500);
        heard.stop();
        EXPECT_LT(heard.loudSeconds(0.05f), 0.02);
        EXPECT_EQ(ownPlaybackStreams(), 1);

        watched.player.play();
        ASSERT_TRUE(pumpUntil([&] { return watched.ends == 1; }, WatchedPlayer::deadlineMs));
        EXPECT_EQ(ownPlaybackStreams(), 1);
    }
    EXPECT_EQ(ownPlaybackStreamsOnceLetGo(), 0);
}
