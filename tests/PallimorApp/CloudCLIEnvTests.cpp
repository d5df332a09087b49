#include "PallimorCloud/Account/TokenStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/files/FileWriting.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/CommandLineProbe.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include <nlohmann/json.hpp>

#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

using nlohmann::json;
using PallimorCloud::TokenStore;
using Reply = TestSupport::LoopbackHttpService::Reply;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The cloud commands of the built executable against the loopback service, on the test keyring and display,
// as a user runs them. Each test has its own scope, so its token and pending uploads are its own.
class CloudCLIEnv : public testing::Test {
protected:
    void SetUp() override {
        scope = "cli-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 20);
        for (auto& c : scope) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        env.set("PALLIMOR_PROFILE", scope);
        env.set("PALLIMOR_BASE_URL", service.baseURL());
        TokenStore::clear();
        TestSupport::makeTestMovie(temp / "take.mp4", {1.0});

        service.answer("GET", "/api/me", Reply::json(200, R"({"id":"u1","email":"ada@example.com"})"));
        auto base = service.baseURL();
        json reservation = {{"video_id", "v1"},
                            {"slug", "abc"},
                            {"share_url", "https://share.example/abc"},
                            {"put_video_url", base + "/store/video?sig=v"},
                            {"put_thumb_url", base + "/store/thumb?sig=t"}};
        service.answer("POST", "/api/uploads", Reply::json(200, reservation.dump()));
        service.answer("PUT", "/store/video", Reply::json(200, ""));
        service.answer("PUT", "/store/thumb", Reply::json(200, ""));
        service.answer("POST", "/api/videos/v1/complete",
                       Reply::json(200, R"({"video_id":"v1","slug":"abc","status":"ready"})"));
    }
    void TearDown() override { TokenStore::clear(); }

    QProcessEnvironment environment() const {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        browser.addTo(environment);
        return environment;
    }

    void start(QProcess& process, const QStringList& arguments) const {
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(QString::fromStdString(temp.path().string()));
        process.start(TestSupport::pallimorExecutable(), arguments);
    }

    static Outcome finish(QProcess& process) {
        Outcome run;
        if (!process.waitForFinished(90'000) || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    Outcome pallimor(const QStringList& arguments) const {
        QProcess process;
        start(process, arguments);
        return finish(process);
    }

    std::vector<std::string> pendingFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item :
             std::filesystem::directory_iterator(PallimorCloud::PallimorConfig::pendingUploadsDirectory(), error))
            names.push_back(item.path().filename().string());
        return names;
    }

    std::string scope;
    TestSupport::TempDir temp;
    TestSupport::FakeBrowser browser{temp.path()};
    CloudTests::ScopedEnvironment env;
    TestSupport::LoopbackHttpService service;
};

