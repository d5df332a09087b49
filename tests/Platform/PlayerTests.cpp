// The player with items that have no sound, which run on the host clock and need no sound server.

#include "Platform/foundation/ThreadPriority.h"
#include "Platform/media/decoding/DecodingStopped.h"
#include "Platform/media/player/CompositionFrameProducer.h"
#include "Platform/media/player/Player.h"

#include "tests/support/IndexedMovie.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/WatchedPlayer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>

using namespace Platform;

namespace {

class BrokenProducer : public PlayerFrameProducer {
public:
    QImage frameAt(MediaTime, const std::stop_token&) override { throw std::runtime_error("the compositor broke"); }
};

// The plain pictures of a composition, counting how often the one at `counted` is asked for.
class CountingProducer : public PlayerFrameProducer {
public:
    CountingProducer(Composition composition, std::shared_ptr<std::atomic<int>> asked, MediaTime counted)
        : inner_(std::move(composition)), asked_(std::move(asked)), counted_(counted) {}

    QImage frameAt(MediaTime time, const std::stop_token& stop) override {
        if (time == counted_) ++*asked_;
        return inner_.frameAt(time, stop);
    }

private:
    CompositionFrameProducer inner_;
    std::shared_ptr<std::atomic<int>> asked_;
    MediaTime counted_;
};

// The plain pictures of a composition scaled to the area they are shown at, counting the pictures it makes.
class AreaProducer : public PlayerFrameProducer {
public:
    AreaProducer(Composition composition, std::shared_ptr<std::atomic<int>> made)
        : inner_(std::move(composition)), made_(std::move(made)) {}

    QImage frameAt(MediaTime time, const std::stop_token& stop) override {
        ++*made_;
        QImage image = inner_.frameAt(time, stop);
        return area_.isEmpty() ? image : image.scaled(area_);
    }
    void setPictureArea(QSize area) override { area_ = area; }

private:
    CompositionFrameProducer inner_;
    std::shared_ptr<std::atomic<int>> made_;
    QSize area_;
};

// The plain pictures of a composition, where those of the times in [heldFrom, heldTo) wait at a gate, as a slow
// compositor's would, until it opens or the player stops them.
struct Gate {
    MediaTime heldFrom, heldTo;
    std::mutex mutex;
    std::condition_variable_any changed;
    bool open = false;
    int held = 0;    // pictures that came to the gate
    int stopped = 0; // ... and were stopped there

    int count(int Gate::*counter) {
        std::lock_guard lock(mutex);
        return this->*counter;
    }
    void letThrough() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

class GatedProducer : public PlayerFrameProducer {
public:
    GatedProducer(Composition composition, std::shared_ptr<Gate> gate)
        : inner_(std::move(composition)), gate_(std::move(gate)) {}

    QImage frameAt(MediaTime time, const std::stop_token& stop) override {
        if (time >= gate_->heldFrom && time < gate_->heldTo) {
            std::unique_lock lock(gate_->mutex);
            ++gate_->held;
            if (!gate_->changed.wait(lock, stop, [&] { return gate_->open; })) {
                ++gate_->stopped;
                throw DecodingStopped();
            }
        }
        return inner_.frameAt(time, stop);
    }

private:
    CompositionFrameProducer inner_;
    std::shared_ptr<Gate> gate_;
};

// What a player shows of a test movie at 30 frames a second: each picture's time and the movie's frame it is, and
// how often the player reached the item's end.
struct ShownFrames {
    explicit ShownFrames(Player& player) {
        player.setFrameSink([this](const QImage& image, MediaTime time) {
            pictures.emplace_back(time, TestSupport::frameIndex(image));
        });
        QObject::connect(&player, &Player::didPlayToEndTime, &player, [this] { ++ends; });
    }
    // Each picture is the frame of its own time.
    void expectEachIsItsTimesFrame() const {
        for (const auto& [time, index] : pictures) EXPECT_EQ(index, int(std::floor(time.seconds() * 30 + 1e-6)));
    }

