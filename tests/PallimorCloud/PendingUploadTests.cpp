#include "PallimorCloud/Uploads/PendingUploadStore.h"

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Iso8601.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

using PallimorCloud::CaptionsDeclaration;
using PallimorCloud::PendingUpload;
using PallimorCloud::PendingUploadStore;
using namespace std::chrono_literals;

namespace {

Platform::Date at(const char* iso) { return *Platform::parseIso8601(iso); }

PendingUpload fullRecord() {
    auto upload = PendingUpload::make("/videos/take.mp4", "/tmp/thumb.jpg", "Demo", 123456789, 61000, 1920, 1080);
    upload.id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    upload.createdAt = at("2026-03-01T09:30:00Z");
    upload.videoId = "v1";
    upload.slug = "abc";
    upload.shareURL = "https://s/abc";
    upload.putVideoURL = "https://store/v?sig=1";
    upload.putThumbURL = "https://store/t?sig=2";
    upload.presignExpiresAt = at("2026-03-01T10:30:00Z");
    upload.captionsDeclared = true;
    upload.captionsPath = "/tmp/c.vtt";
    upload.captionsLanguage = "en-US";
    upload.putCaptionsURL = "https://store/c?sig=3";
    upload.captionsUploaded = false;
    upload.videoUploaded = true;
    upload.attempts = 2;
    upload.lastError = "network error: The request timed out.";
    upload.lastAttemptAt = at("2026-03-01T09:40:00Z");
    upload.blockedOnAuth = false;
    upload.videoModifiedAt = at("2026-03-01T09:29:59Z");
    return upload;
}

TEST(PendingUploadTest, newRecordWritesOnlyTheRequiredKeys) {
    auto upload = PendingUpload::make("/v.mp4", std::nullopt, std::nullopt, 10, 20, 30, 40);
    EXPECT_TRUE(PendingUpload::isValidId(upload.id)) << upload.id;
    std::vector<std::string> keys;
    auto json = upload.toJson();
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"attempts", "completed", "createdAt", "durationMs", "height", "id",
                                              "sizeBytes", "thumbUploaded", "videoPath", "videoUploaded", "width"}));
}

TEST(PendingUploadTest, readingIsStrictAboutRequiredKeysDatesAndIds) {
    auto good = fullRecord().toJson();
    EXPECT_EQ(PendingUpload::read(Platform::JsonReader(good)), fullRecord());

    auto withNulls = good;
    withNulls["title"] = nullptr;
    withNulls["lastError"] = nullptr;
    withNulls["unknown"] = 5;
    auto read = PendingUpload::read(Platform::JsonReader(withNulls));
    EXPECT_EQ(read.title, std::nullopt);
    EXPECT_EQ(read.lastError, std::nullopt);

    auto broken = [&good](const char* key, Platform::json value) {
        auto copy = good;
        if (value.is_discarded()) {
            copy.erase(key);
        } else {
            copy[key] = value;
        }
        return copy;
    };
    const Platform::json bad[] = {
        broken("attempts", Platform::json::value_t::discarded),
        broken("videoUploaded", "yes"),
        broken("sizeBytes", 1.5),
        broken("createdAt", "2026-03-01T09:30:00.5Z"),
        broken("createdAt", "2026-03-01T10:30:00+01:00"),
        broken("presignExpiresAt", 12),
        broken("id", "../x"),
        broken("id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"),
    };
    for (const auto& json : bad) {
        EXPECT_THROW(PendingUpload::read(Platform::JsonReader(json)), Platform::JsonError) << json.dump();
    }
}

TEST(PendingUploadTest, reservationIsValidOnlyWithIdsAndMoreThanAMinuteLeft) {
    auto now = at("2026-03-01T10:00:00Z");
    auto upload = fullRecord();
    upload.presignExpiresAt = now + 61s;
    EXPECT_TRUE(upload.reservationIsValid(now));
    upload.presignExpiresAt = now + 60s;
    EXPECT_FALSE(upload.reservationIsValid(now));
    upload.presignExpiresAt = now + 61s;
    upload.videoId.reset();
    EXPECT_FALSE(upload.reservationIsValid(now));
    upload = fullRecord();
    upload.putVideoURL.reset();
    EXPECT_FALSE(upload.reservationIsValid(now));
    upload = fullRecord();
    upload.presignExpiresAt.reset();
    EXPECT_FALSE(upload.reservationIsValid(now));
}