// The desktop runs its entry's launcher with the browser's callback: the waiting sign-in gets it, and no command line
// of the program ever holds the token. A callback that could not reach it whole is refused on the way, and the
// sign-in still waits for the right one.
TEST_F(CloudCLIEnv, ACallbackThroughTheLauncherReachesTheWaitingLogin) {
    QProcess login;
    start(login, {"login"});
    auto state = QUrlQuery(browser.openedPage()).queryItemValue("state").toStdString();
    ASSERT_FALSE(state.empty());
    const std::filesystem::path launcher = TestSupport::pallimorOpenExecutable().toStdString();
    auto through = [&](const std::string& token) {
        return TestSupport::CommandLineProbe::run(launcher, {"pallimor://auth?token=" + token + "&state=" + state},
                                                  "tok-", environment(), temp.path());
    };
    struct Refused {
        const char* name;
        std::string token;
        std::string says;
    };
    const Refused refused[] = {
        {"not UTF-8", "tok-\xFF\xFE", "not a line of UTF-8 text"},
        {"over the channel's limit", "tok-" + std::string(20'000, 'a'), "too long"},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        auto run = through(row.token);
        EXPECT_EQ(run.status, 65);
        EXPECT_NE(run.standardError.find(row.says), std::string::npos) << run.standardError;
        EXPECT_EQ(run.standardError.find("tok-"), std::string::npos);
    }
    auto handed = through("tok-launched");
    EXPECT_EQ(handed.status, 0) << handed.standardError;
    EXPECT_EQ(handed.sightingsOutside(launcher), 0) << handed.summary();
    auto signedIn = finish(login);
    EXPECT_EQ(signedIn.status, 0) << signedIn.err;
    EXPECT_EQ(signedIn.out, "Signed in as ada@example.com.\n");
    EXPECT_EQ(TokenStore::load(), "tok-launched");
}

TEST_F(CloudCLIEnv, signInUploadAndSignOut) {
    QProcess login;
    start(login, {"login"});
    auto page = browser.openedPage();
    ASSERT_EQ(page.path().toStdString(), "/auth/google");
    auto state = QUrlQuery(page).queryItemValue("state").toStdString();
    // The browser ends at the callback address, which the desktop gives to a second instance.
    auto callback = pallimor({QString::fromStdString("pallimor://auth?token=tok-1&state=" + state)});
    EXPECT_EQ(callback.status, 0) << callback.err;
    auto signedIn = finish(login);
    EXPECT_EQ(signedIn.status, 0) << signedIn.err;
    EXPECT_EQ(signedIn.out, "Signed in as ada@example.com.\n");
    EXPECT_EQ(TokenStore::load(), "tok-1");

    auto whoami = pallimor({"whoami"});
    EXPECT_EQ(whoami.status, 0) << whoami.err;
    EXPECT_EQ(whoami.out, "ada@example.com [profile: " + scope + "]\n");

    auto upload = pallimor({"upload", "take.mp4", "--title", "Quarterly demo"});
    EXPECT_EQ(upload.status, 0) << upload.err;
    EXPECT_EQ(upload.err, "");
    auto linkLine = upload.out.find("\U0001F517 Link copied to clipboard (before upload finishes): "
                                    "https://share.example/abc\n");
    auto videoLine = upload.out.find("uploading video (");
    ASSERT_NE(linkLine, std::string::npos) << upload.out;
    EXPECT_LT(linkLine, videoLine) << "the link is out before the video";
    EXPECT_NE(upload.out.find("finalizing\u2026\n"), std::string::npos) << upload.out;
    EXPECT_TRUE(upload.out.ends_with("done \u2014 https://share.example/abc\n"
                                     "\u2705 Upload complete: https://share.example/abc\n"))
        << upload.out;
    auto reservations = service.requests("POST", "/api/uploads");
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(json::parse(reservations[0].body).value("title", ""), "Quarterly demo");
    EXPECT_EQ(reservations[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(service.requests("PUT", "/store/video")[0].body.size(), std::filesystem::file_size(temp / "take.mp4"));
    EXPECT_EQ(service.requests("PUT", "/store/thumb").size(), 1u);

    auto status = pallimor({"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "Signed in as ada@example.com.\nNo pending uploads.\n");

    auto logout = pallimor({"logout"});
    EXPECT_EQ(logout.status, 0) << logout.err;
    EXPECT_EQ(logout.out, "Signed out.\n");
    EXPECT_EQ(TokenStore::load(), std::nullopt);
    auto after = pallimor({"whoami"});
    EXPECT_EQ(after.status, 65);
    EXPECT_EQ(after.err, "pallimor: not signed in [profile: " + scope + "] \u2014 run `pallimor login`\n");
    auto other = pallimor({"whoami", "--profile", "Side Project"});
    EXPECT_EQ(other.status, 65);
    EXPECT_EQ(other.err, "pallimor: not signed in [profile: sideproject] \u2014 run `pallimor login`\n");
}

TEST_F(CloudCLIEnv, anUploadTheStorageRefusesIsQueuedAndResumedLater) {
    TokenStore::save("tok-2");
    service.script(
        "PUT", "/store/video",
        {Reply::json(503, "busy"), Reply::json(503, "busy"), Reply::json(503, "busy"), Reply::json(200, "")});
    auto upload = pallimor({"upload", "take.mp4", "--no-thumb"});
    EXPECT_EQ(upload.status, 75) << upload.err;
    auto path = (temp / "take.mp4").string();
    EXPECT_TRUE(upload.err.ends_with("pallimor: upload failed: PUT failed (503): busy\n"
                                     "pallimor: recording is SAFE on disk and the upload is queued.\n"
                                     "pallimor:   file: " +
                                     path +
                                     "\n"
                                     "pallimor:   resume with: pallimor status --resume\n"))
        << upload.err;
    EXPECT_NE(upload.out.find("https://share.example/abc"), std::string::npos) << "the link was given at once";
    EXPECT_EQ(pendingFiles().size(), 1u);

    auto status = pallimor({"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("\n1 upload(s) pending:\n"), std::string::npos) << status.out;
    EXPECT_NE(status.out.find("  take.mp4 \u2014 ready to upload\n      step: video  attempts: 0\n"
                              "      link: https://share.example/abc\n      file: " +
                              path + "\n"),
              std::string::npos)
        << status.out;

    auto resume = pallimor({"resume"});
    EXPECT_EQ(resume.status, 0) << resume.err;
    EXPECT_TRUE(resume.out.starts_with("Resuming 1 pending upload(s)\u2026\n")) << resume.out;
    EXPECT_NE(resume.out.find(" complete\n"), std::string::npos) << resume.out;
    EXPECT_EQ(service.requests("POST", "/api/uploads").size(), 1u) << "the same reservation carried on";
    EXPECT_TRUE(pendingFiles().empty());
    EXPECT_EQ(pallimor({"status"}).out, "Signed in as ada@example.com.\nNo pending uploads.\n");
}

TEST_F(CloudCLIEnv, uploadsThatStopBeforeTheirReservation) {
    TokenStore::save("tok-3");
    Platform::writeAtomically(temp / "notes.mp4", "not a movie");
    auto notVideo = pallimor({"upload", "notes.mp4"});
    EXPECT_EQ(notVideo.status, 64);
    EXPECT_TRUE(notVideo.err.starts_with("pallimor: could not read video: ")) << notVideo.err;
    EXPECT_TRUE(pendingFiles().empty());

    // The pending-uploads folder cannot be made: the record is not written, so nothing is queued either.
    auto folder = PallimorCloud::PallimorConfig::pendingUploadsDirectory();
    std::filesystem::create_directories(folder.parent_path());
    Platform::writeAtomically(folder, "in the way");
    auto unsaved = pallimor({"upload", "take.mp4", "--no-thumb"});
    EXPECT_EQ(unsaved.status, 75);
    EXPECT_TRUE(unsaved.err.starts_with("pallimor: could not persist upload record: ")) << unsaved.err;
    EXPECT_EQ(unsaved.out, "");
    EXPECT_TRUE(service.requests("POST", "/api/uploads").empty());
    std::filesystem::remove(folder);
}

} // namespace
