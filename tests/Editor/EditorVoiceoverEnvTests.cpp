// Voiceover takes recorded on the test environment's sound server by a process of their own (as the voiceover
// panel has the recorder write them), then committed on the coordinator, or recovered after the process was killed.

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Timeline/TimelineAudioTrack.h"
#include "tests/Editor/TakeTestMedia.h"
#include "tests/support/BlockOn.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestPaths.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <charconv>

using namespace Editor;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The next line the process prints; "" when it ends or says nothing for a minute.
std::string nextLine(QProcess& child) {
    while (!child.canReadLine())
        if (!child.waitForReadyRead(60'000)) return "";
    return child.readLine().trimmed().toStdString();
}

// Whether a whole fragment of sound is in the file: the second fragment has begun after it.
bool holdsAFragment(const fs::path& file) {
    int fragments = 0;
    for (const auto& box : TestSupport::topLevelBoxes(file)) fragments += box.type == "moof";
    return fragments >= 2;
}

class EditorVoiceoverEnv : public ::testing::Test {
protected:
    TakeTestMedia::Project project;
    TestSupport::PulseTestSource microphone;
    QProcess child;

    // Plans a take at the time and starts the take process on the test microphone for it: `seconds` of sound, or
    // until killed for "0".
    VoiceoverTakePlan startTake(double time, const std::string& seconds) {
        VoiceoverTakePlan plan = project.coordinator.voiceover().planVoiceoverTake(time);
        child.start(TestSupport::voiceoverTakeExecutable(),
                    {QString::fromStdString(microphone.id()), TestSupport::arg(plan.fileURL),
                     TestSupport::arg(plan.markerURL), QString::fromStdString(plan.markerData),
                     QString::fromStdString(seconds)});
        EXPECT_TRUE(child.waitForStarted());
        return plan;
    }
};

} // namespace

TEST_F(EditorVoiceoverEnv, ATakeCommittedAtThePlayheadHoldsItsRecordedLength) {
    VoiceoverTakePlan plan = startTake(2.5, "3");
    std::string line = nextLine(child);
    ASSERT_TRUE(child.waitForFinished(60'000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    ASSERT_EQ(line.rfind("duration ", 0), 0u) << line;
    double recorded = 0;
    std::from_chars(line.data() + 9, line.data() + line.size(), recorded);
    EXPECT_TRUE(fs::exists(plan.markerURL)) << "the recorder leaves the marker for the commit";

    auto id = TestSupport::blockOn(project.coordinator.voiceover().commitVoiceoverTake(plan));
    ASSERT_TRUE(id);
    const TimelineAudioClip* clip = project.audioClip(*id);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->start, 2.5);
    // The file's track ends on whole AAC frames of 1024 samples.
    EXPECT_NEAR(TimelineAudioTrack::length(*clip), recorded, 0.05);
    EXPECT_EQ(project.snapshot().audioSources.get().back().displayName, "Voiceover 1");
}

TEST_F(EditorVoiceoverEnv, ATakeKilledPartWayIsRecoveredAtItsMarkersStart) {
    VoiceoverTakePlan plan = startTake(1.25, "0");
    ASSERT_EQ(nextLine(child), "recording") << child.readAllStandardError().toStdString();
    // Killed only once a second of sound is in the file: what came before a kill is what a recovery finds.
    ASSERT_TRUE(TestSupport::eventually([&] { return holdsAFragment(plan.fileURL); }, 10s));
    child.kill();
    child.waitForFinished();
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    EditorCoordinator reopened;
    TestSupport::blockOn(reopened.load(project.primary));
    VoiceoverRecovery recovery = TestSupport::blockOn(reopened.voiceover().recoverInterruptedTakes());
    EXPECT_EQ(recovery.messages, std::vector<std::string>{"Recovered Voiceover 1 from an interrupted recording."});
    EXPECT_EQ(recovery.markersToRemove, std::vector<fs::path>{plan.markerURL});
    ASSERT_EQ(recovery.recoveredClipIDs.size(), 1u);
    const auto& row = reopened.timeline().driver().state().snapshot.audioClips;
    ASSERT_EQ(row.size(), 1u);
    const TimelineAudioClip* clip = &row[0];
    EXPECT_EQ(clip->id, recovery.recoveredClipIDs[0]);
    EXPECT_EQ(clip->start, 1.25);
    EXPECT_EQ(clip->source, plan.sourceID);
    EXPECT_GE(TimelineAudioTrack::length(*clip), 0.9);
}
