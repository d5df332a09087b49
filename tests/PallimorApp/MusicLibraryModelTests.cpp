#include "app/Editor/Sound/MusicLibraryModel.h"

#include "tests/PallimorApp/MusicLibrarySupport.h"
#include "tests/support/BlockOn.h"

#include <gtest/gtest.h>

using App::MusicLibraryModel;
using MusicLibraryTest::Library;
using Reply = TestSupport::LoopbackHttpService::Reply;

namespace {
using Kind = MusicLibraryModel::Load::Kind;
}

TEST(MusicLibraryModel, browsesSearchesAndFiltersByMood) {
    Library library;
    MusicLibraryModel& model = *library.model;
    EXPECT_EQ(model.load().kind, Kind::idle);
    model.loadIfNeeded();
    // Loading, or already loaded when the catalog's read finished before the model came to wait for it.
    EXPECT_NE(model.load().kind, Kind::idle);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model.load().kind != Kind::loading; },
                                       MusicLibraryTest::libraryDeadlineMs));
    ASSERT_EQ(model.load().kind, Kind::loaded);
    EXPECT_EQ(MusicLibraryTest::ids(model.visibleTracks()),
              (std::vector<std::string>{"piano-dreams", "night-drive", "sunny-day"}));

    model.setQuery("  CALM  pian");
    EXPECT_EQ(MusicLibraryTest::ids(model.visibleTracks()), (std::vector<std::string>{"piano-dreams"}));
    model.setQuery("");
    model.setMood("Calm");
    EXPECT_EQ(MusicLibraryTest::ids(model.visibleTracks()), (std::vector<std::string>{"piano-dreams", "night-drive"}));
    model.setQuery("sunny");
    EXPECT_TRUE(model.visibleTracks().empty());

    // A loaded catalog is not fetched again.
    model.loadIfNeeded();
    EXPECT_EQ(model.load().kind, Kind::loaded);
    EXPECT_EQ(library.service.requests("GET", "/api/music/catalog").size(), 1u);
}

TEST(MusicLibraryModel, aFailedLoadShowsItsSentenceAndIsRetriedOnTheNextShowing) {
    Library library;
    library.service.script("GET", "/api/music/catalog",
                           {Reply::json(503, ""), Reply::json(200, MusicLibraryTest::catalogBody())});
    MusicLibraryModel& model = *library.model;
    TestSupport::blockOn(model.reload());
    EXPECT_EQ(model.load(),
              MusicLibraryModel::Load::failed("The music library isn't available right now. Try again later."));
    EXPECT_TRUE(model.tracks().empty());
    model.loadIfNeeded();
    ASSERT_TRUE(
        TestSupport::pumpUntil([&] { return model.load().kind == Kind::loaded; }, MusicLibraryTest::libraryDeadlineMs));
    EXPECT_EQ(model.tracks().size(), 3u);
}

TEST(MusicLibraryModel, anAddDownloadsOnceHandsTheFileOverAndClosesTheSheet) {
    Library library;
    MusicLibraryModel& model = *library.model;
    TestSupport::blockOn(model.reload());
    const auto night = library.track("night-drive");

    TestSupport::blockOn(model.add(night));
    ASSERT_EQ(library.editor->added.size(), 1u);
    EXPECT_EQ(library.editor->added[0].first, library.cache() / "night-drive" / "night-drive.wav");
    EXPECT_EQ(library.editor->added[0].second, "Night Drive");
    EXPECT_FALSE(library.editor->showsMusicLibrary);
    EXPECT_EQ(model.addedIDs(), (std::set<std::string>{"night-drive"}));
    EXPECT_FALSE(model.addingID());
    EXPECT_FALSE(model.problem());

    // Added again: from the cache, without a request.
    TestSupport::blockOn(model.add(night));
    EXPECT_EQ(library.editor->added.size(), 2u);
    EXPECT_EQ(library.service.requests("GET", "/api/music/files/calm/night-drive.wav").size(), 1u);
}

