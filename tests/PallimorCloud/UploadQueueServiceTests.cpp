#include "PallimorCloud/Uploads/UploadQueueService.h"

#include "PallimorCloud/Service/PallimorAPI.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/FolderLock.h"
#include "tests/support/BlockOn.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <nlohmann/json.hpp>

using PallimorCloud::PallimorAPI;
using PallimorCloud::PendingUpload;
using PallimorCloud::PendingUploadStore;
using PallimorCloud::UploadQueueService;
using Platform::json;
using TestSupport::blockOn;
using Reply = TestSupport::LoopbackHttpService::Reply;
using State = UploadQueueService::EntryState;
using namespace std::chrono_literals;

namespace {

class UploadQueueServiceTest : public testing::Test {
protected:
    void SetUp() override { Platform::writeAtomically(temp / "video.mp4", std::string(1000, 'v')); }

    // A record whose files are all sent under a reservation still good for an hour: a pass only completes it.
    PendingUpload sent(const std::string& videoId, Platform::Date created) {
        auto upload = PendingUpload::make((temp / "video.mp4").string(), std::nullopt, std::nullopt, 1000, 1, 1, 1);
        upload.createdAt = std::chrono::floor<std::chrono::seconds>(created);
        upload.videoId = videoId;
        upload.shareURL = "https://share/" + videoId;
        upload.putVideoURL = service.baseURL() + "/store/" + videoId;
        upload.presignExpiresAt = std::chrono::floor<std::chrono::seconds>(now + 1h);
        upload.videoUploaded = true;
        store.save(upload);
        return upload;
    }

    UploadQueueService queue() {
        return UploadQueueService(store, 30, 3600, [this](const std::string& line) { logs.push_back(line); });
    }
    std::shared_ptr<PallimorAPI> api() const {
        return std::make_shared<PallimorAPI>("tok", QUrl(QString::fromStdString(service.baseURL())));
    }
    static std::string ready(const std::string& id) {
        return json{{"video_id", id}, {"slug", id}, {"status", "ready"}}.dump();
    }

