// The caption queue over a fixture coordinator and a fixture transcription: caches first, transcription only for
// what no usable cache holds, one target at a time in order, folded rechecks, stops, failures and retries.

#include "Editor/Captions/CaptionJobs.h"
#include "Editor/Captions/TranscriptCache.h"
#include "Editor/Captions/TranscriptionError.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Platform/files/FileReading.h"
#include "Platform/foundation/Json.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

using namespace Editor;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;
using Kind = CaptionJobs::Status::Kind;

namespace {

// The editor coordinator as the queue sees it: a timeline, a captions switch and a list of targets, of which those
// without a transcript in the timeline are missing.
class FixtureCoordinator : public CaptionCoordinating {
public:
    bool on = true;
    std::vector<CaptionTarget> targets;
    int listings = 0;
    int announcements = 0;

    bool captionsOn() const override { return on; }
    QCoro::Task<std::vector<CaptionTarget>> missingCaptionTargets() override {
        ++listings;
        std::vector<CaptionTarget> missing;
        const auto& captions = timeline.state().snapshot.captions;
        for (const auto& target : targets)
            if (!captions || !captions->transcriptIndex(target.source, target.track)) missing.push_back(target);
        co_return missing;
    }
    bool hasTranscripts() const override { return !transcripts().empty(); }
    void storeTranscript(const TimelineTranscript& transcript) override { timeline.setTranscript(transcript); }
    void announceChange() override { ++announcements; }

    std::vector<TimelineTranscript> transcripts() const {
        const auto& captions = timeline.state().snapshot.captions;
        return captions ? captions->transcripts.get() : std::vector<TimelineTranscript>{};
    }
    void clearTimeline() { timeline.applySnapshot({}); }

private:
    TimelineEditDriver timeline;
};

// Stands in for the transcriber on the worker thread: answers with one word naming the target, or fails, and can
// be held until the test lets it go (or the queue stops it).
class FixtureTranscription {
public:
    std::atomic<int> calls{0};
    std::atomic<bool> fail{false};

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    bool waiting() const { return waiting_; }

    CaptionJobs::Transcribe function() {
        return [this](const CaptionTarget& target, const TranscriptionProgress& progress, std::stop_token stop) {
            ++calls;
            progress(0.05);
            {
                std::unique_lock lock(mutex_);
                waiting_ = true;
                std::stop_callback wake(stop, [this] { changed_.notify_all(); });
                changed_.wait(lock, [&] { return !held_ || stop.stop_requested(); });
                waiting_ = false;
            }
            if (stop.stop_requested()) {
                progress(0.7); // a report that comes too late for the run
                throw TranscriptionCancelled();
            }
            if (fail) throw TranscriptionError::unreadable(target.name);
            progress(0.5);
            return TranscriptionResult{"en-US", {{0.1, 0.4, target.name}}};
        };
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool held_ = false;
    std::atomic<bool> waiting_{false};
};

class CaptionJobsTest : public ::testing::Test {
protected:
    TestSupport::TempDir folder;
    FixtureCoordinator coordinator;
    FixtureTranscription transcription;
    CaptionJobs jobs{transcription.function()};
    std::vector<CaptionJobs::Status> statuses;
    int ready = 0;

    void SetUp() override {
        QObject::connect(&jobs, &CaptionJobs::statusChanged, &jobs, [this] { statuses.push_back(jobs.status()); });
        jobs.onTranscriptReady = [this] { ++ready; };
        coordinator.targets = {target("primary", TimelineTranscriptTrack::mic, "the recording (microphone)"),
                               target("primary", TimelineTranscriptTrack::system, "the recording (system audio)"),
                               target("talk", TimelineTranscriptTrack::audio, "Talk")};
    }
    void TearDown() override { jobs.stop(); }