    std::vector<std::pair<MediaTime, int>> pictures;
    int ends = 0;
};

std::string message(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return caught.what();
    }
}

// The nice value of this process's thread called `name`; none when there is no such thread.
std::optional<int> threadNice(const std::string& name) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string found;
        if (!std::getline(comm, found) || found != name) continue;
        errno = 0;
        int nice = getpriority(PRIO_PROCESS, id_t(std::stoi(task.path().filename().string())));
        if (errno == 0) return nice;
    }
    return std::nullopt;
}

} // namespace

TEST(Player, AnItemWithoutSoundPlaysToItsEndOnTheHostClockShowingEachTimesOwnPicture) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 24});
    Player player;
    ShownFrames shown(player);
    std::vector<MediaTime> observed;
    player.addPeriodicTimeObserver(MediaTime(1, 10), &player, [&](MediaTime time) { observed.push_back(time); });
    player.replaceCurrentItem(TestSupport::wholeFileItem(dir / "movie.mp4"));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return player.status() == Player::Status::readyToPlay; }));
    player.play();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return shown.ends == 1; }));
    EXPECT_EQ(player.rate(), 0);
    EXPECT_EQ(player.currentTime(), MediaTime(24, 30));
    ASSERT_FALSE(observed.empty());
    EXPECT_TRUE(std::is_sorted(observed.begin(), observed.end()));
    EXPECT_EQ(observed.back(), MediaTime(24, 30));
    ASSERT_FALSE(shown.pictures.empty());
    shown.expectEachIsItsTimesFrame();
    EXPECT_EQ(shown.pictures.back().second, 23);
}

TEST(Player, AnItemWhosePicturesCannotBeMadeFailsWithTheirErrorAndDoesNotPlay) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 10});
    std::vector<std::pair<const char*, PlayerFrameProducerFactory>> factories{
        {"producer fails", [] { return std::make_unique<BrokenProducer>(); }},
        {"factory fails",
         []() -> std::unique_ptr<PlayerFrameProducer> { throw std::runtime_error("the compositor broke"); }}};
    for (auto& [name, factory] : factories) {
        SCOPED_TRACE(name);
        auto item = TestSupport::wholeFileItem(dir / "movie.mp4");
        item->videoFrames = factory;
        Player player;
        player.replaceCurrentItem(item);
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return player.status() == Player::Status::failed; }));
        EXPECT_EQ(message(player.error()), "the compositor broke");
        player.play();
        EXPECT_EQ(player.rate(), 0);
    }
}

// Pressing play where a seek left the player must not wait for the picture it already shows to be made again.
TEST(Player, PlayPressedWhereASeekLeftThePlayerStartsFromThePictureAlreadyMade) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 24});
    auto item = TestSupport::wholeFileItem(dir / "movie.mp4");
    const MediaTime at(10, 30);
    auto asked = std::make_shared<std::atomic<int>>(0);
    item->videoFrames = [composition = item->composition, asked, at] {
        return std::make_unique<CountingProducer>(composition, asked, at);
    };
    Player player;
    ShownFrames shown(player);
    player.replaceCurrentItem(item);
    player.seek(at);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !shown.pictures.empty() && shown.pictures.back().first == at; }));
    player.play();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return shown.ends == 1; }));
    EXPECT_EQ(asked->load(), 1);
    ASSERT_GT(shown.pictures.size(), 2u);
    EXPECT_EQ(shown.pictures.back().second, 23);
    shown.expectEachIsItsTimesFrame();
}

