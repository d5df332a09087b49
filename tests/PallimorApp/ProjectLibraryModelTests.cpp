#include "app/Library/LibraryMediaRemoval.h"
#include "app/Library/ProjectLibraryList.h"
#include "app/Library/ProjectLibraryModel.h"
#include "app/Library/ProjectLibraryView.h"
#include "app/Library/ProjectLibraryWindowController.h"

#include "Platform/foundation/Iso8601.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/ReadyTask.h"
#include "tests/support/SignalCount.h"
#include "tests/support/TempDir.h"

#include <QSignalSpy>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

using namespace App;
namespace fs = std::filesystem;

namespace {

std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(); }

void touch(const fs::path& path) { std::ofstream(path) << "media"; }

class LibraryModelFixture : public ::testing::Test {
protected:
    LibraryModelFixture() : store(temp / "projects"), media(temp / "Videos") {
        fs::create_directories(media);
        model = std::make_unique<ProjectLibraryModel>(store, [this] { return std::vector<fs::path>{media}; });
        model->prompts.confirmDelete = [this](std::string title) {
            asked.push_back(title);
            return TestSupport::ready(confirm);
        };
        model->prompts.warn = [this](std::string message, std::string informative) {
            warnings.push_back(message + " / " + informative);
            return TestSupport::ready();
        };
    }

    std::string addProject(const std::string& title, const fs::path& video, const std::string& date) {
        Editor::RecordingHandoffFields fields;
        fields.screenVideoPath = video.string();
        auto id = newId();
        store.create(fields, id, title, date, date, std::nullopt);
        return id;
    }