TEST(MusicLibraryModel, refusalsEndInTheProblemText) {
    Library library;
    MusicLibraryModel& model = *library.model;
    TestSupport::blockOn(model.reload());

    library.service.answer("GET", "/api/music/files/up/sunny-day.wav", Reply::closingHalfway(std::string(50000, 'x')));
    TestSupport::blockOn(model.add(library.track("sunny-day")));
    EXPECT_EQ(model.problem(), std::optional<std::string>("\u201CSunny Day\u201D couldn't be downloaded: check your "
                                                          "internet connection and try again."));
    EXPECT_FALSE(model.addingID());
    EXPECT_FALSE(std::filesystem::exists(library.cache() / "sunny-day"));

    library.editor->accepts = false;
    TestSupport::blockOn(model.add(library.track("night-drive")));
    EXPECT_EQ(model.problem(), std::optional<std::string>("\u201CNight Drive\u201D couldn't be added."));
    library.editor->error = "There isn't enough space.";
    TestSupport::blockOn(model.add(library.track("night-drive")));
    EXPECT_EQ(model.problem(), library.editor->error);
    EXPECT_TRUE(library.editor->showsMusicLibrary);
    EXPECT_TRUE(model.addedIDs().empty());

    // A closed editor window: nothing happens.
    library.editor->alive = false;
    library.editor->accepts = true;
    TestSupport::blockOn(model.add(library.track("night-drive")));
    EXPECT_TRUE(library.editor->added.empty());
}

TEST(MusicLibraryModel, onlyOneAddRunsAtATime) {
    Library library;
    MusicLibraryModel& model = *library.model;
    TestSupport::blockOn(model.reload());
    library.service.answer("GET", "/api/music/files/up/sunny-day.wav", Reply::trickling(std::chrono::milliseconds(50)));
    auto first = model.add(library.track("sunny-day"));
    ASSERT_TRUE(
        TestSupport::pumpUntil([&] { return model.addingID().has_value(); }, MusicLibraryTest::libraryDeadlineMs));
    TestSupport::blockOn(model.add(library.track("night-drive")));
    EXPECT_EQ(model.addingID(), std::optional<std::string>("sunny-day"));
    EXPECT_TRUE(library.service.requests("GET", "/api/music/files/calm/night-drive.wav").empty());
}

TEST(MusicLibraryModel, freeSpaceFloorAndClockTexts) {
    EXPECT_FALSE(MusicLibraryModel::hasRoomToDownload(1'999'999'999));
    EXPECT_TRUE(MusicLibraryModel::hasRoomToDownload(2'000'000'000));
    EXPECT_TRUE(MusicLibraryModel::hasRoomToDownload(std::nullopt));
    const std::vector<std::pair<double, std::string>> clocks = {{0, "0:00"},     {-3, "0:00"},  {94.6, "1:35"},
                                                                {3725, "62:05"}, {0.5, "0:01"}, {std::nan(""), "0:00"}};
    for (const auto& [seconds, text] : clocks) EXPECT_EQ(MusicLibraryModel::clock(seconds), text) << seconds;
}

TEST(MusicLibraryModel, aPreviewThatCannotBeFetchedStopsWithItsText) {
    Library library;
    MusicLibraryModel& model = *library.model;
    TestSupport::blockOn(model.reload());
    library.service.answer("GET", "/api/music/files/calm/night-drive.wav", Reply::json(404, ""));
    library.editor->playing = true;
    model.togglePreview(library.track("night-drive"));
    EXPECT_EQ(library.editor->toggles, 1); // the editor's own playback paused
    EXPECT_EQ(model.previewingID(), std::optional<std::string>("night-drive"));
    EXPECT_TRUE(model.previewBuffering());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !model.previewingID(); }, MusicLibraryTest::libraryDeadlineMs));
    EXPECT_EQ(model.problem(), std::optional<std::string>("The preview of \u201CNight Drive\u201D couldn't play. Check "
                                                          "your internet connection and try again."));
}
