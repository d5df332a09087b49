// The editor view model playing the shared fixture on the test environment's sound server: edits made while it
// plays never bring back an older edit's picture or move the playhead back, and the audio past the video's end
// plays through the tail and stops at its own end.

#include "tests/PallimorApp/EditorViewModelSupport.h"

#include "app/Editor/Canvas/EditorPlayerView.h"
#include "app/Modes/FrameComparison.h"

#include "tests/support/BlockOn.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/OutputMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using App::EditorViewModel;
using EditorViewModelTest::modelDeadlineMs;
using EditorViewModelTest::OpenedFixture;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;

namespace {

struct ShownPicture {
    double time = 0;
    QImage image;
    std::uint64_t generation = 0;
};

// Everything the preview showed and every playhead time, as a person watching would have seen them.
struct Watch {
    App::EditorPlayerView view;
    std::vector<ShownPicture> pictures;
    std::vector<double> playheadTimes;

    explicit Watch(EditorViewModel& model) : view(model.playback().player()) {
        view.resize(480, 270);
        QObject::connect(&view, &App::EditorPlayerView::pictureShown, &view, [this, &model](Platform::MediaTime t) {
            pictures.push_back({t.seconds(), view.picture(), model.playback().installedGeneration()});
        });
        QObject::connect(&model.playback(), &App::EditorPlaybackModel::changed, &view, [this, &model] {
            if (playheadTimes.empty() || playheadTimes.back() != model.playback().currentTime())
                playheadTimes.push_back(model.playback().currentTime());
        });
    }

    // The first picture the preview showed of a rebuild's item.
    const ShownPicture* first(std::uint64_t generation) const {
        for (const auto& picture : pictures)
            if (picture.generation == generation) return &picture;
        return nullptr;
    }
};

QImage rendered(EditorViewModel& model, double time) {
    return TestSupport::blockOn(model.coordinatorOutsideWindow()->exporter().compositedFrame(time));
}

} // namespace

TEST(EditorViewModelEnv, EditsWhilePlayingNeverBringBackAnOlderEditsPictureOrAnEarlierTime) {
    OpenedFixture model;
    Watch watch(*model);
    auto* coordinator = model->coordinatorOutsideWindow();
    model->playback().togglePlay();
    ASSERT_TRUE(pumpUntil([&] { return model->playback().currentTime() > 0.4; }, modelDeadlineMs));

    // Split ahead of the playhead, then two edits in one go: their rebuilds overlap.
    coordinator->clips().splitAtOutputTime(model->playback().currentTime() + 0.4);
    model->afterEdit();
    pumpFor(200);
    coordinator->clips().splitAtOutputTime(model->playback().currentTime() + 1.5);
    model->afterEdit();
    model->timelineView().setZoom(4, std::nullopt);
    coordinator->clips().splitAtOutputTime(model->playback().currentTime() + 2.5);
    model->afterEdit();
    pumpFor(200);

    // The edits that change what shows: a speed-up of the clip under the playhead and a zoom, each made while
    // playing. The first pictures the preview shows after it must be the new edit's, not the one before it; to
    // tell, playback pauses while the picture at the same time is rendered for the edit and, undone, for the one
    // before (the preview is not rebuilt for that: the redo brings back the very state it shows).
    struct Probe {
        const char* edit;
        std::function<void()> make;
    };
    const Probe probes[] = {
        {"speed", [&] { coordinator->clips().setClipSpeed(2, model->playback().currentTime()); }},
        {"zoom", [&] { coordinator->zooms().addManualZoom(model->playback().currentTime() + 0.1); }},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.edit);
        ASSERT_TRUE(model->playback().isPlaying());
        probe.make();
        model->afterEdit();
        std::uint64_t generation = model->playback().latestGeneration();
        auto shownOfEdit = [&] {
            return std::count_if(watch.pictures.begin(), watch.pictures.end(),
                                 [&](const auto& picture) { return picture.generation == generation; });
        };
        ASSERT_TRUE(pumpUntil([&] { return shownOfEdit() >= 3 || !model->playback().isPlaying(); }, modelDeadlineMs));
        model->playback().togglePlay();
        const ShownPicture* shown = watch.first(generation);
        ASSERT_TRUE(shown);
        QImage picture = shown->image;
        double time = shown->time;
        QImage after = rendered(*model, time);
        coordinator->timeline().undo();
        QImage before = rendered(*model, time);
        coordinator->timeline().redo();
        double toNew = App::FrameComparison::grayscaleMSE(picture, after);
        double toOld = App::FrameComparison::grayscaleMSE(picture, before);
        std::printf("%s: first picture at %.3f; difference to the new edit %.1f, to the one before %.1f\n", probe.edit,
                    time, toNew, toOld);
        EXPECT_LT(toNew * 4, toOld);
        model->playback().togglePlay();
        pumpFor(200);
    }

    // Delete a clip ahead of the playhead, then undo it, while playing on. The playhead goes back to the start
    // first: the probes above leave it near the end of the short fixture, with no clip ahead of it.
    const auto timesBeforeSeek = static_cast<std::ptrdiff_t>(watch.playheadTimes.size());
    model->playback().seek(0);
    pumpFor(100);
    auto last = coordinator->clips().clips().back();
    ASSERT_GT(last.start, model->playback().currentTime() + 0.3);
    coordinator->clips().selectClip(last.clipID);
    coordinator->clips().deleteSelectedClip();
    model->afterEdit();
    pumpFor(250);
    coordinator->timeline().undo();
    model->afterEdit();
    ASSERT_TRUE(pumpUntil([&] { return !model->playback().isPlaying(); }, 30000));

    ASSERT_FALSE(watch.pictures.empty());
    EXPECT_TRUE(std::is_sorted(watch.pictures.begin(), watch.pictures.end(), [](const auto& a, const auto& b) {
        return a.generation < b.generation;
    })) << "an older edit's picture came back after a newer one's";
    // Only the seek itself moves the time back.
    auto seekAt = watch.playheadTimes.begin() + timesBeforeSeek;
    for (auto [from, to] :
         {std::pair(watch.playheadTimes.begin(), seekAt), std::pair(seekAt, watch.playheadTimes.end())}) {
        auto back = std::is_sorted_until(from, to);
        EXPECT_EQ(back, to) << "the time shown went back from " << *(back - 1) << " to " << *back << " (step "
                            << (back - watch.playheadTimes.begin()) << " of " << watch.playheadTimes.size() << ")";
    }
    EXPECT_EQ(watch.pictures.back().generation, model->playback().latestGeneration());
    EXPECT_NEAR(model->playback().currentTime(), model->timelineLength(), 0.05);
}

