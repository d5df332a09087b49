#include "Editor/Audio/VoiceCleanupJobs.h"
#include "tests/Editor/VoiceTestMedia.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Editor;
namespace fs = std::filesystem;
using Jobs = VoiceCleanupJobs;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;
using VoiceTestMedia::cleanDeadlineMs;

namespace {

// A project whose recording and timeline the tests set directly.
class FakeProject : public QObject, public VoiceCleanupProject {
public:
    QObject* lifetime() override { return this; }
    std::optional<Recording> voiceCleanupRecording() const override { return recording; }
    TimelineEditSnapshot voiceCleanupSnapshot() const override { return snapshot; }

    std::optional<Recording> recording;
    TimelineEditSnapshot snapshot;
};

// Every status the queue publishes, with progress reports folded into their target's first report.
struct Recorder {
    explicit Recorder(Jobs& jobs) : jobs(jobs) {
        QObject::connect(&jobs, &Jobs::statusChanged, &jobs, [this] {
            auto status = this->jobs.status();
            if (auto* cleaning = std::get_if<Jobs::Cleaning>(&status)) {
                progress.push_back(cleaning->progress);
                if (!seen.empty()) {
                    auto* last = std::get_if<Jobs::Cleaning>(&seen.back());
                    if (last && last->index == cleaning->index) return;
                }
            }
            seen.push_back(status);
        });
        jobs.onCleanedFileReady = [this] { ++filesReady; };
    }

    bool settled() const {
        return !seen.empty() && !std::holds_alternative<Jobs::Cleaning>(seen.back()) &&
               !std::holds_alternative<Jobs::Checking>(seen.back());
    }

    Jobs& jobs;
    std::vector<Jobs::Status> seen;
    std::vector<double> progress;
    int filesReady = 0;
};

struct VoiceCleanupJobsTest : ::testing::Test {
    void SetUp() override { project.recording = VoiceCleanupProject::Recording{folder / "take.mp4", 4}; }

    // Clean-up switched on for the recording's clip.
    void wantRecordingCleaned(bool on = true) {
        TimelineClip clip;
        clip.end = project.recording->duration;
        clip.sound = TimelineRecordingSound{};
        clip.sound->voiceCleanup = on;
        project.snapshot.setClips({clip}, project.recording->duration);
    }

    std::vector<std::string> incompleteFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            auto name = entry.path().filename().string();
            if (name.find(".incomplete.") != std::string::npos) names.push_back(name);
        }
        return names;
    }

    TestSupport::TempDir folder;
    FakeProject project;
    Jobs jobs;
    Recorder recorder{jobs};
};

const Jobs::Status checking = Jobs::Checking{};

} // namespace

TEST_F(VoiceCleanupJobsTest, NothingWantedIsOffWithoutAJob) {
    VoiceTestMedia::writeRecording(folder / "take.mp4", {2, 1});
    wantRecordingCleaned(false);
    jobs.setPreviewStatus(Jobs::Ready{1}, {"primary"});
    recorder.seen.clear();
    jobs.update(project);
    EXPECT_EQ(recorder.seen, (std::vector<Jobs::Status>{Jobs::Off{}}));
    EXPECT_EQ(jobs.cleanedKeys(), (std::set<std::string>{"primary"})); // kept as it was
}

TEST_F(VoiceCleanupJobsTest, RecordingWithoutMicrophoneHasNothingToClean) {
    VoiceTestMedia::writeRecording(folder / "take.mp4", {2});
    wantRecordingCleaned();
    jobs.update(project);
    ASSERT_TRUE(pumpUntil([&] { return recorder.settled(); }, cleanDeadlineMs));
    EXPECT_EQ(recorder.seen, (std::vector<Jobs::Status>{checking, Jobs::NothingToClean{}}));
    EXPECT_EQ(recorder.filesReady, 0);
}

TEST_F(VoiceCleanupJobsTest, OneMicrophoneTrackIsCleanedThenFoundReady) {
    VoiceTestMedia::writeRecording(folder / "take.mp4", {2, 1}, 3);
    wantRecordingCleaned();
    jobs.update(project);
    ASSERT_TRUE(pumpUntil([&] { return recorder.settled(); }, cleanDeadlineMs));
    EXPECT_EQ(recorder.seen,
              (std::vector<Jobs::Status>{checking, Jobs::Cleaning{"the recording", 1, 1, 0}, Jobs::Ready{1}}));
    EXPECT_EQ(recorder.progress.front(), 0.0);
    EXPECT_GT(recorder.progress.size(), 1u);
    EXPECT_EQ(jobs.cleanedKeys(), (std::set<std::string>{"primary"}));
    EXPECT_EQ(recorder.filesReady, 1);
    EXPECT_TRUE(fs::exists(folder / "take.source-primary.voice-clean.m4a"));
    EXPECT_TRUE(incompleteFiles().empty());

    // The next edit only re-checks the copy.
    recorder.seen.clear();
    jobs.update(project);
    ASSERT_TRUE(pumpUntil([&] { return !recorder.seen.empty(); }, cleanDeadlineMs));
    pumpFor(300);
    EXPECT_EQ(recorder.seen, (std::vector<Jobs::Status>{Jobs::Ready{1}}));
    EXPECT_EQ(recorder.filesReady, 1);
}

