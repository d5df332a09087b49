#include "PallimorCloud/Service/PallimorConfig.h"
#include "PallimorCloud/Uploads/PendingUploadStore.h"
#include "Platform/files/FileWriting.h"
#include "app/Modes/CloudCLI.h"
#include "app/Modes/CloudQueueCommands.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/BlockOn.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using App::CloudCLI;
using PallimorCloud::PallimorConfig;
using PallimorCloud::PendingUpload;
using PallimorCloud::PendingUploadStore;
using Reply = TestSupport::LoopbackHttpService::Reply;
using namespace std::chrono_literals;

namespace {

// `pallimor resume` (the pass that `status --resume` runs too) against a service and a storage that misbehave
// the way broken or hostile ones do. The limits are the product's own, shortened so that a case ends in
// seconds: each pass must end, with its own status and message, and leave the failure in the record for
// the back-off, however the other side behaves.
class CloudResumeHostile : public testing::Test {
protected:
    void SetUp() override {
        env.set("XDG_DATA_HOME", (temp / "data").string());
        env.set("PALLIMOR_PROFILE", "hostile");
        env.set("PALLIMOR_BASE_URL", service.baseURL());
        video = temp / "take.mp4";
    }

    static PendingUploadStore store() { return PendingUploadStore(PallimorConfig::pendingUploadsDirectory()); }

