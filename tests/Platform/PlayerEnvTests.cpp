// The player on the test environment's sound server, whose null output "pallimor_output" plays in real time and
// whose monitor lets a test hear what was played.

#include "Platform/HostClock.h"
#include "Platform/SerialQueue.h"
#include "Platform/audio/AudioCaptureStream.h"
#include "Platform/audio/AudioDevices.h"
#include "Platform/media/Player.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/Gate.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <cmath>
#include <mutex>

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// The item that plays a whole file as it is.
std::shared_ptr<const PlayerItem> wholeFile(const fs::path& path) {
    auto asset = Asset::open(path);
    Composition composition;
    for (const AssetTrack& source : asset->tracks()) {
        CompositionTrack& track = composition.addMutableTrack(source.kind);
        track.insertTimeRange(source.timeRange, asset, source.trackID, MediaTime::zero());
    }
    return std::make_shared<PlayerItem>(std::move(composition));
}

// What the sink was handed, with the host time it was handed over.
struct Shown {
    MediaTime time;
    QImage image;
    std::int64_t hostNanoseconds = 0;
};

struct Watched {
    Player player;
    std::vector<Shown> shown;
    std::vector<MediaTime> observed;
    int ends = 0;

    explicit Watched(std::shared_ptr<const PlayerItem> item, MediaTime interval = MediaTime(1, 20)) {
        player.setFrameSink([this](const QImage& image, MediaTime time) {
            shown.push_back({time, image, HostClock::nowNanoseconds()});
        });
        player.addPeriodicTimeObserver(interval, &player, [this](MediaTime time) { observed.push_back(time); });
        QObject::connect(&player, &Player::didPlayToEndTime, &player, [this] { ++ends; });
        player.replaceCurrentItem(std::move(item));
    }
    bool pumpUntil(const std::function<bool()>& done, int milliseconds = 10000) {
        QDeadlineTimer deadline(milliseconds);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        return true;
    }
};

// Collects the sound played on the test output, from its monitor, with the host times the capture gives.
struct MonitorRecording {
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("test.player.monitor");
    std::mutex mutex;
    std::vector<AudioBuffer> buffers;
    std::unique_ptr<AudioCaptureStream> stream;

    MonitorRecording() {
        auto monitor = audioDeviceSnapshot().defaultOutputMonitor;
        if (!monitor) throw std::runtime_error("no output monitor");
        stream = std::make_unique<AudioCaptureStream>(
            monitor->id, PcmFormat{PcmFormat::SampleType::float32, 48000, 1}, queue,
            [this](AudioBuffer buffer) {
                std::lock_guard lock(mutex);
                buffers.push_back(std::move(buffer));
            },
            [](AudioCaptureStream::Ended) {});
        stream->start();
    }
    // Host times (ns) at which the level rises above `threshold` after at least `quietMs` below it.
    std::vector<std::int64_t> onsets(float threshold = 0.1f, int quietMs = 200) {
        stream->stop();
        std::vector<std::int64_t> found;
        std::int64_t lastLoud = std::numeric_limits<std::int64_t>::min() / 2;
        for (const AudioBuffer& buffer : buffers) {
            const float* samples = buffer.floatSamples();
            std::int64_t start = *buffer.presentationTime().nanoseconds();
            for (std::int64_t i = 0; i < buffer.frameCount(); ++i) {
                if (std::fabs(samples[i]) < threshold) continue;
                std::int64_t at = start + i * 1'000'000'000 / 48000;
                if (at - lastLoud > std::int64_t(quietMs) * 1'000'000) found.push_back(at);
                lastLoud = at;
            }
        }
        return found;
    }
};

double brightness(const QImage& image) {
    if (image.isNull()) return 0;
    QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / (3.0 * 255);
}

} // namespace

