#include "StoreFixture.h"

#include "Platform/foundation/Iso8601.h"
#include "tests/support/FileSizeLimit.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace Editor;
using Platform::json;
namespace fs = std::filesystem;

namespace {

std::string nowText() { return Platform::formatIso8601(std::chrono::system_clock::now()); }

template <typename Operation>
std::optional<ProjectStore::StoreError::Kind> storeErrorOf(Operation operation) {
    try {
        operation();
    } catch (const ProjectStore::StoreError& error) {
        return error.kind();
    }
    return std::nullopt;
}

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

// The store holds share links: only its user may enter its folder or read its files, and an older store that was
// left open to others is closed at its next write.
TEST_F(StoreFixture, TheStoreIsTheUsersAlone) {
    std::string id = createProject("Private");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(documentPath(id)), 0600u);
    EXPECT_EQ(modeOf(indexPath()), 0600u);

    ::chmod(folder.c_str(), 0755);
    std::string second = createProject("Second");
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(documentPath(second)), 0600u);
    store.rename(second, "Renamed");
    EXPECT_EQ(modeOf(documentPath(second)), 0600u);
    EXPECT_EQ(modeOf(indexPath()), 0600u);
}

TEST_F(StoreFixture, FirstCreateMakesTheFolderTheDocumentAndAnIndexOfOneEntry) {
    EXPECT_TRUE(store.projects().empty());
    EXPECT_FALSE(fs::exists(folder));

    std::string id = Platform::newUuidString();
    store.create(take(), id, "Recording 1", "2025-01-31T09:05:00Z", "2025-01-31T09:05:00Z", "recording stopped");

    std::string documentText = text(documentPath(id));
    json document = json::parse(documentText);
    EXPECT_EQ(documentText, Platform::dumpDocument(document)) << "pretty-printed with sorted keys";
    EXPECT_EQ(document["schemaVersion"], 3);
    EXPECT_EQ(document["share"], json({{"status", "none"}}));
    EXPECT_EQ(document["id"], id);
    EXPECT_EQ(document["recordingPath"], "/videos/Recording 1.mp4");
    EXPECT_EQ(document["interruptedCause"], "recording stopped");
    EXPECT_FALSE(document.contains("editorState"));
    EXPECT_FALSE(document.contains("screenshotPath"));
    EXPECT_EQ(document["recordingSession"], json({{"screenVideoPath", "/videos/Recording 1.mp4"},
                                                  {"cursorTelemetryPath", "/videos/Recording 1.cursor.json"},
                                                  {"facecamVideoPath", "/videos/Recording 1.facecam.mov"},
                                                  {"facecamOffsetMs", 120},
                                                  {"sourceName", "Recording 1"},
                                                  {"showCursorOverlay", true}}));

    json index = jsonAt(indexPath());
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(text(indexPath()), Platform::dumpDocument(index));
    EXPECT_EQ(index[0]["path"], documentPath(id).string());
    EXPECT_EQ(index[0]["lastOpenedAt"], index[0]["updatedAt"]);
    EXPECT_EQ(index[0]["missing"], false);
    EXPECT_EQ(index[0]["interruptedCause"], "recording stopped");

    EXPECT_EQ(store.recording(id), take());
    ProjectStore sameFolder(folder);
    ASSERT_EQ(sameFolder.projects().size(), 1u);
    EXPECT_EQ(sameFolder.projects()[0].shareStatus, ProjectShareStatus::none);
}

TEST_F(StoreFixture, ATakeWithoutTelemetryDoesNotShowTheCursorOverlay) {
    RecordingHandoffFields plain{"/videos/R.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    std::string id = Platform::newUuidString();
    store.create(plain, id, "Recording", nowText(), nowText(), std::nullopt);
    EXPECT_EQ(jsonAt(documentPath(id))["recordingSession"],
              json({{"screenVideoPath", "/videos/R.mp4"}, {"showCursorOverlay", false}}));
    EXPECT_EQ(store.recording(id), plain);
}

TEST_F(StoreFixture, ListsNewestFirstByTheLaterOfCreationAndChange) {
    std::string a = createProject("A", "2024-03-01T10:00:00Z", "2024-03-01T12:00:00Z");
    std::string b = createProject("B", "2024-03-01T11:00:00Z", "2024-03-01T11:00:00Z");
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"A", "B"}));

    store.writeEditorState(editorState(1), b); // changed now, after both
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"B", "A"}));
    (void)a;
}