    CaptionTarget target(const std::string& source, TimelineTranscriptTrack track, const std::string& name) {
        std::string word = RawValues<TimelineTranscriptTrack>::table[std::size_t(track)].second;
        return {source, track, folder / "screen.mp4",
                0,      name,  folder / ("screen.source-" + source + ".transcript-" + word + ".json")};
    }
    static TimelineTranscript cachedTranscript(const CaptionTarget& target) {
        return {target.source, target.track, "en-US", {{1.0, 1.5, "cached " + target.name}}};
    }
    bool settled() { return !jobs.isRunning(); }
    std::vector<Kind> kinds() const {
        std::vector<Kind> result;
        for (const auto& status : statuses) result.push_back(status.kind);
        return result;
    }
};

TEST_F(CaptionJobsTest, EveryTargetCachedLandsInOrderWithoutTranscribing) {
    for (const auto& target : coordinator.targets) TranscriptCache::write(target, cachedTranscript(target));
    EXPECT_EQ(jobs.status().kind, Kind::off);
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && settled(); }));

    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::checking, Kind::ready}));
    EXPECT_EQ(transcription.calls, 0);
    EXPECT_EQ(ready, 3);
    EXPECT_EQ(coordinator.announcements, 3);
    std::vector<TimelineTranscript> expected;
    for (const auto& target : coordinator.targets) expected.push_back(cachedTranscript(target));
    EXPECT_EQ(coordinator.transcripts(), expected);
    EXPECT_TRUE(jobs.pendingSources().empty());
    EXPECT_TRUE(jobs.warnings().empty());
}

TEST_F(CaptionJobsTest, TranscribesWhatNoCacheHoldsWritesTheCacheAndKeepsSourcesPendingUntilTheirLastTrack) {
    std::vector<std::set<std::string>> pending;
    // The connection ends with the test body: the fixture's stop() in TearDown would otherwise reach `pending`.
    QObject scope;
    QObject::connect(&jobs, &CaptionJobs::pendingSourcesChanged, &scope,
                     [&] { pending.push_back(jobs.pendingSources()); });
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && settled(); }));

    EXPECT_EQ(transcription.calls, 3);
    EXPECT_EQ(pending,
              (std::vector<std::set<std::string>>{{"primary", "talk"}, {"primary", "talk"}, {"talk"}, {}, {}}));
    for (const auto& target : coordinator.targets) {
        TimelineTranscript made{target.source, target.track, "en-US", {{0.1, 0.4, target.name}}};
        EXPECT_EQ(TranscriptCache::read(target), made) << target.name;
    }
    EXPECT_EQ(coordinator.transcripts().size(), 3u);
    // Progress reached the status while each target was transcribed, and positions count the missing targets.
    bool sawHalf = false;
    for (const auto& status : statuses)
        if (status.kind == Kind::transcribing && status.index == 3 && status.count == 3 && status.progress == 0.5)
            sawHalf = true;
    EXPECT_TRUE(sawHalf);
    // The cache is compact JSON.
    std::string text = Platform::readRegularFile(coordinator.targets[0].cache, Platform::LinkPolicy::refuse);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST_F(CaptionJobsTest, ACacheThatIsNotTheTargetsOwnIsAMissAndIsOverwritten) {
    coordinator.targets.resize(1);
    const CaptionTarget mic = coordinator.targets[0];
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    std::vector<Case> cases{
        {"another track's transcript",
         [&] {
             auto other = cachedTranscript(mic);
             other.track = TimelineTranscriptTrack::system;
             TranscriptCache::write(mic, other);
         }},
        {"another source's transcript",
         [&] {
             auto other = cachedTranscript(mic);
             other.source = "talk";
             TranscriptCache::write(mic, other);
         }},
        {"not a transcript", [&] { std::ofstream(mic.cache) << "{\"source\": \"primary\"}"; }},
        {"a link to a valid transcript",
         [&] {
             auto elsewhere = folder / "elsewhere.json";
             std::ofstream(elsewhere) << Platform::dumpCompact(cachedTranscript(mic).toJson());
             std::filesystem::create_symlink(elsewhere, mic.cache);
         }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(mic.cache);
        c.plant();
        coordinator.clearTimeline();
        int callsBefore = transcription.calls;
        jobs.update(&coordinator);
        ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && settled(); })) << c.what;
        EXPECT_EQ(transcription.calls, callsBefore + 1) << c.what;
        TimelineTranscript made{"primary", TimelineTranscriptTrack::mic, "en-US", {{0.1, 0.4, mic.name}}};
        EXPECT_EQ(coordinator.transcripts(), std::vector<TimelineTranscript>{made}) << c.what;
        EXPECT_FALSE(std::filesystem::is_symlink(mic.cache)) << c.what;
        EXPECT_EQ(TranscriptCache::read(mic), made) << c.what;
    }
}

