#include "PallimorCloud/Uploads/UploadReconciler.h"

#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Uploads/Uploader.h"
#include "Platform/files/FileWriting.h"
#include "tests/support/BlockOn.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/ProcessSignal.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include <csignal>

using PallimorCloud::PallimorAPI;
using PallimorCloud::PendingUpload;
using PallimorCloud::PendingUploadStore;
using PallimorCloud::ProjectShares;
using PallimorCloud::UploadReconciler;
using Platform::json;
using TestSupport::blockOn;
using Reply = TestSupport::LoopbackHttpService::Reply;
using namespace std::chrono_literals;

namespace {

struct Share {
    std::optional<std::string> slug;
    std::optional<ProjectShares::Status> status;
    std::optional<std::string> error;
    bool operator==(const Share&) const = default;
};

// Projects held in memory; "broken" ones cannot be written.
class FakeProjects : public ProjectShares {
public:
    mutable std::map<std::string, Share> shares;
    std::string broken;

    std::vector<std::pair<std::string, std::optional<std::string>>> shareSlugs() const override {
        std::vector<std::pair<std::string, std::optional<std::string>>> slugs;
        for (const auto& [id, share] : shares) slugs.emplace_back(id, share.slug);
        return slugs;
    }
    bool markShare(const std::string& id, Status status, std::optional<std::string> error) const override {
        if (id == broken) throw std::runtime_error("disk full");
        auto it = shares.find(id);
        if (it == shares.end()) return false;
        it->second.status = status;
        it->second.error = std::move(error);
        return true;
    }
};

class UploadReconcilerTest : public testing::Test {
protected:
    void SetUp() override {
        Platform::writeAtomically(temp / "video.mp4", std::string(1000, 'v'));
        projects->shares = {{"P1", {"s1", std::nullopt, "old"}}, {"P2", {"s2", std::nullopt, std::nullopt}}};
    }

    PendingUpload reserved(const std::string& slug, Platform::Date created) {
        auto upload = PendingUpload::make((temp / "video.mp4").string(), std::nullopt, std::nullopt, 1000, 1, 1, 1);
        upload.createdAt = std::chrono::floor<std::chrono::seconds>(created);
        upload.videoId = "v-" + slug;
        upload.slug = slug;
        upload.shareURL = "https://share/" + slug;
        upload.putVideoURL = service.baseURL() + "/store/" + slug;
        upload.presignExpiresAt = std::chrono::floor<std::chrono::seconds>(now + 1h);
        store.save(upload);
        service.answer("PUT", "/store/" + slug, Reply::json(200, ""));
        return upload;
    }
    void completes(const std::string& slug, const char* status) {
        service.answer("POST", "/api/videos/v-" + slug + "/complete",
                       Reply::json(200, json{{"video_id", "v-" + slug}, {"slug", slug}, {"status", status}}.dump()));
    }

    UploadReconciler::Summary reconcile() {
        UploadReconciler reconciler(projects, store,
                                    std::make_shared<PallimorAPI>("t", QUrl(QString::fromStdString(service.baseURL()))),
                                    std::make_shared<PallimorCloud::URLSessionUploadTransport>(),
                                    [this](const std::string& line) { logs.push_back(line); });
        return blockOn(reconciler.reconcile(now));
    }

    TestSupport::TempDir temp;
    TestSupport::LoopbackHttpService service;
    PendingUploadStore store{temp / "pending"};
    std::shared_ptr<FakeProjects> projects = std::make_shared<FakeProjects>();
    Platform::Date now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::vector<std::string> logs;
};

TEST_F(UploadReconcilerTest, emptyFolderTouchesNothing) {
    auto before = projects->shares;
    EXPECT_EQ(reconcile(), (UploadReconciler::Summary{0, 0, 0}));
    EXPECT_EQ(projects->shares, before);
}

TEST_F(UploadReconcilerTest, eachOutcomeReachesTheRecordAndTheProject) {
    auto done = reserved("s1", now - 40s);
    completes("s1", "ready");
    auto failing = reserved("s2", now - 30s);
    service.answer("PUT", "/store/s2", Reply::json(403, "expired"));
    auto processing = reserved("s3", now - 20s);
    completes("s3", "processing");
    auto orphan = reserved("s4", now - 10s);
    completes("s4", "ready");
    auto unrendered = PendingUpload::make("", std::nullopt, std::nullopt, 1, 1, 1, 1);
    store.save(unrendered);

    EXPECT_EQ(reconcile(), (UploadReconciler::Summary{2, 1, 0}));
    EXPECT_EQ(store.load(done.id), std::nullopt);
    EXPECT_EQ(projects->shares["P1"], (Share{"s1", ProjectShares::Status::ready, std::nullopt}));
    EXPECT_EQ(projects->shares["P2"], (Share{"s2", ProjectShares::Status::pending, UploadReconciler::retryText}));
    auto failed = store.load(failing.id);
    EXPECT_EQ(failed->attempts, 1);
    EXPECT_EQ(failed->lastError, "PUT failed (403): expired");
    EXPECT_EQ(failed->lastAttemptAt, now);
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        "upload " + failing.id.substr(0, 8) + " resume failed (attempt 1) \u2014 recording safe at " +
                            failing.videoPath),
              logs.end());
    EXPECT_TRUE(store.load(processing.id).has_value());
    EXPECT_EQ(store.load(orphan.id), std::nullopt);
    EXPECT_EQ(store.load(unrendered.id)->attempts, 0) << "a record without its render is not tried";
}