TEST_F(StoreFixture, EqualDatesListInCreationThenIndexOrder) {
    createProject("second created", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");
    createProject("first created", "2024-03-01T09:00:00Z", "2024-03-01T10:00:00Z");
    createProject("second in index", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"first created", "second created", "second in index"}));
}

TEST_F(StoreFixture, RenameTrimsAndStampsOrKeepsTheStoredTitle) {
    struct Case {
        const char* newTitle;
        const char* expected;
        bool changes;
    };
    const Case cases[] = {{"  New\n", "New", true},
                          {"\tNew title \r\n", "New title", true},
                          {"", "Old", false},
                          {" \n\t ", "Old", false},
                          {"Old", "Old", false},
                          {"  Old\n", "Old", false},
                          {"\u00a0Neu\u2003", "Neu", true}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.newTitle);
        std::string id = createProject("Old", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");
        std::string before = text(documentPath(id));
        std::string start = nowText();

        EXPECT_EQ(store.rename(id, testCase.newTitle), testCase.expected);

        json document = jsonAt(documentPath(id));
        EXPECT_EQ(document["title"], testCase.expected);
        if (testCase.changes) {
            EXPECT_GE(document["updatedAt"].get<std::string>(), start);
            auto items = store.projects();
            auto item = std::find_if(items.begin(), items.end(), [&](const auto& row) { return row.id == id; });
            ASSERT_NE(item, items.end());
            EXPECT_EQ(item->title, testCase.expected);
        } else {
            EXPECT_EQ(text(documentPath(id)), before);
        }
    }
    EXPECT_EQ(store.rename(Platform::newUuidString(), "New"), std::nullopt);
}

TEST_F(StoreFixture, RenameReportsTheStoredTitleWhenTheSaveFails) {
    std::string id = createProject("Old");
    std::string before = text(documentPath(id));
    {
        TestSupport::FileSizeLimit limit(64);
        EXPECT_EQ(store.rename(id, "New"), "Old");
    }
    EXPECT_EQ(text(documentPath(id)), before);
}

TEST_F(StoreFixture, AStoredShareSlugCannotBeReplacedByAnother) {
    std::string id = createProject("Shared");
    ProjectShareRecord first;
    first.slug = "x1";
    first.status = ProjectShareStatus::pending;
    store.updateShare(first, id); // any slug while none is stored

    std::string documentBefore = text(documentPath(id));
    std::string indexBefore = text(indexPath());
    ProjectShareRecord other = first;
    other.slug = "y2";
    try {
        store.updateShare(other, id);
        ADD_FAILURE() << "a different slug was stored";
    } catch (const ProjectStore::StoreError& error) {
        EXPECT_EQ(error, ProjectStore::StoreError::slugImmutable("x1", "y2"));
    }
    ProjectDocument document = ProjectDocument::fromJson(Platform::JsonReader(jsonAt(documentPath(id))));
    document.share = other;
    EXPECT_EQ(storeErrorOf([&] { store.saveDocument(document); }), ProjectStore::StoreError::Kind::slugImmutable);
    EXPECT_EQ(text(documentPath(id)), documentBefore);
    EXPECT_EQ(text(indexPath()), indexBefore);

    ProjectShareRecord ready = first;
    ready.status = ProjectShareStatus::ready;
    store.updateShare(ready, id);
    EXPECT_EQ(store.share(id), ready);

    ProjectShareRecord withoutSlug;
    withoutSlug.status = ProjectShareStatus::none;
    store.updateShare(withoutSlug, id);
    EXPECT_EQ(store.share(id), withoutSlug) << "a record without a slug clears the stored one";
}

TEST_F(StoreFixture, UpdateShareKeepsTheChangeDateAndThePlaceInTheList) {
    std::string older = createProject("Older", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z");
    createProject("Newer", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");

    ProjectShareRecord record;
    record.slug = "abc";
    record.shareURL = "https://example.invalid/s/abc";
    record.status = ProjectShareStatus::ready;
    store.updateShare(record, older);

    EXPECT_EQ(jsonAt(documentPath(older))["updatedAt"], "2024-03-01T09:00:00Z");
    auto items = store.projects();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].title, "Older");
    EXPECT_EQ(items[1].shareStatus, ProjectShareStatus::ready);
    EXPECT_EQ(items[1].shareURL, record.shareURL);
    EXPECT_EQ(items[1].updatedAt, "2024-03-01T09:00:00Z");
}