    // A recording whose link is reserved and whose addresses are good: the pass goes straight to the PUT.
    std::string freshRecord() {
        Platform::writeAtomically(video, std::string(200'000, 'v'));
        auto base = service.baseURL();
        auto upload = PendingUpload::make(video.string(), std::nullopt, std::nullopt, 200'000, 1000, 2, 2);
        upload.videoModifiedAt = PendingUpload::modificationTime(video.string());
        upload.videoId = "v1";
        upload.slug = "abc";
        upload.shareURL = "https://share.example/abc";
        upload.putVideoURL = base + "/store/video?sig=v";
        upload.putThumbURL = base + "/store/thumb?sig=t";
        upload.presignExpiresAt = std::chrono::system_clock::now() + 2h;
        store().save(upload);
        service.answer("PUT", "/store/video", Reply::json(200, ""));
        service.answer("POST", "/api/videos/v1/complete",
                       Reply::json(200, R"({"video_id":"v1","slug":"abc","status":"ready"})"));
        return upload.id;
    }

    struct Finished {
        int status = -1;
        std::string output; // standard output, then standard error
        std::chrono::steady_clock::duration took{};
    };

    static Finished resume() {
        App::CloudQueueCommands::NetworkLimits limits;
        limits.api.timeout = 1s;
        limits.api.maximumAnswerBytes = 100'000;
        limits.storage.idleTimeout = 1s;
        limits.storage.minimumBytesPerSecond = 1'000;
        limits.storage.slowWindow = 500ms;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        auto started = std::chrono::steady_clock::now();
        Finished finished;
        finished.status = TestSupport::blockOn(App::CloudQueueCommands::resumeAll("tok", true, limits));
        finished.took = std::chrono::steady_clock::now() - started;
        finished.output = testing::internal::GetCapturedStdout();
        finished.output += testing::internal::GetCapturedStderr();
        return finished;
    }

    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
    TestSupport::LoopbackHttpService service;
    std::filesystem::path video;
};

TEST_F(CloudResumeHostile, everyPassEndsAndLeavesItsFailureInTheRecord) {
    const std::string stillPending =
        "pallimor: 1 upload(s) still pending (will retry with backoff). Recordings are safe on disk.";
    struct Case {
        const char* name;
        std::function<void(const std::string& id)> arrange;
        int status;
        std::string lastError; // what the record's last error begins with
        int64_t attempts;
        std::string printed; // a line of the pass's output
    };
    const Case cases[] = {
        {"endless answer", [&](auto&) { service.answer("POST", "/api/videos/v1/complete", Reply::endless()); },
         CloudCLI::queued, "network error: the server's answer was larger than the 100 KB allowed", 1, stillPending},
        {"trickled answer", [&](auto&) { service.answer("POST", "/api/videos/v1/complete", Reply::trickling(100ms)); },
         CloudCLI::queued, "network error: the server did not finish answering within 1 s", 1, stillPending},
        {"trickling storage", [&](auto&) { service.answer("PUT", "/store/video", Reply::trickling(100ms)); },
         CloudCLI::queued, "PUT failed (-1): the transfer stayed below 1 KB per second for 500 ms", 1,
         "  video attempt 3 failed: PUT failed (-1): the transfer stayed below 1 KB per second for 500 ms "},
        {"503 from the service",
         [&](auto&) {
             service.answer("POST", "/api/videos/v1/complete", Reply::json(503, R"({"error":"maintenance"})"));
         },
         CloudCLI::queued, "server error 503: maintenance", 1, stillPending},
        {"401 at complete",
         [&](auto&) { service.answer("POST", "/api/videos/v1/complete", Reply::json(401, R"({"error":"x"})")); },
         CloudCLI::signInNeeded, "authentication expired \u2014 run `pallimor login`", 0,
         "pallimor: uploads are waiting for sign-in \u2014 run `pallimor login`, then `pallimor resume`. "
         "Recordings are safe on disk."},
        {"deleted recording", [&](auto&) { std::filesystem::remove(video); }, CloudCLI::queued,
         "could not read " + video.string() + ": No such file or directory", 1, stillPending},
        {"changed recording", [&](auto&) { std::ofstream(video, std::ios::app) << "more"; }, CloudCLI::queued,
         "the recording was changed or replaced after its upload began", 1, stillPending},
        {"storage host down",
         [&](const std::string& id) {
             int closedPort = 0;
             {
                 TestSupport::LoopbackHttpService gone;
                 closedPort = gone.port();
             }
             auto upload = *store().load(id);
             upload.putVideoURL = "http://127.0.0.1:" + std::to_string(closedPort) + "/store/video?sig=v";
             store().save(upload);
         },
         CloudCLI::queued, "PUT failed (-1): ", 1, stillPending},
        {"storage refusal with terminal escapes",
         [&](auto&) {
             service.answer("PUT", "/store/video",
                            Reply::json(403, "\x1b]0;owned\x07\x1b[2J\xe2\x80\xae"
                                             "fake"));
         },
         CloudCLI::queued, "PUT failed (403): \x1b]0;owned", 1,
         "  video attempt 1 failed: PUT failed (403): \\x1b]0;owned\\x07\\x1b[2J\\u202efake "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto id = freshRecord();
        c.arrange(id);
        auto finished = resume();
        EXPECT_EQ(finished.status, c.status) << finished.output;
        EXPECT_NE(finished.output.find(c.printed + "\n"), std::string::npos) << finished.output;
        EXPECT_EQ(finished.output.find('\x1b'), std::string::npos) << "server text reaches the terminal escaped";
        // The limits above, the retries' waits (1 s and 2 s) and a busy machine's slack: never the minute or
        // more that the product's own limits allow.
        EXPECT_LT(finished.took, 20s);
        auto record = store().load(id);
        ASSERT_TRUE(record) << "the record stays for the next pass";
        EXPECT_EQ(record->attempts, c.attempts);
        ASSERT_TRUE(record->lastError);
        EXPECT_TRUE(record->lastError->starts_with(c.lastError)) << *record->lastError;
        EXPECT_EQ(record->blockedOnAuth, c.status == CloudCLI::signInNeeded);
        EXPECT_TRUE(record->lastAttemptAt);
        if (c.status == CloudCLI::queued && c.attempts == 1) {
            EXPECT_NE(finished.output.find("upload " + id.substr(0, 8) + " failed (attempt 1); will retry in ~30s"),
                      std::string::npos)
                << finished.output;
        }
        store().remove(id);
    }
}

TEST_F(CloudResumeHostile, aChangedRecordingIsNeverSent) {
    auto id = freshRecord();
    Platform::writeAtomically(video, std::string(200'000, 'w')); // same size, replaced: another time
    auto upload = *store().load(id);
    upload.videoModifiedAt = *upload.videoModifiedAt - 10s;
    store().save(upload);
    EXPECT_EQ(resume().status, CloudCLI::queued);
    EXPECT_TRUE(service.requests("PUT", "/store/video").empty());
    EXPECT_TRUE(service.requests("POST", "/api/videos/v1/complete").empty()) << "no completion of the old size";

    // A record written before the time was kept resumes as it always did.
    upload = *store().load(id);
    upload.videoModifiedAt.reset();
    store().save(upload);
    EXPECT_EQ(resume().status, CloudCLI::success);
    EXPECT_EQ(service.requests("PUT", "/store/video").size(), 1u);
    EXPECT_FALSE(store().load(id));
}

} // namespace
