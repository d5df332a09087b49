#include "PallimorCloud/Uploads/Uploader.h"

#include "PallimorCloud/Service/PallimorAPI.h"
#include "Platform/files/FileWriting.h"
#include "tests/support/BlockOn.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <nlohmann/json.hpp>

using PallimorCloud::PallimorAPI;
using PallimorCloud::PendingUpload;
using PallimorCloud::PendingUploadStore;
using PallimorCloud::Uploader;
using Platform::json;
using TestSupport::blockOn;
using Reply = TestSupport::LoopbackHttpService::Reply;

namespace {

class UploaderTest : public testing::Test {
protected:
    void SetUp() override {
        Platform::writeAtomically(temp / "video.mp4", std::string(300'000, 'v'));
        Platform::writeAtomically(temp / "thumb.jpg", "jpeg bytes");
        Platform::writeAtomically(temp / "captions.vtt", "WEBVTT\n");
        service.answer("POST", "/api/uploads", Reply::json(200, reservation().dump()));
        service.answer("PUT", "/store/video", Reply::json(200, ""));
        service.answer("PUT", "/store/thumb", Reply::json(200, ""));
        service.answer("PUT", "/store/captions", Reply::json(200, ""));
        service.answer("POST", "/api/videos/v1/complete", Reply::json(200, complete("ready")));
    }

    json reservation() const {
        auto base = service.baseURL();
        return {{"video_id", "v1"},
                {"slug", "abc"},
                {"share_url", "https://share/abc"},
                {"put_video_url", base + "/store/video?sig=secret-v"},
                {"put_thumb_url", base + "/store/thumb?sig=secret-t"},
                {"put_captions_url", base + "/store/captions?sig=secret-c"}};
    }
    static std::string complete(const char* status) {
        return json{{"video_id", "v1"}, {"slug", "abc"}, {"status", status}}.dump();
    }

    PendingUpload record() const {
        auto size = static_cast<int64_t>(std::filesystem::file_size(temp / "video.mp4"));
        auto upload = PendingUpload::make((temp / "video.mp4").string(), (temp / "thumb.jpg").string(), "Demo", size,
                                          5000, 640, 360);
        return upload;
    }

    Uploader uploader(Uploader::Checkpoint checkpoint = {}) {
        auto log = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            logs.push_back(line);
        };
        auto progress = [this](double fraction) {
            std::lock_guard lock(mutex);
            fractions.push_back(fraction);
        };
        return Uploader(std::make_shared<PallimorAPI>("tok", QUrl(QString::fromStdString(service.baseURL()))), store,
                        std::make_shared<PallimorCloud::URLSessionUploadTransport>(), std::move(checkpoint), log,
                        progress);
    }

    template <typename Error>
    std::optional<Error> runFailure(PendingUpload* upload) {
        try {
            blockOn(uploader().runRemaining(upload, false));
        } catch (const Error& error) {
            return error;
        }
        ADD_FAILURE() << "the run did not fail as expected";
        return std::nullopt;
    }

    std::vector<std::string> paths() const {
        std::vector<std::string> seen;
        for (const auto& request : service.requests()) seen.push_back(request.method + " " + request.path);
        return seen;
    }

    TestSupport::TempDir temp;
    TestSupport::LoopbackHttpService service;
    PendingUploadStore store{temp / "pending"};
    std::mutex mutex;
    std::vector<std::string> logs;
    std::vector<double> fractions;
};

TEST_F(UploaderTest, freshUploadReservesSendsEachFileAndCompletes) {
    auto upload = record();
    upload.captionsDeclared = true;
    upload.captionsPath = (temp / "captions.vtt").string();
    upload.captionsLanguage = "en-US";
    bool savedBeforeCompletion = false;
    auto run = uploader([&](const std::string& label) {
        EXPECT_EQ(label, "after-video-put");
        auto saved = store.load(upload.id);
        savedBeforeCompletion = saved && saved->videoUploaded && saved->thumbUploaded && *saved->captionsUploaded;
    });
    EXPECT_EQ(blockOn(run.runRemaining(&upload, false)), Uploader::Outcome::completed);
    EXPECT_TRUE(savedBeforeCompletion);
    EXPECT_TRUE(upload.completed);
    EXPECT_EQ(store.load(upload.id), std::nullopt) << "a completed record leaves the store";

    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /api/uploads", "PUT /store/video", "PUT /store/thumb",
                                                 "PUT /store/captions", "POST /api/videos/v1/complete"}));
    auto video = service.requests("PUT", "/store/video")[0];
    EXPECT_EQ(video.target, "/store/video?sig=secret-v");
    EXPECT_EQ(video.header("Content-Type"), "video/mp4");
    EXPECT_FALSE(video.hasHeader("Authorization")) << "the presigned address is the only credential";
    EXPECT_EQ(video.body, std::string(300'000, 'v'));
    EXPECT_EQ(service.requests("PUT", "/store/thumb")[0].header("Content-Type"), "image/jpeg");
    EXPECT_EQ(service.requests("PUT", "/store/captions")[0].header("Content-Type"), "text/vtt");
    EXPECT_EQ(json::parse(service.requests("POST", "/api/videos/v1/complete")[0].body),
              json::parse(R"({"size_bytes":300000,"captions":{"language":"en-US"}})"));

    EXPECT_EQ(logs.front(), "uploading video (300 KB)\u2026");
    EXPECT_EQ(logs.back(), "done \u2014 https://share/abc");
    for (const auto& line : logs) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(UploaderTest, reservingAgainKeepsTheRecordsLink) {
    auto upload = record();
    auto run = uploader();
    EXPECT_EQ(blockOn(run.reserve(&upload, false)), "https://share/abc");
    EXPECT_EQ(blockOn(run.reserve(&upload, false)), "https://share/abc");
    EXPECT_EQ(upload.shareURL, "https://share/abc");
    EXPECT_EQ(blockOn(run.runRemaining(&upload, false)), Uploader::Outcome::completed);
    EXPECT_EQ(logs.back(), "done \u2014 https://share/abc");
    EXPECT_EQ(service.requests("POST", "/api/uploads").size(), 1u);
}

TEST_F(UploaderTest, cutTransferIsRetriedWithProgressThatOnlyMovesForward) {
    Platform::writeAtomically(temp / "video.mp4", std::string(30 << 20, 'x'));
    service.script("PUT", "/store/video", {Reply::closingHalfway(), Reply::json(200, "")});
    auto upload = record();
    bool recordKeptUntilCompletion = false;
    auto run = uploader([&](const std::string&) { recordKeptUntilCompletion = store.load(upload.id).has_value(); });
    EXPECT_EQ(blockOn(run.runRemaining(&upload, false)), Uploader::Outcome::completed);
    EXPECT_TRUE(recordKeptUntilCompletion);

    auto puts = service.requests("PUT", "/store/video");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_TRUE(puts[0].bodyCut);
    EXPECT_EQ(puts[1].body.size(), size_t(30 << 20));
    // Each file reports its own fractions; the video's are the progress lines that name it.
    std::vector<int> video;
    for (const auto& line : logs) {
        if (line.rfind("  video ", 0) == 0 && line.back() == '%') video.push_back(std::stoi(line.substr(8)));
    }
    EXPECT_LE(video.size(), 11u);
    EXPECT_TRUE(std::is_sorted(video.begin(), video.end()));
    EXPECT_EQ(video.back(), 100);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end() - 2)) << "the video's, before the thumbnail's";
    EXPECT_NE(std::find_if(logs.begin(), logs.end(),
                           [](const auto& l) { return l.rfind("  video attempt 1 failed: PUT failed (-1)", 0) == 0; }),
              logs.end());
}

