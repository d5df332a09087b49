#include "app/Editor/Model/EditorShareSetup.h"

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using Editor::EditorExportQuality;
using Editor::ProjectShareRecord;
using Editor::ProjectShareStatus;
namespace EditorShareSetup = App::EditorShareSetup;

namespace {

TEST(EditorShareSetup, QualityFingerprintAndDuration) {
    EXPECT_EQ(EditorShareSetup::shareQuality(EditorExportQuality::source), EditorExportQuality::p1080);
    EXPECT_EQ(EditorShareSetup::shareQuality(EditorExportQuality::p720), EditorExportQuality::p720);
    EXPECT_EQ(EditorShareSetup::shareFingerprint("e1", EditorExportQuality::source), "e1|q:p1080");
    EXPECT_EQ(EditorShareSetup::shareFingerprint("e1", EditorExportQuality::p1080), "e1|q:p1080");
    EXPECT_EQ(EditorShareSetup::shareFingerprint("e1", EditorExportQuality::p720), "e1|q:p720");
    struct Case {
        double seconds;
        int64_t milliseconds;
    };
    const Case cases[] = {
        {0, 1}, {0.0004, 1}, {0.0625, 63}, {1.9994, 1999}, {-3, 1}, {NAN, 1}, {INFINITY, 9'000'000'000'000'000'000}};
    for (const auto& c : cases) EXPECT_EQ(EditorShareSetup::durationMs(c.seconds), c.milliseconds) << c.seconds;
}

class EditorShareSetupAdoption : public testing::Test {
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
    PallimorShare::ShareUploader uploader{PallimorShare::ShareUploader::immediate(
        [](auto) -> PallimorCloud::Uploader { throw std::logic_error("unused"); })};
    std::function<PallimorShare::ShareMetadata()> metadata = [] {
        return PallimorShare::ShareMetadata{"Demo", 4000, 1280, 720};
    };
};

TEST_F(EditorShareSetupAdoption, PendingShareTakesTheOldestRecordWithItsSlug) {
    reservation("abc", "v2", 1);
    reservation("other", "v0", 9);
    auto oldest = reservation("abc", "v1", 5);
    store.updateShare({"abc", "https://s/abc", ProjectShareStatus::pending, std::nullopt, std::nullopt, "v1", {}},
                      projectId);
    TestSupport::blockOn(EditorShareSetup::adoptReservation(&uploader, store.share(projectId), pending, metadata));
    ASSERT_TRUE(uploader.entry());
    EXPECT_EQ(uploader.entry()->id, oldest.id);
    EXPECT_FALSE(uploader.entry()->completed);
}

TEST_F(EditorShareSetupAdoption, FinishedShareOrNothing) {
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
        PallimorShare::ShareUploader fresh{PallimorShare::ShareUploader::immediate(
            [](auto) -> PallimorCloud::Uploader { throw std::logic_error("unused"); })};
        store.updateShare(c.record, projectId);
        TestSupport::blockOn(EditorShareSetup::adoptReservation(&fresh, store.share(projectId), pending, metadata));
        EXPECT_EQ(fresh.entry().has_value(), c.adopted);
        if (!c.adopted) continue;
        EXPECT_TRUE(fresh.entry()->completed);
        EXPECT_EQ(fresh.entry()->videoId, "v1");
        EXPECT_EQ(fresh.entry()->shareURL, "https://s/abc");
        EXPECT_EQ(fresh.entry()->presignExpiresAt, std::nullopt);
    }
}

// The editor coordinator's share members as the bridge calls them.
class FakeCoordinator : public QObject {
public:
    struct PixelSize {
        int width = 0;
        int height = 0;
    };
    struct ExportResult {
        bool didPassthrough = false;
    };

