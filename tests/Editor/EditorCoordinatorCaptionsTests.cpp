// Captions on the coordinator: the targets of a recording with a microphone and a system-audio track, the refusal
// of an export while a transcript is missing, the undoable caption edits, share captions and the preview transcript.

#include "Editor/Captions/CaptionJobs.h"
#include "Editor/Captions/CaptionsNotReady.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "Platform/files/FileReading.h"
#include "tests/Editor/CaptionTestSupport.h"
#include "tests/Editor/TakeTestMedia.h"
#include "tests/support/BlockOn.h"
#include "tests/support/PumpUntil.h"

#include <gtest/gtest.h>

using namespace Editor;
using Track = TimelineTranscriptTrack;

namespace {

class EditorCoordinatorCaptions : public ::testing::Test {
protected:
    TakeTestMedia::Project project;
    EditorCoordinator& coordinator = project.coordinator;

    std::vector<CaptionTarget> missing() { return TestSupport::blockOn(coordinator.missingCaptionTargets()); }
    // The text of the refusal an export meets first, or "" when it may go on.
    std::string exportRefusal() {
        try {
            TestSupport::blockOn(coordinator.captions().requireCaptionsReady());
            return "";
        } catch (const CaptionsNotReady& error) {
            return error.what();
        }
    }
};

} // namespace

TEST_F(EditorCoordinatorCaptions, ATakesMicrophoneAndSystemAudioAreTwoTargets) {
    auto targets = TestSupport::blockOn(coordinator.captions().captionTargets());
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].name, "the recording (microphone)");
    EXPECT_EQ(targets[0].cache.filename(), "screen.source-primary.transcript-mic.json");
    EXPECT_EQ(targets[0].trackIndex, 0);
    EXPECT_EQ(targets[1].name, "the recording (system audio)");
    EXPECT_EQ(targets[1].cache.filename(), "screen.source-primary.transcript-system.json");
    EXPECT_EQ(targets[1].trackIndex, 1);
    EXPECT_EQ(missing(), targets);

    EditorCoordinator empty;
    EXPECT_TRUE(TestSupport::blockOn(empty.captions().captionTargets()).empty());
    EXPECT_TRUE(TestSupport::blockOn(empty.missingCaptionTargets()).empty());
}

TEST_F(EditorCoordinatorCaptions, AnExportWithCaptionsOnWaitsForEveryTranscript) {
    EXPECT_EQ(exportRefusal(), "") << "captions off: nothing to wait for";
    coordinator.captions().setCaptionsOn(true);
    EXPECT_EQ(exportRefusal(), "Captions for \u201Cthe recording (microphone)\u201D aren't ready yet. Wait for them in "
                               "the Captions tab, or turn captions off.");
    // The export itself refuses before it renders anything, also when it would not burn the captions in.
    auto movie = project.folder / "export.mp4";
    bool progressed = false;
    auto exporting =
        coordinator.exporter().exportMP4(movie, EditorExportQuality::p720, false, [&](double) { progressed = true; });
    try {
        TestSupport::blockOn(std::move(exporting));
        ADD_FAILURE() << "exported with a transcript missing";
    } catch (const CaptionsNotReady& error) {
        EXPECT_EQ(error.name(), "the recording (microphone)");
        EXPECT_EQ(std::string(error.what()), exportRefusal());
    }
    EXPECT_FALSE(progressed);
    EXPECT_FALSE(std::filesystem::exists(movie));
    EXPECT_EQ(coordinator.exporter().activeExportToken(), nullptr);
    coordinator.timeline().driver().setTranscript(
        CaptionTest::transcript({{0.5, 0.9, "hello"}}, "primary", Track::mic));
    EXPECT_EQ(exportRefusal(), "Captions for \u201Cthe recording (system audio)\u201D aren't ready yet. Wait for "
                               "them in the Captions tab, or turn captions off.");
    coordinator.timeline().driver().setTranscript(CaptionTest::transcript({}, "primary", Track::system));
    EXPECT_EQ(exportRefusal(), "");
    EXPECT_TRUE(missing().empty());
}