TEST_F(UploaderTest, busyStorageIsTriedThreeTimesAndARefusalOnce) {
    service.answer("PUT", "/store/video", Reply::json(503, "slow down"));
    auto upload = record();
    auto busy = runFailure<Uploader::UploadError>(&upload);
    EXPECT_STREQ(busy->what(), "PUT failed (503): slow down");
    EXPECT_EQ(service.requests("PUT", "/store/video").size(), 3u);
    EXPECT_EQ(logs.back(), "  video attempt 3 failed: PUT failed (503): slow down ");
    auto saved = store.load(upload.id);
    ASSERT_TRUE(saved) << "the reservation stays on disk for a later run";
    EXPECT_EQ(saved->videoId, "v1");
    EXPECT_FALSE(saved->videoUploaded);

    service.answer("PUT", "/store/video", Reply::json(403, "expired"));
    auto refused = runFailure<Uploader::UploadError>(&upload);
    EXPECT_EQ(refused->status(), 403);
    EXPECT_EQ(service.requests("PUT", "/store/video").size(), 4u);
}

TEST_F(UploaderTest, reclaimedBytesAreSentAgainAtMostTwice) {
    json refresh = reservation();
    refresh["video_present"] = false;
    refresh["thumb_present"] = true;
    service.answer("POST", "/api/uploads/v1/presign", Reply::json(200, refresh.dump()));
    service.script(
        "POST", "/api/videos/v1/complete",
        {Reply::json(409, R"({"error":"gone","code":"object_missing"})"), Reply::json(200, complete("ready"))});
    auto upload = record();
    EXPECT_EQ(blockOn(uploader().runRemaining(&upload, false)), Uploader::Outcome::completed);
    EXPECT_EQ(service.requests("PUT", "/store/video").size(), 2u);
    EXPECT_EQ(service.requests("PUT", "/store/thumb").size(), 1u) << "the service said it holds the thumbnail";
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        "bytes were reclaimed before finalize \u2014 re-uploading before retrying complete"),
              logs.end());

    service.answer("POST", "/api/videos/v1/complete", Reply::json(409, R"({"code":"captions_missing"})"));
    auto again = record();
    auto error = runFailure<PallimorAPI::APIError>(&again);
    EXPECT_EQ(error->code(), "captions_missing");
    EXPECT_EQ(service.requests("POST", "/api/videos/v1/complete").size(), 2u + 3u) << "one run and two restarts";
}