    QCoro::Task<PixelSize> outputPixelSize(EditorExportQuality quality) {
        co_return quality == EditorExportQuality::p720 ? PixelSize{1280, 720} : PixelSize{1920, 1080};
    }
    QCoro::Task<ExportResult> exportMP4(std::filesystem::path url, EditorExportQuality quality, bool burnsCaptions,
                                        std::function<void(double)> progress) {
        exports.push_back({url, quality, burnsCaptions});
        progress(1);
        co_return ExportResult{true};
    }
    QCoro::Task<bool> writeSharePoster(std::filesystem::path url, double maxWidth) {
        posterWidth = maxWidth;
        if (posterWorks) Platform::writeAtomically(url, "jpeg");
        co_return posterWorks;
    }
    QCoro::Task<std::optional<std::string>> writeShareCaptions(std::filesystem::path url) {
        Platform::writeAtomically(url, "WEBVTT\n");
        co_return language;
    }
    double outputDuration() const { return 12.3456; }
    std::string editFingerprint() const { return "e1"; }
    // The parts the share reaches are all this one object.
    FakeCoordinator& exporter() { return *this; }
    FakeCoordinator& captions() { return *this; }
    const FakeCoordinator& timeline() const { return *this; }

    struct Export {
        std::filesystem::path url;
        EditorExportQuality quality;
        bool burnsCaptions;
    };
    std::vector<Export> exports;
    double posterWidth = 0;
    bool posterWorks = true;
    std::optional<std::string> language = "en-US";
};

TEST(EditorShareSetupController, ClosuresFollowTheEditorAndTheSizeIsMeasuredAtEachRender) {
    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    env.set("XDG_DATA_HOME", (temp / "data").string());
    auto coordinator = std::make_unique<FakeCoordinator>();
    EditorExportQuality quality = EditorExportQuality::source;
    std::unique_ptr<PallimorShare::ShareController> controller(TestSupport::blockOn(EditorShareSetup::makeController(
        Platform::newUuidString(), coordinator.get(), [] { return std::string("Demo"); },
        [&quality] { return quality; })));

    EXPECT_EQ(controller->state(), PallimorShare::ShareState::ready());
    EXPECT_EQ(controller->durationMs(), 12346);
    EXPECT_EQ(controller->declaredHeight(), 1080);
    quality = EditorExportQuality::p720;
    EXPECT_EQ(controller->declaredHeight(), 1080) << "nothing rendered at 720p yet";

    auto saved = temp / "saved.mp4";
    TestSupport::blockOn(controller->saveToFile(saved));
    ASSERT_EQ(coordinator->exports.size(), 1u);
    EXPECT_EQ(coordinator->exports[0].url, saved);
    EXPECT_EQ(coordinator->exports[0].quality, EditorExportQuality::p720);
    EXPECT_FALSE(coordinator->exports[0].burnsCaptions);
    EXPECT_EQ(controller->declaredHeight(), 720) << "the size of the video just rendered, not of an earlier choice";

    coordinator.reset();
    TestSupport::blockOn(controller->saveToFile(temp / "again.mp4"));
    EXPECT_EQ(controller->state(), PallimorShare::ShareState::fileSaveFailed("the editor was closed"));
}

TEST(EditorShareSetupController, PosterAndCaptionsFiles) {
    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    env.set("TMPDIR", temp.path().string());
    FakeCoordinator coordinator;
    QPointer<FakeCoordinator> weak(&coordinator);
    auto poster = TestSupport::blockOn(EditorShareSetup::detail::poster(weak));
    ASSERT_TRUE(poster);
    EXPECT_TRUE(poster->filename().string().starts_with("pallimor-poster-"));
    EXPECT_EQ(poster->extension(), ".jpg");
    EXPECT_EQ(poster->parent_path().parent_path(), temp.path());
    EXPECT_EQ(std::filesystem::status(poster->parent_path()).permissions(), std::filesystem::perms::owner_all)
        << "other users of the machine cannot reach a user's media";
    EXPECT_EQ(coordinator.posterWidth, 1280);
    coordinator.posterWorks = false;
    EXPECT_EQ(TestSupport::blockOn(EditorShareSetup::detail::poster(weak)), std::nullopt);

    auto captions = TestSupport::blockOn(EditorShareSetup::detail::captions(weak));
    ASSERT_TRUE(captions);
    EXPECT_EQ(captions->language, "en-US");
    EXPECT_TRUE(captions->fileURL.filename().string().starts_with("pallimor-captions-"));
    EXPECT_TRUE(std::filesystem::exists(captions->fileURL));
    coordinator.language.reset();
    EXPECT_EQ(TestSupport::blockOn(EditorShareSetup::detail::captions(weak)), std::nullopt);
}

} // namespace