TEST_F(CaptionJobsTest, ACacheThatCannotBeWrittenIsAWarningAndTheTranscriptStillLands) {
    coordinator.targets.resize(1);
    auto blocked = folder / "blocked";
    std::ofstream(blocked) << "a file where the folder should be";
    auto readOnly = folder / "read-only";
    std::filesystem::create_directory(readOnly);
    ::chmod(readOnly.c_str(), 0555);
    struct Case {
        const char* what;
        std::filesystem::path cache;
    };
    std::vector<Case> cases{{"a file in place of the folder", blocked / "screen.source-primary.transcript-mic.json"}};
    // The superuser writes into a read-only folder regardless, so that case shows only for other users.
    if (::geteuid() != 0)
        cases.push_back({"a read-only folder", readOnly / "screen.source-primary.transcript-mic.json"});
    for (const auto& c : cases) {
        coordinator.targets[0].cache = c.cache;
        coordinator.clearTimeline();
        jobs.update(&coordinator);
        ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && settled(); })) << c.what;
        ASSERT_EQ(jobs.warnings().size(), 1u) << c.what;
        EXPECT_TRUE(jobs.warnings()[0].starts_with(
            "Couldn't save the captions of the recording (microphone) beside the recording: "))
            << jobs.warnings()[0];
        EXPECT_EQ(coordinator.transcripts().size(), 1u) << c.what;
        EXPECT_EQ(ready, 1) << c.what;
        ready = 0;
    }
    ::chmod(readOnly.c_str(), 0755);
}

TEST_F(CaptionJobsTest, UpdatesDuringARunFoldIntoOneMoreRun) {
    coordinator.targets.resize(1);
    transcription.hold();
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return transcription.waiting(); }));
    // Meanwhile the user adds a source and edits twice more.
    coordinator.targets.push_back(target("talk", TimelineTranscriptTrack::audio, "Talk"));
    jobs.update(&coordinator);
    jobs.update(&coordinator);
    jobs.update(&coordinator);
    EXPECT_EQ(coordinator.listings, 1);
    transcription.release();
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && settled() && coordinator.listings == 2; }));
    pumpFor(300); // nothing more may start
    EXPECT_EQ(coordinator.listings, 2);
    EXPECT_EQ(transcription.calls, 2);
    EXPECT_EQ(coordinator.transcripts().size(), 2u);
}

TEST_F(CaptionJobsTest, AStopEndsTheTranscriptionAndChangesNothingMore) {
    transcription.hold();
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return transcription.waiting() && jobs.status().progress == 0.05; }));
    auto shown = jobs.status();
    EXPECT_EQ(shown, CaptionJobs::Status::transcribing("the recording (microphone)", 1, 3, 0.05));
    jobs.stop();
    EXPECT_TRUE(jobs.pendingSources().empty());
    ASSERT_TRUE(pumpUntil([&] { return !transcription.waiting(); })); // the stop token woke it
    pumpFor(300);
    EXPECT_EQ(jobs.status(), shown); // the late progress report changed nothing
    EXPECT_EQ(transcription.calls, 1);
    EXPECT_TRUE(coordinator.transcripts().empty());
    EXPECT_FALSE(std::filesystem::exists(coordinator.targets[0].cache));
    EXPECT_EQ(ready, 0);
}