TEST_F(EditorCoordinatorCaptions, CaptionEditsAreAnnouncedUndoableSteps) {
    EXPECT_FALSE(coordinator.captionsOn());
    EXPECT_EQ(coordinator.captions().captionStyle(), TimelineCaptionStyle::box);
    EXPECT_TRUE(coordinator.captions().captionBlocks().empty());
    coordinator.timeline().driver().setTranscript(
        CaptionTest::transcript({{0.5, 0.9, "hello"}, {1.0, 1.4, "wrold"}}, "primary", Track::mic));
    ASSERT_EQ(coordinator.captions().captionBlocks().size(), 1u) << "blocks exist while captions are off";
    EXPECT_FALSE(coordinator.timeline().driver().canUndo()) << "a finished transcript is no step";

    int announced = 0;
    QObject::connect(&coordinator, &EditorCoordinator::objectWillChange, &coordinator, [&] { ++announced; });
    coordinator.captions().setCaptionsOn(true);
    coordinator.captions().setCaptionStyle(TimelineCaptionStyle::outline);
    coordinator.captions().editCaption(coordinator.captions().captionBlocks()[0], "hello world");
    EXPECT_EQ(announced, 3);
    EXPECT_TRUE(coordinator.captionsOn());
    EXPECT_EQ(coordinator.captions().captionStyle(), TimelineCaptionStyle::outline);
    EXPECT_EQ(coordinator.captions().captionBlocks()[0].text(), "hello world");

    coordinator.timeline().driver().undo();
    EXPECT_EQ(coordinator.captions().captionBlocks()[0].text(), "hello wrold");
    coordinator.timeline().driver().undo();
    coordinator.timeline().driver().undo();
    EXPECT_FALSE(coordinator.captionsOn());
    EXPECT_EQ(coordinator.captions().captionStyle(), TimelineCaptionStyle::box);
}

TEST_F(EditorCoordinatorCaptions, ShareCaptionsAreWrittenOnlyWhileCaptionsShow) {
    auto file = project.folder / "share.vtt";
    coordinator.timeline().driver().setTranscript({"primary", Track::mic, "fr-FR", CaptionTest::evenWords({5, 5})});
    EXPECT_EQ(TestSupport::blockOn(coordinator.captions().writeShareCaptions(file)), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));
    coordinator.captions().setCaptionsOn(true);
    EXPECT_EQ(TestSupport::blockOn(coordinator.captions().writeShareCaptions(file)), "fr-FR");
    std::string text = Platform::readRegularFile(file, Platform::LinkPolicy::refuse);
    EXPECT_EQ(text.rfind("WEBVTT", 0), 0u);
    EXPECT_NE(text.find("wwwww"), std::string::npos);
    EXPECT_THROW(
        TestSupport::blockOn(coordinator.captions().writeShareCaptions(project.folder / "missing" / "share.vtt")),
        Platform::FileError);
}

TEST_F(EditorCoordinatorCaptions, APreviewTranscriptReplacesTheMicrophonesWithoutAStep) {
    coordinator.timeline().driver().setTranscript(CaptionTest::transcript({{0.1, 0.2, "old"}}, "primary", Track::mic));
    coordinator.captions().previewTranscript({{1.00049, 1.5, "one"}, {2.0006, 1.0, "two"}, {NAN, 3.0, "lost"}});
    const auto& transcripts = project.snapshot().captions->transcripts;
    ASSERT_EQ(transcripts.size(), 1u);
    std::vector<TimelineCaptionWord> expected{{1.0, 1.5, "one"}, {2.001, 2.001, "two"}};
    EXPECT_EQ(transcripts[0].words.get(), expected);
    EXPECT_EQ(transcripts[0].language, "en-US");
    EXPECT_FALSE(coordinator.timeline().driver().canUndo());
}

TEST_F(EditorCoordinatorCaptions, TheCaptionQueueFillsEveryTargetThroughTheCoordinator) {
    CaptionJobs jobs([](const CaptionTarget& target, const TranscriptionProgress&, std::stop_token) {
        return TranscriptionResult{"en-US", {{0.5, 0.9, target.name}}};
    });
    coordinator.captions().setCaptionsOn(true);
    jobs.update(&coordinator);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return jobs.status().kind == CaptionJobs::Status::Kind::ready; }));

    EXPECT_TRUE(missing().empty());
    EXPECT_TRUE(std::filesystem::exists(project.folder / "screen.source-primary.transcript-mic.json"));
    EXPECT_TRUE(std::filesystem::exists(project.folder / "screen.source-primary.transcript-system.json"));
    EXPECT_EQ(exportRefusal(), "");
}
