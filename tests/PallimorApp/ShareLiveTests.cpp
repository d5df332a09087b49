#include "app/UI/Editor/ShareLive.h"

#include "Platform/TextFormat.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using Editor::EditorExportQuality;
using Editor::ProjectShareRecord;
using Editor::ProjectShareStatus;
namespace ShareLive = App::ShareLive;

namespace {

TEST(ShareLive, QualityFingerprintAndDuration) {
    EXPECT_EQ(ShareLive::shareQuality(EditorExportQuality::source), EditorExportQuality::p1080);
    EXPECT_EQ(ShareLive::shareQuality(EditorExportQuality::p720), EditorExportQuality::p720);
    EXPECT_EQ(ShareLive::shareFingerprint("e1", EditorExportQuality::source), "e1|q:p1080");
    EXPECT_EQ(ShareLive::shareFingerprint("e1", EditorExportQuality::p1080), "e1|q:p1080");
    EXPECT_EQ(ShareLive::shareFingerprint("e1", EditorExportQuality::p720), "e1|q:p720");
    struct Case {
        double seconds;
        int64_t milliseconds;
    };
    const Case cases[] = {
        {0, 1}, {0.0004, 1}, {0.0625, 63}, {1.9994, 1999}, {-3, 1}, {NAN, 1}, {INFINITY, 9'000'000'000'000'000'000}};
    for (const auto& c : cases) EXPECT_EQ(ShareLive::durationMs(c.seconds), c.milliseconds) << c.seconds;
}

class ShareLiveAdoption : public testing::Test {
protected:
    void SetUp() override {
        store.create({"/videos/take.mp4", std::nullopt, std::nullopt, std::nullopt, std::nullopt}, projectId, "Demo",
                     "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
    }
    PallimorCloud::PendingUpload reservation(std::string slug, std::string videoId, int minutesAgo) {
        auto upload = PallimorCloud::PendingUpload::make("", std::nullopt, "Demo", 1, 4000, 1280, 720);
        upload.createdAt -= std::chrono::minutes(minutesAgo);
        upload.slug = std::move(slug);
        upload.videoId = std::move(videoId);
        pending.save(upload);
        return upload;
    }

    TestSupport::TempDir temp;
    Editor::ProjectStore store{temp / "projects"};
    PallimorCloud::PendingUploadStore pending{temp / "pending"};
    std::string projectId = Platform::newUuidString();
    PallimorShare::ShareUploader uploader{[](auto) -> PallimorCloud::Uploader { throw std::logic_error("unused"); }};
    std::function<PallimorShare::ShareMetadata()> metadata = [] {
        return PallimorShare::ShareMetadata{"Demo", 4000, 1280, 720};
    };
};

TEST_F(ShareLiveAdoption, PendingShareTakesTheOldestRecordWithItsSlug) {
    reservation("abc", "v2", 1);
    reservation("other", "v0", 9);
    auto oldest = reservation("abc", "v1", 5);
    store.updateShare({"abc", "https://s/abc", ProjectShareStatus::pending, std::nullopt, std::nullopt, "v1", {}},
                      projectId);
    ShareLive::adoptReservation(uploader, store, pending, projectId, metadata);
    ASSERT_TRUE(uploader.entry());
    EXPECT_EQ(uploader.entry()->id, oldest.id);
    EXPECT_FALSE(uploader.entry()->completed);
}

TEST_F(ShareLiveAdoption, FinishedShareOrNothing) {
    struct Case {
        ProjectShareRecord record;
        bool adopted;
    };
    const Case cases[] = {
        {{"abc", "https://s/abc", ProjectShareStatus::ready, "f", std::nullopt, "v1", 9}, true},
        {{"abc", "https://s/abc", ProjectShareStatus::ready, "f", std::nullopt, std::nullopt, 9}, false},
        {{"abc", "https://s/abc", ProjectShareStatus::pending, "f", std::nullopt, "v1", 9}, false}, // record gone
        {{std::nullopt, std::nullopt, ProjectShareStatus::none, {}, {}, {}, {}}, false},
    };
    for (const auto& c : cases) {
        PallimorShare::ShareUploader fresh{[](auto) -> PallimorCloud::Uploader { throw std::logic_error("unused"); }};
        store.updateShare(c.record, projectId);
        ShareLive::adoptReservation(fresh, store, pending, projectId, metadata);
        EXPECT_EQ(fresh.entry().has_value(), c.adopted);
        if (!c.adopted) continue;
        EXPECT_TRUE(fresh.entry()->completed);
        EXPECT_EQ(fresh.entry()->videoId, "v1");
        EXPECT_EQ(fresh.entry()->shareURL, "https://s/abc");
        EXPECT_EQ(fresh.entry()->presignExpiresAt, std::nullopt);
    }
}

} // namespace
