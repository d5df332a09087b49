#include "Platform/foundation/Iso8601.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Settings/RecordingsInventory.h"
#include "app/Settings/StoragePresentation.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using App::RecordingsInventory;
using App::StoragePresentation;

void writeBytes(const fs::path& file, size_t count) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << std::string(count, 'x');
}

Platform::Date storageDate(const char* text) { return *Platform::parseIso8601(text); }

TEST(SettingsStorage, DisplayPathAbbreviatesTheHomeFolderOnlyOnWholeComponents) {
    const struct {
        const char* folder;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/ann/Videos/Pallimor", "/home/ann", "~/Videos/Pallimor"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/ann/", "/home/ann/", "~"},
        {"/home/ann2/Videos", "/home/ann", "/home/ann2/Videos"},
        {"/media/usb/Pallimor", "/home/ann", "/media/usb/Pallimor"},
        {"/home/annex", "/home/ann", "/home/annex"},
    };
    for (const auto& c : cases) EXPECT_EQ(StoragePresentation::displayPath(c.folder, c.home), c.shown) << c.folder;
}

// A save folder with recordings the store knows and files it does not.
class SettingsStorageFolder : public ::testing::Test {
protected:
    SettingsStorageFolder() : store(temp / "projects") {
        writeBytes(folder / "a.mp4", 1000);
        writeBytes(folder / "b.MOV", 500);
        writeBytes(folder / "c.m4v", 70);
        writeBytes(folder / ".h.mp4", 70);
        writeBytes(folder / "sub" / "d.mp4", 70);
        writeBytes(folder / "a.cursor.json", 30);
        writeBytes(folder / "new.mp4", 200);
        writeBytes(folder / "stranger.mp4", 300); // an old file no project owns
        writeBytes(temp / "elsewhere" / "far.mp4", 400);
        fs::create_symlink(temp / "elsewhere" / "far.mp4", folder / "link.mp4");
        addTake(oldTake, folder / "a.mp4", folder / "a.cursor.json", "2026-10-01T10:00:00Z");
        addTake(newTake, folder / "new.mp4", std::nullopt, "2026-12-10T10:00:00Z");
        addTake(outsideTake, temp / "elsewhere" / "far.mp4", std::nullopt, "2026-09-01T10:00:00Z");
        addTake(linkedTake, folder / "link.mp4", std::nullopt, "2026-09-01T10:00:00Z");
    }

    void addTake(const std::string& id, const fs::path& video, std::optional<fs::path> cursor, const char* date) {
        Editor::RecordingHandoffFields take;
        take.screenVideoPath = video.string();
        if (cursor) take.cursorTelemetryPath = cursor->string();
        store.create(take, id, "Take", date, date, std::nullopt);
    }

    TestSupport::TempDir temp;
    fs::path folder = temp / "Videos" / "Pallimor";
    Editor::ProjectStore store;
    std::string oldTake = Platform::newUuidString();
    std::string newTake = Platform::newUuidString();
    std::string outsideTake = Platform::newUuidString();
    std::string linkedTake = Platform::newUuidString();
    Platform::Date now = storageDate("2026-12-14T08:00:00Z");
};

TEST_F(SettingsStorageFolder, CountsTopLevelRecordingsAndOffersOnlyOldKnownTakesInsideTheFolder) {
    RecordingsInventory inventory = RecordingsInventory::scan(folder);
    EXPECT_EQ(inventory.count, 4); // a.mp4, b.MOV, new.mp4, stranger.mp4: no link, hidden file, m4v or subfolder
    EXPECT_EQ(inventory.bytes, 1000 + 500 + 200 + 300);

    auto old = RecordingsInventory::takesOlderThan(30, store, folder, now);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].projectId, oldTake);
    EXPECT_EQ(old[0].files, (std::vector<fs::path>{folder / "a.mp4", folder / "a.cursor.json"}));
    EXPECT_EQ(old[0].bytes, 1030);

    // The 30 days count from the project's last change, to the second.
    Platform::Date changed = storageDate("2026-10-01T10:00:00Z");
    EXPECT_TRUE(RecordingsInventory::takesOlderThan(30, store, folder, changed + std::chrono::hours(24 * 30)).empty());
    EXPECT_EQ(RecordingsInventory::takesOlderThan(30, store, folder,
                                                  changed + std::chrono::hours(24 * 30) + std::chrono::seconds(1))
                  .size(),
              1u);

    App::SettingsData data;
    StoragePresentation::fill(data, folder, temp.path(), store, int64_t(3'000'000'000), now);
    EXPECT_EQ(data.recordingsCount, 4);
    EXPECT_EQ(data.recordingsSizeLabel, Platform::fileByteCount(2000));
    EXPECT_EQ(data.oldRecordingsCount, 1);
    EXPECT_EQ(data.clearBytesLabel, Platform::fileByteCount(1030));
    EXPECT_EQ(data.recordingsPath, "~/Videos/Pallimor");
    EXPECT_EQ(data.diskHealth, App::DiskHealth::low);
}

TEST_F(SettingsStorageFolder, ClearRemovesExactlyTheOldKnownTakesAndTheirProjects) {
    auto report = RecordingsInventory::clearOlderThan(30, store, folder, now);
    EXPECT_EQ(report, (RecordingsInventory::ClearReport{1, 1030, 0}));
    EXPECT_EQ(RecordingsInventory::describe(report), "Removed 1 recording (" + Platform::fileByteCount(1030) + ")");
    EXPECT_FALSE(fs::exists(folder / "a.mp4"));
    EXPECT_FALSE(fs::exists(folder / "a.cursor.json"));
    for (const char* kept : {"b.MOV", "new.mp4", "stranger.mp4", "c.m4v", ".h.mp4", "sub/d.mp4"})
        EXPECT_TRUE(fs::exists(folder / kept)) << kept;
    EXPECT_TRUE(fs::exists(temp / "elsewhere" / "far.mp4"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.mp4"));
    std::vector<std::string> left;
    for (const auto& project : store.projects()) left.push_back(project.id);
    EXPECT_EQ(left.size(), 3u);
    EXPECT_EQ(std::count(left.begin(), left.end(), oldTake), 0);
    // Nothing is old any more: a second clear removes nothing.
    EXPECT_EQ(RecordingsInventory::clearOlderThan(30, store, folder, now), RecordingsInventory::ClearReport{});
}

TEST(SettingsStorage, UnknownFreeSpaceIsShownAsUnknownNotAsPlenty) {
    TestSupport::TempDir temp;
    Editor::ProjectStore store(temp / "projects");
    App::SettingsData data;
    StoragePresentation::fill(data, temp / "missing" / "Pallimor", temp.path(), store, std::nullopt,
                              std::chrono::system_clock::now());
    EXPECT_FALSE(data.diskSpaceKnown);
    EXPECT_EQ(data.diskFreeLabel, "Free space unknown");
    EXPECT_EQ(data.diskUsedFraction, 0);
    EXPECT_EQ(data.recordingsCount, 0);
    EXPECT_EQ(data.oldRecordingsCount, 0);
}

} // namespace