// A preview composes its pictures for the size they are shown at: a paused player shows the picture it stands on
// again at a new size at once, and a playing one goes on with the new size without showing any time twice.
TEST(Player, APictureAreaRemakesThePausedPictureAtItsSizeAndSizesThePicturesMadeWhilePlaying) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 45});
    auto item = TestSupport::wholeFileItem(dir / "movie.mp4");
    auto made = std::make_shared<std::atomic<int>>(0);
    item->videoFrames = [composition = item->composition, made] {
        return std::make_unique<AreaProducer>(composition, made);
    };
    Player player;
    std::vector<std::pair<MediaTime, QSize>> shown;
    int ends = 0;
    player.setFrameSink([&](const QImage& image, MediaTime time) { shown.emplace_back(time, image.size()); });
    QObject::connect(&player, &Player::didPlayToEndTime, &player, [&] { ++ends; });
    player.replaceCurrentItem(item);
    const MediaTime at(10, 30);
    player.seek(at);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !shown.empty() && shown.back().first == at; }));
    EXPECT_NE(shown.back().second, QSize(480, 270));

    player.setPictureArea({480, 270});
    EXPECT_EQ(player.pictureArea(), QSize(480, 270));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return shown.back() == std::pair(at, QSize(480, 270)); }));
    // The same size again makes nothing: the next picture made is the next seek's.
    int before = made->load();
    player.setPictureArea({480, 270});
    const MediaTime next(12, 30);
    player.seek(next);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return shown.back().first == next; }));
    EXPECT_EQ(made->load(), before + 1);
    EXPECT_EQ(shown.back().second, QSize(480, 270));

    shown.clear();
    player.play();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return shown.size() >= 3; }));
    player.setPictureArea({160, 90});
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return ends == 1; }));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().second, QSize(160, 90));
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_LT(shown[i - 1].first, shown[i].first) << "picture " << i;
        // Once the new size shows, the old one does not come back.
        if (shown[i - 1].second == QSize(160, 90)) {
            EXPECT_EQ(shown[i].second, QSize(160, 90)) << "picture " << i;
        }
    }
}

// A seek must not wait for a slow picture of the run it replaces, paused or playing: that picture is stopped, the
// seek's own is shown, and the old one never is.
TEST(Player, ASeekStopsTheSlowPictureOfTheRunItReplacesAndShowsItsOwn) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 45});
    struct Case {
        const char* name;
        bool playing;
        MediaTime heldFrom, heldTo; // the pictures held at the gate
    };
    const std::vector<Case> cases{
        {"the item's first picture", false, MediaTime::zero(), MediaTime(1, 30)},
        {"a picture while playing", true, MediaTime(6, 30), MediaTime(30, 30)},
    };
    const MediaTime target(30, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = TestSupport::wholeFileItem(dir / "movie.mp4");
        auto gate = std::make_shared<Gate>();
        gate->heldFrom = c.heldFrom;
        gate->heldTo = c.heldTo;
        item->videoFrames = [composition = item->composition, gate] {
            return std::make_unique<GatedProducer>(composition, gate);
        };
        Player player;
        // Whatever fails, the player's worker is let through before the player waits for it.
        struct Opener {
            std::shared_ptr<Gate> gate;
            ~Opener() { gate->letThrough(); }
        } opener{gate};
        ShownFrames shown(player);
        player.replaceCurrentItem(item);
        if (c.playing) player.play();
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return gate->count(&Gate::held) == 1; }));

        player.seek(target);
        const auto& pictures = shown.pictures;
        ASSERT_TRUE(TestSupport::pumpUntil([&] {
            return std::find(pictures.begin(), pictures.end(), std::pair(target, 30)) != pictures.end();
        })) << "the seek waited for the picture it replaced";
        EXPECT_EQ(gate->count(&Gate::stopped), 1);
        if (c.playing) {
            ASSERT_TRUE(TestSupport::pumpUntil([&] { return shown.ends == 1; }));
        }
        gate->letThrough();
        TestSupport::pumpFor(100);
        EXPECT_NE(player.status(), Player::Status::failed);
        EXPECT_EQ(gate->count(&Gate::held), 1);
        for (const auto& picture : pictures) {
            const MediaTime time = picture.first;
            EXPECT_FALSE(time >= c.heldFrom && time < c.heldTo) << "an old picture at " << time.seconds();
        }
        shown.expectEachIsItsTimesFrame();
        EXPECT_EQ(pictures.back().first, c.playing ? MediaTime(44, 30) : target);
    }
}