namespace {

// Records a voiceover take of `seconds` of a loud tone at `at` and commits it through the view model.
std::optional<Editor::EditorAudioClip> commitTone(EditorViewModel& model, double at, double seconds) {
    auto plan = model.coordinator()->voiceover().planVoiceoverTake(at);
    auto error = TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000", "-t",
                                         QString::number(seconds), "-c:a", "aac", TestSupport::arg(plan.fileURL)});
    if (!error.empty()) throw std::runtime_error(error);
    model.beginVoiceoverTake(at, false);
    model.advanceVoiceoverTake(seconds, std::vector<float>(static_cast<size_t>(seconds * 100), 0.5f));
    model.endVoiceoverTake();
    return TestSupport::blockOn(model.commitVoiceoverTake(plan));
}

} // namespace

TEST(EditorViewModelEnv, TheTailPlaysAVoiceoverPastTheVideosEndAndStopsAtItsEnd) {
    OpenedFixture model;
    // The video's own sound ends at 6 s; the voiceover sounds on from 5 s to 7 s.
    auto clip = commitTone(*model, 5, 2);
    ASSERT_TRUE(clip);
    EXPECT_EQ(model->activeTab(), App::EditorInspectorTab::sound);
    ASSERT_TRUE(pumpUntil([&] { return !model->playback().isRebuilding(); }, modelDeadlineMs));
    EXPECT_NEAR(model->timelineLength(), 7, 0.02);

    // From the video's end only the tail has anything to play: one second of the take.
    TestSupport::OutputMonitor heard;
    heard.settle();
    model->playback().seek(6);
    model->playback().togglePlay();
    ASSERT_TRUE(pumpUntil([&] { return model->playback().inTail(); }, modelDeadlineMs));
    ASSERT_TRUE(pumpUntil([&] { return !model->playback().isPlaying(); }, modelDeadlineMs));
    pumpFor(500);
    heard.stop();

    EXPECT_NEAR(heard.loudSeconds(0.05f), 1.0, 0.1);
    EXPECT_DOUBLE_EQ(model->playback().currentTime(), model->timelineLength());
    EXPECT_FALSE(model->playback().inTail());
    ASSERT_TRUE(model->playback().tailPlayer());
    EXPECT_EQ(model->playback().tailPlayer()->rate(), 0);
}

TEST(EditorViewModelEnv, ATailBuiltForAnOlderTimelineIsNeverPlayed) {
    OpenedFixture model;
    auto clip = commitTone(*model, 5, 2);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(pumpUntil([&] { return !model->playback().isRebuilding(); }, modelDeadlineMs));

    // The hand-over starts building a tail for the voice at 5–7 s; the move usually lands before it is built.
    // When the pool finishes the build before the hand-over suspends, the tail exists already and the move
    // must replace it all the same: either way only a tail of the moved timeline may play.
    model->playback().seek(6);
    model->playback().togglePlay();
    ASSERT_TRUE(model->playback().inTail());
    model->coordinatorOutsideWindow()->audio().moveAudioClip(clip->id, 5.5);
    model->afterEdit();
    ASSERT_TRUE(pumpUntil([&] { return !model->playback().isPlaying(); }, modelDeadlineMs));

    ASSERT_TRUE(model->playback().tailPlayer());
    ASSERT_TRUE(model->playback().tailPlayer()->currentItem());
    EXPECT_NEAR(model->playback().tailPlayer()->currentItem()->playableDuration().seconds(), 7.5, 0.02);
    EXPECT_NEAR(model->playback().currentTime(), 7.5, 0.02);
}