TEST(PlayerEnv, FlashesAndBeepsThatAreTogetherInTheFileAreShownAndHeardTogether) {
    TestSupport::TempDir dir;
    // Black with white flashes of three frames at 1 s and 2.5 s; silence with 1 kHz beeps of 0.1 s at the same times.
    auto flashes = "between(t,1,1.09)+between(t,2.5,2.59)";
    ASSERT_EQ(TestSupport::runFfmpeg(
                  {"-f",
                   "lavfi",
                   "-i",
                   QString("color=c=black:s=160x120:r=30:d=3.5,drawbox=c=white:t=fill:enable='%1'").arg(flashes),
                   "-f",
                   "lavfi",
                   "-i",
                   QString("sine=f=1000:r=48000:d=3.5,volume=volume=0:enable='not(%1)'").arg(flashes),
                   "-c:v",
                   "libx264",
                   "-preset",
                   "ultrafast",
                   "-g",
                   "15",
                   "-pix_fmt",
                   "yuv420p",
                   "-c:a",
                   "aac",
                   "-b:a",
                   "128k",
                   TestSupport::arg(dir / "sync.mp4")}),
              "");
    MonitorRecording heard;
    Watched watched(wholeFile(dir / "sync.mp4"));
    // The null output renders ahead in blocks of up to two seconds while nobody asks for less; the monitor
    // recording asks for short ones, and the output takes up to one old block to switch. Only then do the monitor's
    // times say when a sample was played.
    watched.pumpUntil([] { return false; }, 2500);
    watched.player.play();
    ASSERT_TRUE(watched.pumpUntil([&] { return watched.ends == 1; }));
    std::vector<std::int64_t> flashesShown;
    bool lit = false;
    for (const Shown& shown : watched.shown) {
        bool bright = brightness(shown.image) > 0.5;
        if (bright && !lit) flashesShown.push_back(shown.hostNanoseconds);
        lit = bright;
    }
    std::vector<std::int64_t> beepsHeard = heard.onsets();
    ASSERT_EQ(flashesShown.size(), 2u);
    ASSERT_EQ(beepsHeard.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        double apartMs = double(flashesShown[i] - beepsHeard[i]) / 1e6;

        EXPECT_LT(std::abs(apartMs), 45.0);
    }
}

namespace {

int indexAt(MediaTime time) { return int(std::floor(time.seconds() * 30 + 1e-6)); }

struct MidPlayChange {
    const char* name;
    // Makes the change on a player that is playing the 320 × 180 movie, with a 160 × 90 one at hand.
    std::function<void(Player&, std::shared_ptr<const PlayerItem> other)> apply;
    std::optional<double> firstTime; // the time whose picture must come first, at once
    int width = 320;                 // of every picture after the change
};

} // namespace

TEST(PlayerEnv, AChangeMidPlayShowsOnlyPicturesOfTheNewRunEachOfItsOwnTime) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "a.mp4", {.frames = 150, .tone = true});
    TestSupport::writeIndexedMovie(dir / "b.mp4", {.width = 160, .height = 90, .frames = 150, .tone = true});
    std::vector<MidPlayChange> changes{
        {"seek back", [](Player& player, auto) { player.seek(MediaTime(1, 2)); }, 0.5},
        {"seek ahead", [](Player& player, auto) { player.seek(MediaTime(33, 10)); }, 3.3},
        {"seek ahead to a frame within tolerance",
         [](Player& player, auto) { player.seek(MediaTime(3010, 1000), MediaTime(1, 10), MediaTime(1, 10)); }, 3.0},
        {"double rate", [](Player& player, auto) { player.setRate(2); }, std::nullopt},
        {"other item", [](Player& player, auto other) { player.replaceCurrentItem(other); }, 0.0, 160},
    };
    auto other = wholeFile(dir / "b.mp4");
    for (const MidPlayChange& change : changes) {
        SCOPED_TRACE(change.name);
        Watched watched(wholeFile(dir / "a.mp4"));
        watched.player.play();
        ASSERT_TRUE(watched.pumpUntil([&] { return watched.player.currentTime() >= MediaTime(3, 2); }));
        MediaTime before = watched.player.currentTime();
        std::size_t from = watched.shown.size();
        std::int64_t changedAt = HostClock::nowNanoseconds();
        change.apply(watched.player, other);
        ASSERT_TRUE(watched.pumpUntil([&] { return watched.shown.size() >= from + 6; }));
        const Shown& first = watched.shown[from];
        if (change.firstTime) {
            EXPECT_NEAR(first.time.seconds(), *change.firstTime, 1e-9);
            EXPECT_LT(double(first.hostNanoseconds - changedAt) / 1e6, 100.0);
        } else {
            EXPECT_GE(first.time, before);
        }
        for (std::size_t i = from; i < watched.shown.size(); ++i) {
            const Shown& shown = watched.shown[i];
            EXPECT_EQ(shown.image.width(), change.width);
            EXPECT_EQ(TestSupport::frameIndex(shown.image), indexAt(shown.time)) << shown.time.seconds();
            if (i > from) EXPECT_GT(shown.time, watched.shown[i - 1].time);
        }
    }
}