// The autosave and the share flow must learn that nothing was written: a silent return would show "saved".
TEST_F(StoreFixture, ChangingAProjectWithoutAReadableDocumentFails) {
    std::string deleted = createProject("Deleted by hand");
    fs::remove(documentPath(deleted));
    std::string corrupt = createProject("Corrupt");
    writeText(documentPath(corrupt), R"({"title": "no other keys"})");
    const std::string ids[] = {Platform::newUuidString(), deleted, corrupt, "../escape"};

    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(storeErrorOf([&] { store.writeEditorState(editorState(1), id); }),
                  ProjectStore::StoreError::Kind::unknownProject);
        EXPECT_EQ(storeErrorOf([&] { store.updateShare(ProjectShareRecord{}, id); }),
                  ProjectStore::StoreError::Kind::unknownProject);
        EXPECT_EQ(store.editorState(id), std::nullopt);
        EXPECT_EQ(store.recording(id), std::nullopt);
        EXPECT_EQ(store.share(id), std::nullopt);
        EXPECT_EQ(store.rename(id, "New"), std::nullopt);
        EXPECT_EQ(store.exportedProject(id), std::nullopt);
    }
    EXPECT_FALSE(fs::exists(documentPath(deleted)));
    EXPECT_EQ(text(documentPath(corrupt)), R"({"title": "no other keys"})");
}