    TestSupport::TempDir temp;
    TestSupport::LoopbackHttpService service;
    PendingUploadStore store{temp / "pending"};
    Platform::Date now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::vector<std::string> logs;
};

TEST_F(UploadQueueServiceTest, backOffDoublesUpToTheCap) {
    const std::pair<int64_t, double> cases[] = {{-1, 0},   {0, 0},     {1, 30},    {2, 60},          {3, 120},
                                                {4, 240},  {5, 480},   {6, 960},   {7, 1920},        {8, 3600},
                                                {9, 3600}, {64, 3600}, {65, 3600}, {INT64_MAX, 3600}};
    for (auto [attempts, delay] : cases) EXPECT_EQ(queue().retryDelay(attempts), delay) << attempts;
}

TEST_F(UploadQueueServiceTest, sweepTellsEachUnfinishedRecordsState) {
    auto fresh = sent("a", now - 50s);
    auto recent = sent("b", now - 40s);
    recent.attempts = 1;
    recent.lastAttemptAt = now - 10s;
    store.save(recent);
    auto capped = sent("c", now - 30s);
    capped.attempts = 9;
    capped.lastAttemptAt = now - 100s;
    store.save(capped);
    auto blocked = sent("d", now - 20s);
    blocked.blockedOnAuth = true;
    store.save(blocked);
    auto done = sent("e", now - 10s);
    done.completed = true;
    store.save(done);
    auto unrendered = PendingUpload::make("", std::nullopt, "Share", 1, 1, 1, 1);
    unrendered.createdAt = now;
    store.save(unrendered);

    auto summaries = queue().sweep(now, true);
    ASSERT_EQ(summaries.size(), 5u);
    EXPECT_EQ(summaries[0].state, State::eligible());
    EXPECT_EQ(summaries[1].state, State::backingOff(20));
    EXPECT_EQ(summaries[2].state, State::backingOff(3500));
    EXPECT_EQ(summaries[3].state, State::blockedOnAuth());
    EXPECT_EQ(summaries[4].state, State::awaitingRender());
    for (const auto& summary : queue().sweep(now, false)) {
        if (summary.entry.id != unrendered.id) {
            EXPECT_EQ(summary.state, State::blockedOnAuth());
        }
    }

    service.answer("POST", "/api/videos/a/complete", Reply::json(200, ready("a")));
    service.answer("POST", "/api/videos/d/complete", Reply::json(200, ready("d")));
    auto result = blockOn(queue().resumePending(api(), now, false));
    EXPECT_EQ(result.completed, (std::vector<std::string>{fresh.id, blocked.id}));
    EXPECT_EQ(result.skippedBackoff, (std::vector<std::string>{recent.id, capped.id}));
    EXPECT_EQ(result.awaitingRender, (std::vector<std::string>{unrendered.id}));
    EXPECT_TRUE(service.requests("POST", "/api/videos/b/complete").empty());
}

TEST_F(UploadQueueServiceTest, expiredSignInEndsThePass) {
    auto first = sent("a", now - 30s);
    auto second = sent("b", now - 20s);
    auto third = sent("c", now - 10s);
    service.answer("POST", "/api/videos/a/complete", Reply::json(200, ready("a")));
    service.answer("POST", "/api/videos/b/complete", Reply::json(401, ""));
    auto result = blockOn(queue().resumePending(api(), now, false));
    EXPECT_EQ(result.completed, std::vector<std::string>{first.id});
    EXPECT_EQ(result.stillPending, std::vector<std::string>{second.id});
    EXPECT_TRUE(result.needAuth);
    EXPECT_TRUE(service.requests("POST", "/api/videos/c/complete").empty());

    auto marked = store.load(second.id);
    EXPECT_EQ(marked->blockedOnAuth, true);
    EXPECT_EQ(marked->attempts, 0);
    EXPECT_EQ(marked->lastAttemptAt, now);
    EXPECT_EQ(marked->lastError, "authentication expired \u2014 run `pallimor login`");
    EXPECT_EQ(logs.back(), "upload " + second.id.substr(0, 8) + " is waiting for sign-in \u2014 recording is safe at " +
                               second.videoPath);
    EXPECT_TRUE(store.load(third.id).has_value());
}

TEST_F(UploadQueueServiceTest, failureIsCountedOnceAndNamesTheNextDelay) {
    auto upload = sent("a", now - 30s);
    upload.videoUploaded = false;
    upload.attempts = 1;
    upload.lastAttemptAt = now - 5s;
    upload.blockedOnAuth = true;
    store.save(upload);
    service.answer("PUT", "/store/a", Reply::json(400, "bad request"));

    auto waiting = blockOn(queue().resumePending(api(), now, false));
    EXPECT_EQ(waiting.skippedBackoff, std::vector<std::string>{upload.id});
    auto forced = blockOn(queue().resumePending(api(), now, true));
    EXPECT_EQ(forced.stillPending, std::vector<std::string>{upload.id});
    EXPECT_EQ(service.requests("PUT", "/store/a").size(), 1u) << "a 400 is not tried again";

    auto failed = store.load(upload.id);
    EXPECT_EQ(failed->attempts, 2);
    EXPECT_EQ(failed->lastError, "PUT failed (400): bad request");
    EXPECT_EQ(failed->blockedOnAuth, false);
    EXPECT_EQ(logs.back(), "upload " + upload.id.substr(0, 8) +
                               " failed (attempt 2); will retry in ~60s \u2014 recording safe at " + upload.videoPath);
}

TEST_F(UploadQueueServiceTest, busyStorageIsRetriedWithinOnePass) {
    auto upload = sent("a", now - 30s);
    upload.videoUploaded = false;
    store.save(upload);
    service.script("PUT", "/store/a", {Reply::json(429, ""), Reply::json(503, ""), Reply::json(200, "")});
    service.answer("POST", "/api/videos/a/complete", Reply::json(200, ready("a")));
    auto result = blockOn(queue().resumePending(api(), now, false));
    EXPECT_EQ(result.completed, std::vector<std::string>{upload.id});
    EXPECT_EQ(service.requests("PUT", "/store/a").size(), 3u);
}

TEST_F(UploadQueueServiceTest, onlyOneProcessResumesAtATime) {
    EXPECT_EQ(blockOn(queue().resumePending(api(), now, false)), UploadQueueService::RunResult{});
    sent("a", now);
    auto held = Platform::FolderLock::tryLock(store.directory());
    ASSERT_TRUE(held);
    auto result = blockOn(queue().resumePending(api(), now, false));
    EXPECT_TRUE(result.anotherProcessResuming);
    EXPECT_TRUE(service.requests().empty());
}

} // namespace
