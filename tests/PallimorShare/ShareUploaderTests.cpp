#include "PallimorShare/ShareUploader.h"

#include "PallimorShare/ShareUploadBridge.h"
#include "PallimorShare/ShareUploadError.h"
#include "Platform/files/FileWriting.h"
#include "tests/PallimorShare/ShareService.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using PallimorShare::ShareUploader;
using ShareTests::Reply;
using TestSupport::blockOn;

namespace {

class ShareUploaderTest : public testing::Test {
protected:
    void SetUp() override {
        Platform::writeAtomically(video, std::string(5000, 'v'));
        Platform::writeAtomically(poster, "jpeg");
        Platform::writeAtomically(captions, "WEBVTT\n");
    }

    template <typename Error>
    bool fails(QCoro::Task<void> task) {
        try {
            blockOn(std::move(task));
        } catch (const Error&) {
            return true;
        }
        return false;
    }

    const PallimorShare::ShareMetadata metadata{"Demo", 4000, 1280, 720};
    TestSupport::TempDir temp;
    ShareTests::ShareService service{temp / "pending"};
    ShareUploader uploader{service.makeUploader()};
    std::filesystem::path video = temp / "render.mp4";
    std::filesystem::path poster = temp / "poster.jpg";
    std::filesystem::path captions = temp / "captions.vtt";
};

TEST_F(ShareUploaderTest, MintReplacesTheEntryOnlyWhenItSucceeds) {
    EXPECT_TRUE(fails<PallimorShare::ShareUploadError>(uploader.uploadRendered(video, {}, {}, {})));
    EXPECT_TRUE(fails<PallimorShare::ShareUploadError>(uploader.resumeUpload({})));
    EXPECT_TRUE(service.http.requests().empty()) << "nothing is sent without a reservation";

    EXPECT_EQ(blockOn(uploader.mint(metadata)), ShareTests::ShareService::link);
    auto first = *uploader.entry();
    EXPECT_EQ(first.sizeBytes, ShareUploader::placeholderSizeBytes);
    EXPECT_EQ(first.videoPath, "");
    EXPECT_EQ(first.slug, "abc");
    auto saved = service.pending.load(first.id);
    ASSERT_TRUE(saved) << "the reservation is saved before anything is rendered";
    EXPECT_EQ(saved->shareURL, first.shareURL);

    service.http.answer("POST", "/api/uploads", Reply::json(503, R"({"error":"down"})"));
    EXPECT_TRUE(fails<PallimorCloud::PallimorAPI::APIError>(
        [](ShareUploader* u, PallimorShare::ShareMetadata m) -> QCoro::Task<void> {
            auto minting = u->mint(m);
            co_await std::move(minting);
        }(&uploader, metadata)));
    EXPECT_EQ(uploader.entry(), first);
}

TEST_F(ShareUploaderTest, RenderedVideoReplacesTheBytesOfAFinishedUpload) {
    uploader.adoptCompleted("v1", "abc", ShareTests::ShareService::link, metadata);
    EXPECT_TRUE(uploader.hasReservation());
    uploader.setEntry([&] {
        auto entry = *uploader.entry();
        entry.thumbPath = "/earlier/poster.jpg";
        entry.thumbUploaded = true;
        return entry;
    }());
    blockOn(uploader.uploadRendered(video, std::nullopt, std::nullopt, {}));
    auto entry = *uploader.entry();
    EXPECT_TRUE(entry.completed);
    EXPECT_EQ(entry.videoId, "v1");
    EXPECT_EQ(entry.sizeBytes, 5000);
    EXPECT_EQ(entry.thumbPath, "/earlier/poster.jpg") << "no poster given: the earlier one stays";
    EXPECT_EQ(entry.captionsDeclared, true);
    EXPECT_EQ(entry.captionsPath, std::nullopt);
    EXPECT_EQ(service.count("POST", "/api/uploads/v1/presign"), 1u) << "fresh addresses first";
    EXPECT_EQ(service.http.requests("PUT", "/store/video").at(0).body.size(), 5000u)
        << "sent although the service said it held a video";
    EXPECT_EQ(nlohmann::json::parse(service.http.requests("POST", "/api/videos/v1/complete").at(0).body),
              nlohmann::json::parse(R"({"size_bytes":5000,"captions":null})"));
    EXPECT_EQ(service.count("POST", "/api/uploads"), 0u);
}

TEST_F(ShareUploaderTest, ResumeCarriesOnAfterTheStepsAlreadyDone) {
    blockOn(uploader.mint(metadata));
    service.http.script("PUT", "/store/captions", {Reply::json(400, "no"), Reply::json(200, "")});
    EXPECT_TRUE(fails<PallimorCloud::Uploader::UploadError>(
        uploader.uploadRendered(video, poster, PallimorShare::ShareCaptions{captions, "en-US"}, {})));
    auto entry = *uploader.entry();
    EXPECT_TRUE(entry.videoUploaded);
    EXPECT_TRUE(entry.thumbUploaded);
    EXPECT_EQ(entry.captionsLanguage, "en-US");
    blockOn(uploader.resumeUpload({}));
    EXPECT_TRUE(uploader.entry()->completed);
    EXPECT_EQ(service.count("PUT", "/store/video"), 1u);
    EXPECT_EQ(service.count("PUT", "/store/thumb"), 1u);
    EXPECT_EQ(service.count("PUT", "/store/captions"), 2u);
}

TEST(ShareUploadBridge, RecordOfARenderedFile) {
    TestSupport::TempDir temp;
    Platform::writeAtomically(temp / "render.mp4", std::string(1234, 'v'));
    auto record = PallimorShare::ShareUploadBridge::pendingUpload(temp / "render.mp4", {std::nullopt, 9, 2, 4});
    EXPECT_EQ(record.sizeBytes, 1234);
    EXPECT_EQ(record.title, std::nullopt);
    EXPECT_EQ(record.thumbPath, std::nullopt);
    EXPECT_EQ(PallimorShare::ShareUploadBridge::fileSize(temp / "gone.mp4"), 0);
    EXPECT_EQ(PallimorShare::ShareUploadBridge::fileSize(temp.path()), 0);
}

} // namespace