TEST_F(UploadReconcilerTest, expiredSignInMarksEveryRecordAndGoesOn) {
    auto first = reserved("s1", now - 20s);
    auto second = reserved("s2", now - 10s);
    service.answer("POST", "/api/videos/v-s1/complete", Reply::json(401, ""));
    service.answer("POST", "/api/videos/v-s2/complete", Reply::json(401, ""));
    projects->broken = "P2";
    EXPECT_EQ(reconcile(), (UploadReconciler::Summary{0, 0, 2}));
    for (const auto& id : {first.id, second.id}) {
        auto marked = store.load(id);
        EXPECT_EQ(marked->blockedOnAuth, true);
        EXPECT_EQ(marked->attempts, 0);
        EXPECT_EQ(marked->lastError, "authentication expired \u2014 sign in again");
    }
    EXPECT_EQ(projects->shares["P1"], (Share{"s1", ProjectShares::Status::pending, UploadReconciler::signInAgainText}));
    EXPECT_NE(std::find(logs.begin(), logs.end(), "[Pallimor] reconcile: share-record update failed for P2: disk full"),
              logs.end());
}

// Run as a separate process by the test below: uploads the record named by the environment until it is killed.
TEST(UploadKillChild, uploadsUntilKilled) {
    const char* spec = std::getenv("PALLIMOR_TEST_UPLOAD_CHILD");
    if (spec == nullptr) GTEST_SKIP() << "only run as the child of killedUploadIsFinishedAtTheNextLaunch";
    std::string text(spec);
    auto bar = text.find('|');
    PendingUploadStore store(text.substr(0, bar));
    auto base = text.substr(bar + 1);
    auto upload = store.all().at(0);
    PallimorCloud::Uploader uploader(std::make_shared<PallimorAPI>("t", QUrl(QString::fromStdString(base))), store,
                                     std::make_shared<PallimorCloud::URLSessionUploadTransport>(), {},
                                     [](const std::string&) {});
    blockOn(uploader.runRemaining(&upload, false));
    FAIL() << "the upload finished before it was killed";
}

TEST_F(UploadReconcilerTest, killedUploadIsFinishedAtTheNextLaunch) {
    Platform::writeAtomically(temp / "video.mp4", std::string(8 << 20, 'k'));
    auto upload = PendingUpload::make((temp / "video.mp4").string(), std::nullopt, std::nullopt, 8 << 20, 1, 1, 1);
    store.save(upload);
    json reservation{{"video_id", "v-s1"},
                     {"slug", "s1"},
                     {"share_url", "https://share/s1"},
                     {"put_video_url", service.baseURL() + "/store/s1"},
                     {"put_thumb_url", service.baseURL() + "/store/t"}};
    service.answer("POST", "/api/uploads", Reply::json(200, reservation.dump()));
    service.script("PUT", "/store/s1", {Reply::silence(), Reply::json(200, "")});
    completes("s1", "ready");

    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PALLIMOR_TEST_UPLOAD_CHILD",
                       QString::fromStdString(store.directory().string() + "|" + service.baseURL()));
    child.setProcessEnvironment(environment);
    child.start("/proc/self/exe", {"--gtest_filter=UploadKillChild.uploadsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (service.requests("PUT", "/store/s1").empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(service.requests("PUT", "/store/s1").size(), 1u) << child.readAll().toStdString();
    TestSupport::signalProcess(child, SIGKILL);
    child.waitForFinished();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    auto saved = store.load(upload.id);
    ASSERT_TRUE(saved) << "the reservation was saved before the first byte";
    EXPECT_EQ(saved->videoId, "v-s1");
    EXPECT_FALSE(saved->videoUploaded);

    EXPECT_EQ(reconcile(), (UploadReconciler::Summary{1, 0, 0}));
    EXPECT_EQ(projects->shares["P1"].status, ProjectShares::Status::ready);
    auto puts = service.requests("PUT", "/store/s1");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[1].body.size(), size_t(8 << 20)) << "the next launch sends the whole object once";
    EXPECT_EQ(service.requests("POST", "/api/uploads").size(), 1u) << "the reservation is reused";
    EXPECT_EQ(store.load(upload.id), std::nullopt);
}

} // namespace