// Edits during a job fold into one follow-up update; a copy that went bad is made again, the good one kept.
TEST_F(VoiceCleanupJobsTest, EditsDuringAJobFoldAndOnlyMissingCopiesAreMade) {
    VoiceTestMedia::writeRecording(folder / "take.mp4", {1}, 3);
    VoiceTestMedia::writeMono(folder, std::vector<float>(VoiceTestMedia::rate, 0.1f), folder / "take.source-vo1.m4a");
    wantRecordingCleaned();
    project.snapshot.audioSources = {{"vo1", TimelineAudioSource::Kind::voiceover, "m4a", "Voiceover 1"}};
    TimelineAudioClip voice;
    voice.source = "vo1";
    voice.sourceEnd = 1;
    voice.voiceCleanup = true;
    project.snapshot.audioClips = {voice};

    jobs.update(project);
    ASSERT_TRUE(pumpUntil([&] { return std::holds_alternative<Jobs::Cleaning>(jobs.status()); }, cleanDeadlineMs));
    for (int edit = 0; edit < 3; ++edit) jobs.update(project);
    ASSERT_TRUE(pumpUntil([&] { return recorder.seen.size() >= 5; }, cleanDeadlineMs));
    pumpFor(500);
    EXPECT_EQ(recorder.seen,
              (std::vector<Jobs::Status>{checking, Jobs::Cleaning{"the recording", 1, 2, 0},
                                         Jobs::Cleaning{"Voiceover 1", 2, 2, 0}, Jobs::Ready{2}, Jobs::Ready{2}}));
    EXPECT_EQ(recorder.filesReady, 2);

    fs::remove(folder / "take.source-primary.voice-clean.m4a");
    recorder.seen.clear();
    jobs.update(project);
    ASSERT_TRUE(pumpUntil([&] { return recorder.settled(); }, cleanDeadlineMs));
    EXPECT_EQ(recorder.seen, (std::vector<Jobs::Status>{Jobs::Cleaning{"the recording", 1, 1, 0}, Jobs::Ready{2}}));
    EXPECT_EQ(jobs.cleanedKeys(), (std::set<std::string>{"primary", "vo1"}));
    EXPECT_EQ(recorder.filesReady, 3);
}

TEST_F(VoiceCleanupJobsTest, AFailedCleanWaitsForRetry) {
    VoiceTestMedia::writeRecording(folder / "take.mp4", {1}, 0.04); // too short to clean
    wantRecordingCleaned();
    jobs.update(project);
    ASSERT_TRUE(pumpUntil([&] { return recorder.settled(); }, cleanDeadlineMs));
    const Jobs::Status failed =
        Jobs::Failed{"The sound of \u201Cthe recording\u201D can't be read, so it can't be cleaned."};
    EXPECT_EQ(recorder.seen, (std::vector<Jobs::Status>{checking, Jobs::Cleaning{"the recording", 1, 1, 0}, failed}));

    // Edits that leave the wanted keys alone start nothing.
    jobs.update(project);
    pumpFor(300);
    EXPECT_EQ(recorder.seen.size(), 3u);

    fs::remove(folder / "take.mp4");
    VoiceTestMedia::writeRecording(folder / "take.mp4", {1}, 2);
    recorder.seen.clear();
    jobs.retry();
    ASSERT_TRUE(pumpUntil([&] { return recorder.settled(); }, cleanDeadlineMs));
    EXPECT_EQ(recorder.seen,
              (std::vector<Jobs::Status>{checking, Jobs::Cleaning{"the recording", 1, 1, 0}, Jobs::Ready{1}}));
    EXPECT_EQ(jobs.cleanedKeys(), (std::set<std::string>{"primary"}));
}