TEST_F(CaptionJobsTest, AFailureHoldsUntilRetried) {
    transcription.fail = true;
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::failed && settled(); }));
    EXPECT_EQ(jobs.status().message, "Couldn't read the sound of the recording (microphone) to make captions.");
    EXPECT_TRUE(jobs.pendingSources().empty());
    EXPECT_EQ(transcription.calls, 1); // the remaining targets are not attempted

    jobs.update(&coordinator);
    pumpFor(300);
    EXPECT_EQ(transcription.calls, 1);
    EXPECT_EQ(jobs.status().kind, Kind::failed);

    transcription.fail = false;
    statuses.clear();
    jobs.retry();
    EXPECT_EQ(statuses.front().kind, Kind::checking);
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && settled(); }));
    EXPECT_EQ(coordinator.transcripts().size(), 3u);
}

TEST_F(CaptionJobsTest, SwitchingCaptionsOffAndOnAgainClearsAFailureInAProjectWithoutTranscripts) {
    transcription.fail = true;
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::failed && settled(); }));
    coordinator.on = false;
    jobs.update(&coordinator);
    EXPECT_EQ(jobs.status().kind, Kind::off);

    transcription.fail = false;
    coordinator.on = true;
    statuses.clear();
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && settled(); }));
    EXPECT_EQ(statuses.front().kind, Kind::checking);
}

TEST_F(CaptionJobsTest, NothingToKeepUpToDateUntilCaptionsOrTheTranscriptAreWanted) {
    coordinator.on = false;
    jobs.update(&coordinator);
    pumpFor(300);
    EXPECT_EQ(jobs.status().kind, Kind::off);
    EXPECT_EQ(coordinator.listings, 0);

    jobs.transcriptWanted = true;
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && settled(); }));
    EXPECT_EQ(coordinator.transcripts().size(), 3u);

    // With transcripts in the timeline, a new source is completed even while captions are off.
    jobs.transcriptWanted = false;
    coordinator.targets.push_back(target("voice", TimelineTranscriptTrack::audio, "Voice"));
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return coordinator.transcripts().size() == 4 && settled(); }));
}

// The queue over the real transcriber and a fixture engine: the track of a real movie is extracted and the engine's
// words land in the timeline and the cache on the movie's time line.
class FixedWordsEngine : public SpeechEngine {
public:
    TranscriptionResult transcribe(const std::filesystem::path&, double duration, const std::string&,
                                   const TranscriptionProgress& progress, std::stop_token) const override {
        progress(*progressAfterWord(duration / 2, duration));
        return {"en-US", {{0.2, 0.6, "hello"}}};
    }
};

TEST(CaptionJobsWithTranscriber, AMovieTrackIsTranscribedOnItsOwnTimeLine) {
    TestSupport::TempDir folder;
    auto movie = folder / "screen.mov";
    ASSERT_EQ(TestSupport::runFfmpeg({"-f",
                                      "lavfi",
                                      "-i",
                                      "color=size=64x64:rate=10:duration=3",
                                      "-itsoffset",
                                      "1.5",
                                      "-f",
                                      "lavfi",
                                      "-i",
                                      "sine=frequency=440:sample_rate=48000:duration=1",
                                      "-map",
                                      "0:v",
                                      "-map",
                                      "1:a",
                                      "-c:v",
                                      "libx264",
                                      "-preset",
                                      "ultrafast",
                                      "-c:a",
                                      "pcm_s16le",
                                      TestSupport::arg(movie)}),
              "");
    FixtureCoordinator coordinator;
    coordinator.targets = {{"primary", TimelineTranscriptTrack::mic, movie, 0, "the recording (microphone)",
                            folder / "screen.source-primary.transcript-mic.json"}};
    CaptionJobs jobs{CaptionJobs::transcriberWith(std::make_shared<FixedWordsEngine>())};
    jobs.update(&coordinator);
    ASSERT_TRUE(pumpUntil([&] { return jobs.status().kind == Kind::ready && !jobs.isRunning(); }));
    TimelineTranscript expected{"primary", TimelineTranscriptTrack::mic, "en-US", {{1.7, 2.1, "hello"}}};
    EXPECT_EQ(coordinator.transcripts(), std::vector<TimelineTranscript>{expected});
    EXPECT_EQ(TranscriptCache::read(coordinator.targets[0]), expected);
}

} // namespace
