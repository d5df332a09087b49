// The music library against the loopback catalog, heard on the test environment's sound server, and adding a song
// to the editor fixture's music row.

#include "app/Editor/Sound/EditorMusicLink.h"

#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/PallimorApp/MusicLibrarySupport.h"
#include "tests/support/BlockOn.h"
#include "tests/support/OutputMonitor.h"

#include <gtest/gtest.h>

using App::MusicLibraryModel;
using MusicLibraryTest::Library;

TEST(MusicLibraryModelEnv, aPreviewIsHeardWhileItsProgressRisesAndEndsAtRest) {
    Library library;
    MusicLibraryModel& model = *library.model;
    TestSupport::blockOn(model.reload());
    TestSupport::OutputMonitor heard;
    heard.settle();

    const auto piano = library.track("piano-dreams");
    model.togglePreview(piano);
    EXPECT_TRUE(model.previewBuffering());
    double highest = 0;
    ASSERT_TRUE(TestSupport::pumpUntil(
        [&] {
            if (model.previewingID()) highest = std::max(highest, model.previewProgress());
            return !model.previewingID();
        },
        MusicLibraryTest::libraryDeadlineMs));
    heard.stop();

    // The two-second preview file played, not the one-second full file.
    EXPECT_EQ(library.service.requests("GET", "/api/music/files/previews/piano-dreams.wav").size(), 1u);
    EXPECT_TRUE(library.service.requests("GET", "/api/music/files/calm/piano-dreams.wav").empty());
    EXPECT_GT(highest, 0.5);
    EXPECT_GT(heard.loudSeconds(0.05f), 1.0);
    EXPECT_EQ(model.previewProgress(), 0);
    EXPECT_FALSE(model.previewBuffering());
    EXPECT_FALSE(model.problem());
    EXPECT_FALSE(std::filesystem::exists(library.cache()));
}

TEST(MusicLibraryModelEnv, aSecondPressStopsThePreviewAndAnotherTrackTakesOver) {
    Library library;
    MusicLibraryModel& model = *library.model;
    TestSupport::blockOn(model.reload());
    model.togglePreview(library.track("piano-dreams"));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model.previewPlayer() && !model.previewBuffering(); },
                                       MusicLibraryTest::libraryDeadlineMs));
    model.togglePreview(library.track("sunny-day"));
    EXPECT_EQ(model.previewingID(), std::optional<std::string>("sunny-day"));
    EXPECT_EQ(model.previewProgress(), 0);
    EXPECT_TRUE(model.previewBuffering());
    EXPECT_EQ(model.previewPlayer(), nullptr);
    model.togglePreview(library.track("sunny-day"));
    EXPECT_FALSE(model.previewingID());
    // A fetch of the stopped preview that lands late changes nothing.
    TestSupport::pumpFor(1000);
    EXPECT_FALSE(model.previewingID());
    EXPECT_EQ(model.previewPlayer(), nullptr);
}

TEST(MusicLibraryModelEnv, aSongIsAddedToTheFixtureProjectsMusicRow) {
    EditorViewModelTest::OpenedFixture fixture;
    auto link = std::make_shared<App::EditorMusicLink>(*fixture);
    Library library(link);
    MusicLibraryModel& model = *library.model;
    fixture->notices().setShowsMusicLibrary(true);
    TestSupport::blockOn(model.reload());
    ASSERT_TRUE(fixture->coordinator()->audio().musicClips().empty());

    TestSupport::blockOn(model.add(library.track("sunny-day")));
    ASSERT_FALSE(model.problem()) << *model.problem();
    const auto music = fixture->coordinator()->audio().musicClips();
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music[0].name, "Sunny Day");
    EXPECT_FALSE(fixture->notices().showsMusicLibrary());
    EXPECT_EQ(fixture->activeTab(), App::EditorInspectorTab::sound);
    EXPECT_TRUE(fixture->showsMusicRow());
    EXPECT_EQ(model.addedIDs(), (std::set<std::string>{"sunny-day"}));
}