// A job overtaken by a fixed state publishes nothing more, and stopping it mid-clean leaves no temporary file.
TEST_F(VoiceCleanupJobsTest, StaleJobPublishesNothingAndStopLeavesNoTemporaryFile) {
    VoiceTestMedia::writeRecording(folder / "take.mp4", {1}, 120);
    wantRecordingCleaned();
    jobs.update(project);
    ASSERT_TRUE(pumpUntil([&] { return recorder.progress.size() >= 2; }, cleanDeadlineMs));
    ASSERT_FALSE(incompleteFiles().empty());

    jobs.setPreviewStatus(Jobs::Ready{2}, {"primary"});
    recorder.seen.clear();
    // The stopped clean winds down and removes its temporary file; nothing it does afterwards is published.
    ASSERT_TRUE(pumpUntil([&] { return incompleteFiles().empty(); }, cleanDeadlineMs));
    pumpFor(500);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(jobs.status(), Jobs::Status(Jobs::Ready{2}));
    EXPECT_EQ(jobs.cleanedKeys(), (std::set<std::string>{"primary"}));
    EXPECT_EQ(recorder.filesReady, 0);
    EXPECT_FALSE(fs::exists(folder / "take.source-primary.voice-clean.m4a"));

    // A later update resumes work; `stop` mid-clean keeps the last cleaning status.
    jobs.update(project);
    ASSERT_TRUE(pumpUntil(
        [&] {
            auto* cleaning = std::get_if<Jobs::Cleaning>(&jobs.status());
            return cleaning && cleaning->progress > 0;
        },
        cleanDeadlineMs));
    jobs.stop();
    Jobs::Status stoppedAt = jobs.status();
    ASSERT_TRUE(pumpUntil([&] { return incompleteFiles().empty(); }, cleanDeadlineMs));
    pumpFor(500);
    EXPECT_EQ(jobs.status(), stoppedAt);
    EXPECT_FALSE(fs::exists(folder / "take.source-primary.voice-clean.m4a"));
}

TEST_F(VoiceCleanupJobsTest, TargetsFollowTheSourcesAndTheirFiles) {
    VoiceTestMedia::writeRecording(folder / "take.mp4", {2, 1});
    VoiceTestMedia::writeRecording(folder / "take.source-rec1.mp4", {1});
    VoiceTestMedia::writeRecording(folder / "take.source-rec2.mp4", {2}); // no microphone: skipped
    VoiceTestMedia::writeRecording(folder / "take.source-file1.mov", {2});
    VoiceTestMedia::writeMono(folder, std::vector<float>(4800, 0.0f), folder / "take.source-vo1.m4a");
    VoiceTestMedia::writeMono(folder, std::vector<float>(4800, 0.0f), folder / "take.source-vo2.m4a");
    std::ofstream(folder / "take.source-vo2.take.json") << "{}"; // still being recorded: skipped
    TimelineEditSnapshot snapshot;
    snapshot.sources = {{"rec1", TimelineSource::Kind::recording, "mp4", std::nullopt, "Other take"},
                        {"rec2", TimelineSource::Kind::recording, "mp4", std::nullopt, "Silent take"},
                        {"file1", TimelineSource::Kind::file, "mov", std::nullopt, "Clip"},
                        {"gone", TimelineSource::Kind::file, "mov", std::nullopt, "Missing"},
                        {"../x", TimelineSource::Kind::file, "mov", std::nullopt, "Escaping"}};
    snapshot.audioSources = {{"vo1", TimelineAudioSource::Kind::voiceover, "m4a", "Voiceover 1"},
                             {"vo2", TimelineAudioSource::Kind::voiceover, "m4a", "Voiceover 2"}};
    std::set<std::string> keys{"primary", "rec1", "rec2", "file1", "gone", "../x", "vo1", "vo2"};

    auto targets = Jobs::targets(*project.recording, snapshot, keys);
    auto at = [&](const std::string& name) { return folder / name; };
    EXPECT_EQ(targets,
              (std::vector<Jobs::Target>{
                  {"primary", at("take.mp4"), 1, "the recording", at("take.source-primary.voice-clean.m4a")},
                  {"rec1", at("take.source-rec1.mp4"), 0, "Other take", at("take.source-rec1.voice-clean.m4a")},
                  {"file1", at("take.source-file1.mov"), 0, "Clip", at("take.source-file1.voice-clean.m4a")},
                  {"vo1", at("take.source-vo1.m4a"), 0, "Voiceover 1", at("take.source-vo1.voice-clean.m4a")}}));
    EXPECT_NEAR(Jobs::trackEnd(targets[0]), 1.0, 0.05);
    EXPECT_EQ(Jobs::trackEnd({"x", at("missing.mp4"), 0, "x", at("x.m4a")}), 0.0);
}

TEST(VoiceCleanupKeys, ClipsAndVoiceRowClipsThatWantCleanup) {
    TimelineEditSnapshot snapshot;
    TimelineClip recording;
    recording.end = 2;
    recording.sound = TimelineRecordingSound{};
    recording.sound->voiceCleanup = true;
    TimelineClip added = recording;
    added.source = "src1";
    TimelineClip plain = recording;
    plain.source = "src2";
    plain.sound.reset();
    snapshot.setClips({recording, added, plain}, 10);
    TimelineAudioClip voice;
    voice.source = "vo1";
    voice.voiceCleanup = true;
    TimelineAudioClip unset;
    unset.source = "vo2";
    snapshot.audioClips = {voice, unset};
    TimelineAudioClip music = voice;
    music.source = "song";
    snapshot.musicClips = {music};
    EXPECT_EQ(voiceCleanupKeys(snapshot, 10), (std::set<std::string>{"primary", "src1", "vo1"}));
    EXPECT_EQ(voiceCleanupKey(std::nullopt), "primary");
    EXPECT_EQ(voiceCleanupKey(std::string()), "");
}