TEST(Player, UnusableRatesAndTimesChangeNothingAndSeeksStayWithinTheItem) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 30});
    Player player;
    player.replaceCurrentItem(TestSupport::wholeFileItem(dir / "movie.mp4"));
    player.seek(MediaTime(1, 2));
    double nan = std::numeric_limits<double>::quiet_NaN(), infinity = std::numeric_limits<double>::infinity();
    for (double rate : {nan, infinity, -1.0}) {
        player.setRate(rate);
        EXPECT_EQ(player.rate(), 0) << rate;
    }
    for (MediaTime time : {MediaTime::invalid(), MediaTime::indefinite(), MediaTime::positiveInfinity()}) {
        player.seek(time);
        EXPECT_EQ(player.currentTime(), MediaTime(1, 2));
    }
    player.seek(MediaTime(1, 4), MediaTime(-1, 10), MediaTime::zero());
    EXPECT_EQ(player.currentTime(), MediaTime(1, 2));
    struct Case {
        MediaTime asked, before, after, taken;
    };
    std::vector<Case> cases{
        {MediaTime(-3, 1), MediaTime::zero(), MediaTime::zero(), MediaTime::zero()},
        {MediaTime(7, 1), MediaTime::zero(), MediaTime::zero(), MediaTime(1, 1)},
        {MediaTime(101, 600), MediaTime::zero(), MediaTime::zero(), MediaTime(101, 600)},
        {MediaTime(101, 600), MediaTime::positiveInfinity(), MediaTime::positiveInfinity(), MediaTime(100, 600)},
        {MediaTime(101, 600), MediaTime::zero(), MediaTime::positiveInfinity(), MediaTime(101, 600)},
    };
    for (const Case& c : cases) {
        player.seek(c.asked, c.before, c.after);
        EXPECT_EQ(player.currentTime(), c.taken) << c.asked.seconds();
    }
}

// A paused player's pictures (a seek, the picture after an edit) are made as ordinary work: at a raised priority they
// would take a core from the main thread that asked for them.
TEST(Player, OnlyAPlayingRunMakesItsPicturesAheadOfOrdinaryWork) {
    if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may raise a thread's priority";
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 150});
    Player player;
    player.replaceCurrentItem(TestSupport::wholeFileItem(dir / "movie.mp4"));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return player.status() == Player::Status::readyToPlay; }));
    // Ordinary work runs at the process's own priority, whatever the runner started it with (`nice -n 5`).
    const int base = Platform::processBaseNice();
    EXPECT_EQ(threadNice("player.video"), base);
    player.play();
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return threadNice("player.video") == std::min(base, -11); }));
    player.pause();
    player.seek(MediaTime(1, 10));
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return threadNice("player.video") == base; }));
}

// A view attached to an idle player (an editor's canvas made after its model opened the take) must show the picture
// the player stands on, not wait for a seek; and never a picture of an item the player no longer plays.
TEST(Player, ASinkSetAfterThePictureWasShownIsHandedItAndNeverAnOlderItemsPicture) {
    TestSupport::TempDir dir;
    TestSupport::writeIndexedMovie(dir / "movie.mp4", {.frames = 24});
    Player player;
    int early = 0;
    player.setFrameSink([&](const QImage&, MediaTime) { ++early; });
    player.replaceCurrentItem(TestSupport::wholeFileItem(dir / "movie.mp4"));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return early == 1; }));
    player.setFrameSink({});
    player.seek(MediaTime(12, 30));
    ASSERT_TRUE(TestSupport::pumpUntil(
        [&] { return player.shownPicture() != nullptr && TestSupport::frameIndex(*player.shownPicture()) == 12; }));

    std::vector<std::pair<MediaTime, int>> late;
    player.setFrameSink(
        [&](const QImage& image, MediaTime time) { late.emplace_back(time, TestSupport::frameIndex(image)); });
    ASSERT_EQ(late.size(), 1u) << "handed at once, without another seek";
    EXPECT_EQ(late.front(), std::pair(MediaTime(12, 30), 12));

    player.setFrameSink({});
    player.replaceCurrentItem(TestSupport::wholeFileItem(dir / "movie.mp4"));
    late.clear();
    player.setFrameSink(
        [&](const QImage& image, MediaTime time) { late.emplace_back(time, TestSupport::frameIndex(image)); });
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !late.empty(); }));
    EXPECT_EQ(late.front(), std::pair(MediaTime::zero(), 0)) << "the new item's first picture, not the old one's";
}