TEST(PendingUploadTest, captionsDeclarationFollowsWhatWasAttached) {
    auto upload = fullRecord();
    EXPECT_EQ(upload.captionsDeclaration(), CaptionsDeclaration::language("en-US"));
    upload.captionsDeclared = false;
    EXPECT_EQ(upload.captionsDeclaration(), CaptionsDeclaration::unchanged());
    upload.captionsDeclared.reset();
    EXPECT_EQ(upload.captionsDeclaration(), CaptionsDeclaration::unchanged());
    upload.captionsDeclared = true;
    upload.captionsLanguage.reset();
    EXPECT_EQ(upload.captionsDeclaration(), CaptionsDeclaration::none());
    upload = fullRecord();
    upload.captionsPath.reset();
    EXPECT_EQ(upload.captionsDeclaration(), CaptionsDeclaration::none());
}

class PendingUploadStoreTest : public testing::Test {
protected:
    TestSupport::TempDir temp;
    PendingUploadStore store{temp / "support" / "pending-uploads-dev"};
};

TEST_F(PendingUploadStoreTest, savedRecordsComeBackPrivateAndOldestFirst) {
    EXPECT_TRUE(store.all().empty());
    EXPECT_FALSE(std::filesystem::exists(store.directory()));

    auto newer = fullRecord();
    newer.createdAt = at("2026-03-02T00:00:00Z");
    auto older = PendingUpload::make("/v.mp4", std::nullopt, std::nullopt, 1, 2, 3, 4);
    older.createdAt = at("2026-03-01T00:00:00Z") + 250ms;
    store.save(newer);
    store.save(older);
    older.attempts = 1;
    store.save(older);

    auto all = store.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, older.id);
    EXPECT_EQ(all[0].attempts, 1);
    EXPECT_EQ(all[0].createdAt, std::chrono::floor<std::chrono::seconds>(older.createdAt));
    EXPECT_EQ(all[1], newer);
    EXPECT_EQ(store.load(newer.id), newer);

    struct stat info {};
    ASSERT_EQ(::stat(store.directory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((store.directory() / (newer.id + ".json")).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    store.remove(newer.id);
    store.remove(newer.id);
    store.remove("../../etc/passwd");
    EXPECT_EQ(store.load(newer.id), std::nullopt);
    EXPECT_EQ(store.all().size(), 1u);
}

TEST_F(PendingUploadStoreTest, junkInTheFolderIsPassedOver) {
    auto good = fullRecord();
    store.save(good);
    auto dir = store.directory();
    auto write = [&dir](const std::string& name, const std::string& text) {
        Platform::writeAtomically(dir / name, text);
    };
    write("truncated.json", Platform::dumpDocument(good.toJson()).substr(0, 40));
    write("foreign.json", R"({"hello":"world"})");
    write("upper.JSON", Platform::dumpDocument(fullRecord().toJson()));
    write("notes.txt", "text");
    auto escaping = fullRecord().toJson();
    escaping["id"] = "../x";
    write("escaping.json", Platform::dumpDocument(escaping));
    write(".hidden.json", "[1,2]");
    std::filesystem::create_directory(dir / "folder.json");
    auto outside = temp / "outside.json";
    auto linked = fullRecord();
    linked.id = Platform::newUuidString();
    Platform::writeAtomically(outside, Platform::dumpDocument(linked.toJson()));
    std::filesystem::create_symlink(outside, dir / "link.json");
    ::mkfifo((dir / "pipe.json").c_str(), 0600);
    // Valid records under other names than their ids: a pass would send them again and never remove them.
    auto copied = fullRecord();
    copied.id = Platform::newUuidString();
    write("copy of take.json", Platform::dumpDocument(copied.toJson()));
    write(Platform::newUuidString() + ".json", Platform::dumpDocument(copied.toJson()));

    auto all = store.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], good);
    EXPECT_EQ(store.load(linked.id), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(dir / "copy of take.json")) << "left alone";

    PendingUpload invalid = good;
    invalid.id = "../escape";
    EXPECT_THROW(store.save(invalid), Platform::FileError);
    EXPECT_FALSE(std::filesystem::exists(temp / "support" / "escape.json"));
}

TEST_F(PendingUploadStoreTest, equalDatesKeepTheListingOrder) {
    auto first = fullRecord();
    auto second = fullRecord();
    second.id = Platform::newUuidString();
    store.save(first);
    store.save(second);
    std::vector<std::string> listing;
    for (const auto& entry : std::filesystem::directory_iterator(store.directory())) {
        listing.push_back(entry.path().stem().string());
    }
    auto all = store.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, listing[0]);
    EXPECT_EQ(all[1].id, listing[1]);
}

} // namespace