TEST_F(StoreFixture, IdsThatAreNotUuidsNeverBecomeFileNames) {
    fs::create_directories(folder);
    writeText(temp / "victim.json", "keep me");
    const std::string ids[] = {"../victim", "sub/dir", "", "index", ".hidden", "{" + Platform::newUuidString() + "}"};
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(storeErrorOf([&] { store.create(take(), id, "T", nowText(), nowText(), std::nullopt); }),
                  ProjectStore::StoreError::Kind::invalidProjectId);
        EXPECT_EQ(storeErrorOf([&] {
                      store.importProject(R"({"schemaVersion":1,"title":"T","createdAt":"c","updatedAt":"u",
                                              "share":{"status":"none"}})",
                                          std::nullopt, "/videos/R.mp4", std::nullopt, std::nullopt, id);
                  }),
                  ProjectStore::StoreError::Kind::invalidProjectId);
        store.deleteProject(id);
        EXPECT_EQ(store.recording(id), std::nullopt);
    }
    EXPECT_EQ(text(temp / "victim.json"), "keep me");
    EXPECT_FALSE(fs::exists(folder / "index.json.json"));
    EXPECT_TRUE(ProjectStore::isProjectId("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
}

TEST_F(StoreFixture, DeleteRemovesTheDocumentAndEntryButNotTheMedia) {
    fs::create_directories(temp / "videos");
    writeText(temp / "videos" / "R.mp4", "movie");
    std::string id = Platform::newUuidString();
    store.create(take((temp / "videos" / "R").string()), id, "Gone", nowText(), nowText(), std::nullopt);
    std::string kept = createProject("Kept");

    store.deleteProject(id);
    EXPECT_FALSE(fs::exists(documentPath(id)));
    EXPECT_TRUE(fs::exists(temp / "videos" / "R.mp4"));
    EXPECT_EQ(listedTitles(), std::vector<std::string>{"Kept"});

    store.deleteProject(Platform::newUuidString());
    EXPECT_EQ(jsonAt(indexPath()).size(), 1u);
    EXPECT_EQ(jsonAt(indexPath())[0]["id"], kept);

    ProjectStore neverCreated(temp / "nothing-here");
    neverCreated.deleteProject(id);
    EXPECT_FALSE(fs::exists(temp / "nothing-here"));
}

TEST_F(StoreFixture, ADocumentDeletedByHandStaysListedWithoutItsShare) {
    std::string oldest = createProject("Oldest", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z");
    std::string middle = createProject("Middle", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");
    std::string newest = createProject("Newest", "2024-03-01T11:00:00Z", "2024-03-01T11:00:00Z");
    ProjectShareRecord ready;
    ready.slug = "s";
    ready.shareURL = "https://example.invalid/s";
    ready.status = ProjectShareStatus::ready;
    store.updateShare(ready, middle);
    store.updateShare(ready, newest);
    fs::remove(documentPath(newest));

    auto items = store.projects();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, newest);
    EXPECT_EQ(items[0].shareStatus, ProjectShareStatus::none);
    EXPECT_EQ(items[0].shareURL, std::nullopt);

    auto records = store.shareRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (ProjectStore::ShareEntry{oldest, ProjectShareRecord{}}));
    EXPECT_EQ(records[1], (ProjectStore::ShareEntry{middle, ready}));
}

TEST_F(StoreFixture, EditorStateIsRestoredOnlyOnceSaved) {
    std::string id = createProject("Edited", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z");
    EXPECT_EQ(store.editorState(id), std::nullopt);

    std::string start = nowText();
    store.writeEditorState(editorState(7), id);
    EXPECT_GE(jsonAt(documentPath(id))["updatedAt"].get<std::string>(), start);

    EXPECT_EQ(store.editorState(id), editorState(7));
}

TEST_F(StoreFixture, OneCorruptIndexEntryHidesOnlyItselfAndSurvivesRewrites) {
    std::string first = createProject("First", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z");
    std::string broken = createProject("Broken", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");
    createProject("Third", "2024-03-01T11:00:00Z", "2024-03-01T11:00:00Z");
    json index = jsonAt(indexPath());
    index[1].erase("createdAt");
    index[1]["fromANewerVersion"] = {1, 2};
    json corruptEntry = index[1];
    writeText(indexPath(), index.dump());

    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Third", "First"}));
    EXPECT_EQ(store.shareRecords().size(), 2u);

    store.rename(first, "First, renamed");
    json rewritten = jsonAt(indexPath());
    ASSERT_EQ(rewritten.size(), 3u);
    EXPECT_EQ(std::count(rewritten.begin(), rewritten.end(), corruptEntry), 1) << rewritten.dump(2);
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"First, renamed", "Third"}));

    store.writeEditorState(editorState(1), broken); // its document is fine: the save writes a good entry
    EXPECT_EQ(jsonAt(indexPath()).size(), 3u);
    auto titles = listedTitles();
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Broken", "First, renamed", "Third"}));
}

TEST_F(StoreFixture, AnUnreadableIndexIsKeptAsideAndRebuiltFromTheDocuments) {
    const char* const unreadable[] = {"not json {", "", R"({"id": "an object, not an array"})"};
    for (const char* contents : unreadable) {
        SCOPED_TRACE(contents);
        TestSupport::TempDir dir;
        ProjectStore local(dir / "projects");
        std::string a = Platform::newUuidString(), b = Platform::newUuidString();
        local.create(take(), a, "A", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
        local.create(take(), b, "B", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z", std::nullopt);
        writeText(dir / "projects" / "index.json", contents);

        ASSERT_EQ(local.projects().size(), 2u);
        EXPECT_EQ(local.projects()[0].title, "B");

        local.create(take(), Platform::newUuidString(), "C", nowText(), nowText(), std::nullopt);
        EXPECT_EQ(jsonAt(dir / "projects" / "index.json").size(), 3u);
        std::vector<std::string> aside;
        for (const auto& entry : fs::directory_iterator(dir / "projects"))
            if (entry.path().filename().string().rfind("index.unreadable-", 0) == 0)
                aside.push_back(text(entry.path()));
        EXPECT_EQ(aside, std::vector<std::string>{contents});
    }
}

// Stores are values made anywhere (the main thread, the upload reconciler): each create reads and rewrites the
// index, so without one lock per folder concurrent creates lose each other's entries.
TEST_F(StoreFixture, ConcurrentCreatesThroughSeparateStoresKeepEveryEntry) {
    constexpr int perThread = 25;
    auto createMany = [this](fs::path path) {
        ProjectStore own(path);
        for (int i = 0; i < perThread; ++i)
            own.create(take(), Platform::newUuidString(), "P", nowText(), nowText(), std::nullopt);
    };
    std::thread first(createMany, folder);
    std::thread second(createMany, folder / "." / "");
    first.join();
    second.join();
    EXPECT_EQ(jsonAt(indexPath()).size(), size_t(2 * perThread));
    EXPECT_EQ(store.projects().size(), size_t(2 * perThread));
}