TEST_F(UploaderTest, completionNotReadyIsProcessingAndALaterRunOnlyCompletes) {
    service.script("POST", "/api/videos/v1/complete",
                   {Reply::json(200, complete("processing")), Reply::json(200, complete("ready"))});
    auto upload = record();
    EXPECT_EQ(blockOn(uploader().runRemaining(&upload, false)), Uploader::Outcome::processing);
    auto saved = store.load(upload.id);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->completed);
    EXPECT_TRUE(saved->videoUploaded && saved->thumbUploaded);

    auto before = service.requests().size();
    EXPECT_EQ(blockOn(uploader().runRemaining(&*saved, false)), Uploader::Outcome::completed);
    EXPECT_EQ(paths().size(), before + 1);
    EXPECT_EQ(paths().back(), "POST /api/videos/v1/complete");
}

TEST_F(UploaderTest, captionsProblemsStopTheRunAfterTheOtherFiles) {
    auto upload = record();
    upload.captionsDeclared = true;
    upload.captionsPath = (temp / "gone.vtt").string();
    upload.captionsLanguage = "en-US";
    auto missing = runFailure<Uploader::UploadError>(&upload);
    EXPECT_STREQ(missing->what(), "The captions file for this share is missing. Try sharing again.");
    EXPECT_TRUE(store.load(upload.id)->thumbUploaded);

    json noCaptions = reservation();
    noCaptions.erase("put_captions_url");
    service.answer("POST", "/api/uploads", Reply::json(200, noCaptions.dump()));
    auto unsupported = record();
    unsupported.captionsDeclared = true;
    unsupported.captionsPath = (temp / "captions.vtt").string();
    unsupported.captionsLanguage = "en-US";
    EXPECT_EQ(runFailure<Uploader::UploadError>(&unsupported)->kind(),
              Uploader::UploadError::Kind::captionsUnsupported);
}

TEST_F(UploaderTest, finishedRecordIsRemovedWithoutCallingTheService) {
    auto upload = record();
    upload.videoId = "v1";
    upload.shareURL = "https://share/abc";
    upload.putVideoURL = service.baseURL() + "/store/video";
    upload.presignExpiresAt = std::chrono::system_clock::now() + std::chrono::hours(1);
    upload.videoUploaded = upload.thumbUploaded = upload.completed = true;
    store.save(upload);
    EXPECT_EQ(blockOn(uploader().runRemaining(&upload, false)), Uploader::Outcome::completed);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(store.load(upload.id), std::nullopt);
}

TEST_F(UploaderTest, addressesThatMayNotBeUsedAreRefused) {
    json plain = reservation();
    plain["put_video_url"] = "http://storage.example.com/video?sig=secret";
    service.answer("POST", "/api/uploads", Reply::json(200, plain.dump()));
    auto upload = record();
    EXPECT_EQ(runFailure<Uploader::UploadError>(&upload)->kind(), Uploader::UploadError::Kind::badReservation);
}

} // namespace
