#include "app/Editor/Media/LibraryPickerCard.h"
#include "app/Editor/Media/LibraryPickerSheet.h"

#include "Editor/Project/ProjectStore.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

using App::LibraryPickerRecording;
using App::LibraryPickerSheet;
namespace fs = std::filesystem;

namespace {

LibraryPickerRecording named(std::string title) {
    LibraryPickerRecording recording;
    recording.id = title;
    recording.title = std::move(title);
    return recording;
}

std::vector<std::string> titles(const std::vector<LibraryPickerRecording>& recordings) {
    std::vector<std::string> out;
    for (const auto& each : recordings) out.push_back(each.title);
    return out;
}

// A projects folder with three recordings of the fixture's movie, one of them the open project's own, one whose
// facecam is not a regular file, and one project whose movie is gone.
struct PickerLibrary {
    TestSupport::TempDir temp;
    Editor::ProjectStore store{temp / "projects"};
    fs::path own;

    PickerLibrary() {
        const auto& fixture = TestSupport::editorFixture();
        fs::create_directories(temp / "Videos");
        own = temp / "Videos" / "own.mp4";
        fs::copy_file(fixture.screenVideo, own);
        fs::copy_file(fixture.screenVideo, temp / "Videos" / "demo.mp4");
        fs::copy_file(fixture.screenVideo, temp / "Videos" / "walkthrough.mp4");
        fs::copy_file(fixture.facecam, temp / "Videos" / "demo.facecam.mov");
        add("Own take", own, "2024-03-03T09:00:00Z");
        add("Product DEMO", temp / "Videos" / "demo.mp4", "2024-03-02T09:00:00Z", temp / "Videos" / "demo.facecam.mov");
        // A project document may name anything as a companion: a FIFO would block the import's copy for ever.
        EXPECT_EQ(::mkfifo((temp / "Videos" / "walkthrough.facecam.mov").c_str(), 0600), 0);
        add("Walkthrough", temp / "Videos" / "walkthrough.mp4", "not a date",
            temp / "Videos" / "walkthrough.facecam.mov");
        add("Gone", temp / "Videos" / "gone.mp4", "2024-03-01T09:00:00Z");
    }

    void add(const std::string& title, const fs::path& video, const std::string& date,
             std::optional<fs::path> facecam = std::nullopt) {
        Editor::RecordingHandoffFields fields;
        fields.screenVideoPath = video.string();
        if (facecam) {
            fields.facecamVideoPath = facecam->string();
            fields.facecamOffsetMs = 40;
        }
        store.create(fields, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(), title, date,
                     date, std::nullopt);
    }
};

} // namespace

TEST(LibraryPicker, searchNarrowsByTitleAloneIgnoringCaseAndOuterSpaces) {
    const std::vector<LibraryPickerRecording> all = {named("Product DEMO"), named("Walkthrough"), named("demo two")};
    struct Case {
        std::string search;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"", {"Product DEMO", "Walkthrough", "demo two"}},
        {"   \t", {"Product DEMO", "Walkthrough", "demo two"}},
        {" demo ", {"Product DEMO", "demo two"}},
        {"WALK", {"Walkthrough"}},
        {"demo\n", {}},
        {"zebra", {}},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(titles(LibraryPickerRecording::matching(all, each.search)), each.expected) << each.search;
    }
}

TEST(LibraryPicker, listsTheOtherRecordingsWhoseMoviesExist) {
    PickerLibrary library;
    auto recordings = LibraryPickerRecording::read(library.store.directory(), library.own);
    // In the store's order, which puts the newest first; here by title, to look at each.
    std::sort(recordings.begin(), recordings.end(), [](auto& a, auto& b) { return a.title < b.title; });
    ASSERT_EQ(titles(recordings), (std::vector<std::string>{"Product DEMO", "Walkthrough"}));
    EXPECT_TRUE(recordings[0].createdAt);
    EXPECT_FALSE(recordings[1].createdAt);
    EXPECT_EQ(recordings[0].facecam, library.temp / "Videos" / "demo.facecam.mov");
    EXPECT_EQ(recordings[0].facecamOffsetMs, std::optional<std::int64_t>(40));
    EXPECT_EQ(recordings[1].facecam, std::nullopt);
}

TEST(LibraryPicker, theSheetShowsCardsWithThumbnailsAndMessagesAndHandsOverTheChoice) {
    PickerLibrary library;
    std::vector<std::string> chosen;
    int cancels = 0;
    LibraryPickerSheet sheet(
        {[&](const LibraryPickerRecording& recording) { chosen.push_back(recording.title); }, [&] { ++cancels; }},
        App::PMPalette::light());
    sheet.show();
    EXPECT_EQ(sheet.message(), QString()); // nothing said before the list arrives
    sheet.setRecordings(TestSupport::blockOn(LibraryPickerRecording::load(library.store.directory(), library.own)));
    ASSERT_EQ(sheet.cards().size(), 2u);
    sheet.grab(); // paints the cards, which starts their reads
    ASSERT_TRUE(TestSupport::pumpUntil(
        [&] {
            return std::all_of(sheet.cards().begin(), sheet.cards().end(), [](auto* card) { return card->isLoaded(); });
        },
        EditorViewModelTest::modelDeadlineMs));
    for (auto* card : sheet.cards()) {
        ASSERT_TRUE(card->poster()) << card->recording().title;
        EXPECT_LE(std::max(card->poster()->width(), card->poster()->height()), 400);
        ASSERT_TRUE(card->duration());
        EXPECT_NEAR(*card->duration(), 6, 0.1);
    }

    sheet.setSearch("  zebra ");
    EXPECT_TRUE(sheet.cards().empty());
    EXPECT_EQ(sheet.message(), QString::fromUtf8("No recording matches \u201C  zebra \u201D."));
    sheet.setSearch("walk");
    ASSERT_EQ(sheet.cards().size(), 1u);
    QTest::mouseClick(sheet.cards()[0], Qt::LeftButton);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Walkthrough"}));
    QApplication::setActiveWindow(&sheet);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);

    sheet.setRecordings({});
    EXPECT_EQ(sheet.message(), QStringLiteral("No other recordings yet."));
}

TEST(LibraryPicker, aChosenRecordingIsAddedAsAClipOfTheOpenProject) {
    EditorViewModelTest::OpenedFixture fixture;
    PickerLibrary library;
    const auto recordings = LibraryPickerRecording::read(library.store.directory(), library.own);
    const size_t before = fixture->coordinator()->clips().clips().size();
    ASSERT_TRUE(TestSupport::blockOn(LibraryPickerRecording::addToEditor(fixture.model.get(), recordings[0])));
    const auto clips = fixture->coordinator()->clips().clips();
    ASSERT_EQ(clips.size(), before + 1);
    EXPECT_EQ(fixture->coordinator()->clips().addedSourceIDs().size(), 1u);
}