    void refreshAndWait() {
        QSignalSpy landed(model.get(), &ProjectLibraryModel::refreshed);
        model->refresh();
        // A guard against a hang, not a measure: CI's machine may be busy.
        ASSERT_TRUE(TestSupport::reachesCount(landed, 1, 60'000));
    }

    TestSupport::TempDir temp;
    Editor::ProjectStore store;
    fs::path media;
    std::unique_ptr<ProjectLibraryModel> model;
    std::vector<std::string> asked;
    std::vector<std::string> warnings;
    bool confirm = true;
};

} // namespace

TEST_F(LibraryModelFixture, OverlappingReloadsLandOnlyTheLatest) {
    addProject("First", media / "a.mp4", "2026-03-01T10:00:00Z");
    QSignalSpy landed(model.get(), &ProjectLibraryModel::refreshed);
    model->refresh();
    addProject("Second", media / "b.mp4", "2026-03-02T10:00:00Z");
    model->refresh();
    ASSERT_TRUE(TestSupport::reachesCount(landed, 1, 60'000)); // a guard against a hang: CI's machine may be busy
    EXPECT_FALSE(TestSupport::reachesCount(landed, 2, 300))
        << "the first reload, started before the second, must not land after it";
    EXPECT_EQ(landed.count(), 1);
    ASSERT_EQ(model->state().rows.size(), 2u);
    EXPECT_EQ(model->state().rows[0].title, "Second");
}

TEST_F(LibraryModelFixture, EnrichmentFillsLengthAndPictureSize) {
    const auto& fixture = TestSupport::editorFixture();
    addProject("Take", fixture.screenVideo, "2026-03-01T10:00:00Z");
    addProject("Missing", media / "gone.mp4", "2026-03-02T10:00:00Z");
    QSignalSpy finished(model.get(), &ProjectLibraryModel::enrichmentFinished);
    std::string takeLineWhenListed; // read as the listing lands: the probe may end soon after
    QObject::connect(model.get(), &ProjectLibraryModel::refreshed, model.get(),
                     [&] { takeLineWhenListed = model->state().rows.at(1).metaLine; });
    refreshAndWait();
    EXPECT_NE(takeLineWhenListed.find("Calculating\u2026"), std::string::npos) << takeLineWhenListed;
    ASSERT_TRUE(TestSupport::reachesCount(finished, 1, 20'000));
    const auto& rows = model->state().rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "Missing");
    EXPECT_EQ(rows[0].durationText, std::nullopt);
    EXPECT_EQ(rows[0].metaLine.find("Calculating"), std::string::npos) << "probed: no longer pending";
    EXPECT_EQ(rows[1].durationText, "0:06");
    EXPECT_NE(rows[1].metaLine.find("960\u00D7540"), std::string::npos) << rows[1].metaLine;
}

// A library of hundreds is probed off the main thread and shown in a few batches, not in a new state per project; a
// refresh reads again only the recordings whose file changed since (in size or in time).
TEST_F(LibraryModelFixture, RecordingsAreProbedOffTheMainThreadOnceAndShownInBatches) {
    constexpr size_t count = 200;
    std::vector<fs::path> takes;
    for (size_t i = 0; i < count; ++i) {
        takes.push_back(media / ("Take " + std::to_string(i) + ".mp4"));
        touch(takes.back());
        addProject("Take " + std::to_string(i), takes.back(), "2026-03-01T10:00:00Z");
    }
    std::mutex lock;
    std::vector<fs::path> probed;
    bool onMainThread = false;
    model->probe = [&](const fs::path& movie) {
        std::lock_guard<std::mutex> guard(lock);
        probed.push_back(movie);
        onMainThread = onMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
        return LibraryMediaProbe::Stats{5.0, 640, 360};
    };
    QSignalSpy finished(model.get(), &ProjectLibraryModel::enrichmentFinished);
    QSignalSpy changed(model.get(), &ProjectLibraryModel::stateChanged);
    refreshAndWait();
    ASSERT_TRUE(TestSupport::reachesCount(finished, 1, 60'000));
    EXPECT_FALSE(onMainThread);
    EXPECT_EQ(probed.size(), count);
    EXPECT_LT(changed.count(), qsizetype(count / 10)) << "the listing's state, then one per batch of probes";
    for (const auto& row : model->state().rows) EXPECT_EQ(row.durationText, "0:05") << row.title;

    probed.clear();
    std::ofstream(takes[7]) << "media, recorded again";
    fs::last_write_time(takes[8], fs::last_write_time(takes[8]) + std::chrono::hours(1));
    size_t knownWhenListed = 0;
    QObject::connect(model.get(), &ProjectLibraryModel::refreshed, model.get(), [&] {
        for (const auto& row : model->state().rows) knownWhenListed += row.durationText ? 1 : 0;
    });
    refreshAndWait();
    ASSERT_TRUE(TestSupport::reachesCount(finished, 2, 60'000));
    EXPECT_EQ(knownWhenListed, count - 2) << "what the probe found is shown at once";
    std::sort(probed.begin(), probed.end());
    EXPECT_EQ(probed, (std::vector<fs::path>{takes[7], takes[8]}));
}

// A library of hundreds reaches the window without a copy of its rows: the listing and every batch of probes after
// it hand the window the model's own state.
TEST_F(LibraryModelFixture, TheWindowKeepsTheModelsRowsWithoutACopy) {
    constexpr int count = 200; // several batches
    for (int i = 0; i < count; ++i) {
        const fs::path take = media / ("Take " + std::to_string(i) + ".mp4");
        touch(take);
        addProject("Take " + std::to_string(i), take, "2026-03-" + std::to_string(10 + i % 10) + "T10:00:00Z");
    }
    model->probe = [](const fs::path&) { return LibraryMediaProbe::Stats{5.0, 640, 360}; };
    ProjectLibraryWindowController library(std::move(model), {});
    ProjectLibraryModel& shown = library.model();
    QSignalSpy finished(&shown, &ProjectLibraryModel::enrichmentFinished);
    size_t sharedStates = 0;
    QObject::connect(&shown, &ProjectLibraryModel::stateChanged, &library, [&] {
        // After the window's own handling, which was connected first.
        sharedStates += &library.view().state().rows == &shown.state().rows ? 1 : 0;
    });
    QSignalSpy changed(&shown, &ProjectLibraryModel::stateChanged);
    shown.refresh();
    ASSERT_TRUE(TestSupport::reachesCount(finished, 1, 60'000));
    for (const auto& row : shown.state().rows) ASSERT_EQ(row.durationText, "0:05") << row.title;
    EXPECT_EQ(sharedStates, size_t(changed.count())) << "the window keeps the model's state, not a copy";
    EXPECT_EQ(library.view().list()->rows().get(), &shown.state().rows) << "and so does its list";
}

TEST_F(LibraryModelFixture, DeletingRemovesOnlyMediaInsideTheApplicationsOwnFolders) {
    touch(media / "Take.mp4");
    touch(media / "Take.cursor.json");
    touch(media / "Take.source-A1.m4a");
    fs::create_directories(temp / "Elsewhere");
    touch(temp / "Elsewhere" / "precious.mp4");
    auto inside = addProject("Inside", media / "Take.mp4", "2026-03-01T10:00:00Z");
    auto outside = addProject("Outside", temp / "Elsewhere" / "precious.mp4", "2026-03-02T10:00:00Z");
    auto escaping = addProject("Escaping", media / ".." / "Elsewhere" / "precious.mp4", "2026-03-03T10:00:00Z");
    refreshAndWait();

    confirm = false;
    QSignalSpy deleted(model.get(), &ProjectLibraryModel::deleted);
    model->actions().deleteProject(inside);
    EXPECT_FALSE(TestSupport::reachesCount(deleted, 1, 500));
    EXPECT_EQ(asked, std::vector<std::string>{"Inside"});
    EXPECT_TRUE(fs::exists(media / "Take.mp4")) << "cancelled";

    confirm = true;
    qsizetype deletions = 0;
    for (const auto& id : {inside, outside, escaping}) {
        model->actions().deleteProject(id);
        ASSERT_TRUE(TestSupport::reachesCount(deleted, ++deletions, 10'000));
    }
    EXPECT_FALSE(fs::exists(media / "Take.mp4"));
    EXPECT_FALSE(fs::exists(media / "Take.cursor.json"));
    EXPECT_FALSE(fs::exists(media / "Take.source-A1.m4a"));
    EXPECT_TRUE(fs::exists(temp / "Elsewhere" / "precious.mp4")) << "named by a document, outside our folders";
    EXPECT_TRUE(store.projects().empty());

    model->actions().deleteProject(inside);
    EXPECT_FALSE(TestSupport::reachesCount(deleted, 4, 300));
    EXPECT_EQ(asked.size(), 4u) << "a project no longer in the store is not asked about";
}

TEST(LibraryMediaRemoval, JudgesTheVideosFolderAfterResolvingLinksAndDots) {
    TestSupport::TempDir temp;
    fs::create_directories(temp / "Videos" / "Pallimor" / "nested");
    fs::create_directories(temp / "Other");
    fs::create_directory_symlink(temp / "Other", temp / "Videos" / "Pallimor" / "jump");
    std::vector<fs::path> folders = {temp / "Videos" / "Pallimor"};
    struct Case {
        fs::path video;
        bool inside;
    };
    for (const auto& [video, inside] : {
             Case{temp / "Videos" / "Pallimor" / "a.mp4", true},
             Case{temp / "Videos" / "Pallimor" / "nested" / "a.mp4", true},
             Case{temp / "Videos" / "Pallimor" / ".." / "a.mp4", false},
             Case{temp / "Videos" / "PallimorX" / "a.mp4", false},
             Case{temp / "Videos" / "Pallimor" / "jump" / "a.mp4", false},
             Case{temp / "Other" / "a.mp4", false},
             Case{"relative/a.mp4", false},
         }) {
        EXPECT_EQ(LibraryMediaRemoval::isInside(video, folders), inside) << video;
    }
    EXPECT_FALSE(LibraryMediaRemoval::isInside(temp / "Other" / "a.mp4", {"/"})) << "the root is nobody's folder";
}

TEST_F(LibraryModelFixture, ExportSuggestsASafeNameAndRefusesAProjectWithoutItsVideo) {
    auto id = addProject("Demo 1/2: take", media / "gone.mp4", "2026-03-01T10:00:00Z");
    std::vector<std::string> suggested;
    model->prompts.exportDestination = [&](std::string name) {
        suggested.push_back(name);
        return TestSupport::ready(std::optional<fs::path>(temp / "out" / name));
    };
    QSignalSpy exported(model.get(), &ProjectLibraryModel::exportFinished);
    model->actions().exportProject(id);
    ASSERT_TRUE(TestSupport::reachesCount(exported, 1, 10'000));
    EXPECT_EQ(suggested, std::vector<std::string>{"Demo 1-2- take.pallimor"});
    EXPECT_FALSE(exported.at(0).at(0).toString().isEmpty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Couldn\u2019t export the project / ", 0), 0u) << warnings[0];
    EXPECT_FALSE(fs::exists(temp / "out" / "Demo 1-2- take.pallimor")) << "nothing reported as done";

    model->actions().exportProject(newId());
    ASSERT_TRUE(TestSupport::reachesCount(exported, 2, 10'000));
    EXPECT_EQ(suggested.back(), "Recording.pallimor");
}

// The second open of a double click brings the editor the first opened forward again, over the library that the
// window manager raised under the second click.
TEST_F(LibraryModelFixture, OpeningTheSameProjectTwiceWithinSixTenthsOfASecondOpensItOnce) {
    LibraryDate now = std::chrono::system_clock::now();
    model->clock = [&now] { return now; };
    std::vector<std::string> opened;
    std::vector<std::string> presented;
    model->openProject = [&](const std::string& id) { opened.push_back(id); };
    model->presentProject = [&](const std::string& id) { presented.push_back(id); };
    model->rebuild(ProjectLibraryToast{"t", "b", "a", false});
    auto actions = model->actions();
    actions.open("a");
    now += std::chrono::milliseconds(300);
    actions.openToastProject("a");
    EXPECT_FALSE(model->state().toast) << "the toast goes even when the open is ignored";
    actions.open("b");
    now += std::chrono::milliseconds(350);
    actions.open("a");
    EXPECT_EQ(opened, (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(presented, std::vector<std::string>{"a"});
}

TEST_F(LibraryModelFixture, SortAndSearchRepublishOnlyWhatChanges) {
    QSignalSpy changed(model.get(), &ProjectLibraryModel::stateChanged);
    auto actions = model->actions();
    actions.setSort(LibrarySort::newestFirst);
    EXPECT_EQ(changed.count(), 0);
    actions.setSort(LibrarySort::oldestFirst);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->state().sortLabel, "Oldest first");
    actions.setSearch(" a ");
    actions.setSearch(" a ");
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(model->state().searchText, " a ");
    model.reset();
    actions.setSearch("after"); // the record outlives the model harmlessly
}
