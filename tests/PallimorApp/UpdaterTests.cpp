#include "app/Updates/Updater.h"

#include "Platform/FileWriting.h"
#include "Platform/update/UpdateSignature.h"
#include "tests/PallimorApp/RecorderBench.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

using App::Updater;
using App::UpdaterStatus;
using Phase = CaptureEngine::RecordingCoordinator::Phase;
using TestSupport::LoopbackHttpService;
using TestSupport::pumpUntil;

namespace {

TEST(UpdaterStatus, DownloadPercentLabel) {
    struct Case {
        double fraction;
        const char* label;
    };
    const Case cases[] = {{0, "0%"},   {0.25, "25%"}, {0.125, "13%"}, {0.994, "99%"}, {0.996, "100%"},
                          {1, "100%"}, {1.7, "100%"}, {-0.3, "0%"},   {NAN, "0%"},    {0.005, "1%"}};
    for (const auto& c : cases) {
        EXPECT_EQ(UpdaterStatus::downloading("2.0.0", c.fraction).downloadPercentLabel(), c.label) << c.fraction;
    }
    EXPECT_EQ(UpdaterStatus::upToDate("1.0.0", "just now").downloadPercentLabel(), std::nullopt);
    EXPECT_EQ(UpdaterStatus::available("2", "1", "n").downloadPercentLabel(), std::nullopt);
    EXPECT_EQ(UpdaterStatus::noUpdaterConfigured().downloadPercentLabel(), std::nullopt);
}

TEST(PallimorUpdaterDriver, ProgressAndNotes) {
    std::vector<UpdaterStatus> statuses;
    App::PallimorUpdaterDriver driver(
        {[&](UpdaterStatus s) { statuses.push_back(std::move(s)); }, [](bool) {}, [](auto) {}, [](auto) {}});
    auto label = [&] { return statuses.back().downloadPercentLabel().value_or("none"); };
    Platform::AppcastItem item{"2.0.0", "2.0", "", "https://x/p.deb", 1000, "sig"};
    driver.updateFound(item, Platform::UpdateStage::notDownloaded, [](auto) {});
    EXPECT_EQ(statuses.back(), UpdaterStatus::available("2.0", driver.currentVersion, "A new version is ready."));
    driver.downloadBegan();
    driver.downloadedData(100); // before the length is known
    EXPECT_EQ(label(), "0%");
    driver.expectedContentLength(1000);
    driver.downloadedData(250);
    EXPECT_EQ(label(), "25%");
    driver.downloadedData(1000);
    EXPECT_EQ(label(), "100%");
    item.description = "<p>Anything</p>";
    EXPECT_EQ(App::PallimorUpdaterDriver::notes(item), "What's new");
}

TEST(Updater, WithoutAFeedThereIsNoEngine) {
    TestSupport::TempDir temp;
    App::UpdaterConfiguration configuration;
    configuration.currentVersion = "1.0.0";
    configuration.stagingFolder = temp / "Updates";
    auto updater = Updater::live([] { return Phase::idle; }, configuration);
    EXPECT_EQ(updater->engine(), nullptr);
    EXPECT_EQ(updater->status(), UpdaterStatus::noUpdaterConfigured());
    int checkingChanges = 0;
    QObject::connect(updater.get(), &Updater::isCheckingChanged, updater.get(), [&] { ++checkingChanges; });
    updater->checkForUpdates();
    const auto* upToDate = updater->status().as<UpdaterStatus::UpToDate>();
    ASSERT_NE(upToDate, nullptr);
    EXPECT_EQ(upToDate->version, Updater::appVersion());
    EXPECT_EQ(upToDate->lastChecked.rfind("today at ", 0), 0u) << upToDate->lastChecked;
    EXPECT_FALSE(updater->isChecking());
    EXPECT_EQ(checkingChanges, 2);
    updater->installOnQuit();
    EXPECT_FALSE(std::filesystem::exists(temp / "Updates"));
}

TEST(Updater, AnUpdaterThatCannotStartReportsWhy) {
    TestSupport::TempDir temp;
    auto keys = Platform::UpdateSignature::makeKeyPair();
    struct Case {
        std::string feed;
        std::string key;
    };
    for (const auto& c : {Case{"https://pallimor.app/appcast.xml", "not a key"},
                          Case{"http://pallimor.app/appcast.xml", keys.publicKey}}) {
        App::UpdaterConfiguration configuration{c.feed, c.key, "1.0.0", temp / "Updates"};
        auto updater = Updater::live([] { return Phase::idle; }, configuration);
        EXPECT_EQ(updater->status(), UpdaterStatus::checkFailed("1.0.0")) << c.feed;
        ASSERT_TRUE(updater->failure().has_value());
        EXPECT_EQ(updater->failure()->rfind("The updater could not start: ", 0), 0u) << *updater->failure();
        updater->checkForUpdates();
        EXPECT_FALSE(updater->isChecking());
    }
}

// The updater against a loopback stand-in for the product's web site: its feed and its packages.
class UpdaterLoopback : public testing::Test {
protected:
    std::string bytes(size_t size, char seed = 1) const {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 31 + seed);
        return text;
    }
    std::string sign(const std::string& package, const std::string& version,
                     const Platform::UpdateSignature::KeyPair& with) const {
        auto file = temp / "to-sign";
        Platform::writeAtomically(file, package);
        return Platform::UpdateSignature::sign(file, version, with.secretKey);
    }
    std::string packagePath(const std::string& version) const { return "/downloads/pallimor_" + version + ".deb"; }
    // Announces one release in the feed; the package is served as given, whatever the feed says of it.
    void announce(const std::string& version, uint64_t length, const std::string& signature,
                  const std::string& description = "<p>Faster exports.</p>") {
        auto feed = R"(<?xml version="1.0"?><rss version="2.0" )"
                    R"(xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)"
                    "<item><sparkle:version>0.9.0</sparkle:version><enclosure url=\"" +
                    service.baseURL() + "/old.deb\" length=\"10\" sparkle:edSignature=\"c2ln\"/></item>" +
                    "<item><sparkle:version>" + version + "</sparkle:version><description><![CDATA[" + description +
                    "]]></description><enclosure url=\"" + service.baseURL() + packagePath(version) + "\" length=\"" +
                    std::to_string(length) + "\" sparkle:edSignature=\"" + signature +
                    "\" sparkle:os=\"linux\"/></item></channel></rss>";
        LoopbackHttpService::Reply reply;
        reply.body = feed;
        reply.contentType = "application/rss+xml";
        service.answer("GET", "/appcast.xml", reply);
    }
    void serve(const std::string& version, std::string package, int status = 200) {
        LoopbackHttpService::Reply reply;
        reply.status = status;
        reply.body = std::move(package);
        reply.contentType = "application/octet-stream";
        service.answer("GET", packagePath(version), reply);
    }
    std::unique_ptr<Updater> makeUpdater() {
        App::UpdaterConfiguration configuration{service.baseURL() + "/appcast.xml", keys.publicKey, "1.0.0", staging};
        auto updater = Updater::live([this] { return phase; }, configuration);
        QObject::connect(updater.get(), &Updater::statusChanged, updater.get(),
                         [this](const UpdaterStatus& status) { statuses.push_back(status); });
        return updater;
    }
    bool finishCheck(Updater& updater) {
        updater.checkForUpdates();
        return pumpUntil([&] { return !updater.isChecking(); });
    }
    size_t packageRequests(const std::string& version) const {
        return service.requests("GET", packagePath(version)).size();
    }
    std::vector<std::string> stagingFiles() const {
        std::vector<std::string> names;
        if (!std::filesystem::exists(staging)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(staging)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    TestSupport::TempDir temp;
    std::filesystem::path staging = temp / "cache/Pallimor/Updates";
    LoopbackHttpService service;
    Platform::UpdateSignature::KeyPair keys = Platform::UpdateSignature::makeKeyPair();
    Phase phase = Phase::idle;
    std::vector<UpdaterStatus> statuses;
};

TEST_F(UpdaterLoopback, UpToDateWhenTheFeedHasNothingNewer) {
    announce("1.0.0", 10, "c2ln");
    auto updater = makeUpdater();
    EXPECT_EQ(updater->status(), UpdaterStatus::upToDate("1.0.0", "just now"));
    ASSERT_TRUE(finishCheck(*updater));
    const auto* upToDate = updater->status().as<UpdaterStatus::UpToDate>();
    ASSERT_NE(upToDate, nullptr);
    EXPECT_EQ(upToDate->version, "1.0.0");
    EXPECT_EQ(upToDate->lastChecked.rfind("today at ", 0), 0u);
    EXPECT_EQ(updater->failure(), std::nullopt);
    EXPECT_EQ(service.requests("GET", "/appcast.xml").size(), 1u);
}

TEST_F(UpdaterLoopback, AvailableThenDownloadedVerifiedAndStaged) {
    auto package = bytes(400'000);
    announce("2.0.0", package.size(), sign(package, "2.0.0", keys));
    serve("2.0.0", package);
    auto updater = makeUpdater();
    ASSERT_TRUE(finishCheck(*updater));
    auto available = UpdaterStatus::available("2.0.0", "1.0.0", "What's new");
    EXPECT_EQ(updater->status(), available);
    EXPECT_EQ(packageRequests("2.0.0"), 0u) << "nothing is downloaded before the user asks";

    statuses.clear();
    updater->installOnQuit();
    ASSERT_TRUE(pumpUntil([&] { return updater->stagedUpdate().has_value(); }));
    EXPECT_EQ(updater->status(), available);
    EXPECT_EQ(updater->failure(), std::nullopt);

    // downloading from 0, growing, 1 while verifying, then available again.
    ASSERT_GE(statuses.size(), 4u);
    EXPECT_EQ(statuses.front(), UpdaterStatus::downloading("2.0.0", 0));
    EXPECT_EQ(statuses[statuses.size() - 2], UpdaterStatus::downloading("2.0.0", 1));
    EXPECT_EQ(statuses.back(), available);
    double last = 0;
    bool partWay = false;
    for (size_t i = 0; i + 1 < statuses.size(); ++i) {
        const auto* downloading = statuses[i].as<UpdaterStatus::Downloading>();
        ASSERT_NE(downloading, nullptr) << i;
        EXPECT_GE(downloading->fraction, last);
        partWay = partWay || (downloading->fraction > 0 && downloading->fraction < 1);
        last = downloading->fraction;
    }
    EXPECT_TRUE(partWay);

    const auto& staged = *updater->stagedUpdate();
    EXPECT_EQ(staged.package, staging / "pallimor_2.0.0.deb");
    EXPECT_EQ(staged.installCommand, "sudo apt install '" + staged.package.string() + "'");
    EXPECT_EQ(Platform::readFile(staged.package), package);
    EXPECT_EQ(stagingFiles(), std::vector<std::string>{"pallimor_2.0.0.deb"});
    struct stat info {};
    ASSERT_EQ(::stat(staged.package.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(staging.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Found again, it is already staged: nothing is downloaded twice.
    ASSERT_TRUE(finishCheck(*updater));
    EXPECT_EQ(updater->status(), available);
    EXPECT_EQ(packageRequests("2.0.0"), 1u);
}

// The recorder hands the popover what the updater does: its banner shows the download as it goes, then leaves.
TEST_F(UpdaterLoopback, ThePopoverAnnouncesTheDownload) {
    auto package = bytes(400'000);
    announce("2.0.0", package.size(), sign(package, "2.0.0", keys));
    serve("2.0.0", package);
    App::RecorderModel::Dependencies dependencies;
    dependencies.permissionsProbe = [] {
        using App::PermissionState;
        return App::PermissionsService::Snapshot{
            PermissionState::granted, PermissionState::granted, PermissionState::granted, {}};
    };
    RecorderTest::Bench bench(std::move(dependencies));
    App::RecorderModel& model = *bench.model;
    ASSERT_TRUE(pumpUntil([&] { return model.permissions().screen() == App::PermissionState::granted; }));
    auto updater = makeUpdater();
    model.setUpdater(updater.get());
    std::vector<App::PopoverViewState::Banner> banners;
    QObject::connect(&model, &App::RecorderModel::stateChanged, [&] {
        if (banners.empty() || !(banners.back() == model.viewState().banner))
            banners.push_back(model.viewState().banner);
    });
    ASSERT_TRUE(finishCheck(*updater));
    updater->installOnQuit();
    ASSERT_TRUE(pumpUntil([&] { return updater->stagedUpdate().has_value(); }));
    ASSERT_TRUE(pumpUntil([&] { return model.viewState().banner == App::PopoverViewState::Banner::none(); }));

    // The model recomputes on a later turn of the event loop, so it may skip some fractions, never the download.
    int updating = 0;
    for (const auto& banner : banners)
        if (const auto* shown = std::get_if<App::PopoverViewState::Banner::Updating>(&banner.value)) {
            EXPECT_EQ(shown->version, "2.0.0");
            EXPECT_TRUE(shown->fraction >= 0 && shown->fraction <= 1) << shown->fraction;
            ++updating;
        }
    EXPECT_GE(updating, 1) << banners.size() << " banners";
    EXPECT_EQ(banners.front(), App::PopoverViewState::Banner::none()) << "no banner before the download";
}

TEST_F(UpdaterLoopback, APackageThatDoesNotVerifyIsRefusedAndRemoved) {
    auto stranger = Platform::UpdateSignature::makeKeyPair();
    auto package = bytes(100'000);
    const std::string badSignature = "The update was refused: its signature does not verify.";
    const std::string badSize = "The update was refused: its size does not match the feed.";
    struct Case {
        const char* what;
        std::string served;
        uint64_t announcedLength;
        std::string signature;
        int status;
        std::string failure;
    };
    const Case cases[] = {
        {"signed with another key", package, package.size(), sign(package, "2.0.0", stranger), 200, badSignature},
        {"signed for another version", package, package.size(), sign(package, "1.5.0", keys), 200, badSignature},
        {"a changed byte", bytes(100'000, 2), package.size(), sign(package, "2.0.0", keys), 200, badSignature},
        {"not a signature", package, package.size(), "c2ln", 200, badSignature},
        {"longer than announced", package + "xx", package.size(), sign(package, "2.0.0", keys), 200, badSize},
        {"shorter than announced", package.substr(1), package.size(), sign(package, "2.0.0", keys), 200, badSize},
        {"missing", "not here", package.size(), sign(package, "2.0.0", keys), 404,
         "The update could not be downloaded (HTTP status 404)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        announce("2.0.0", c.announcedLength, c.signature);
        serve("2.0.0", c.served, c.status);
        auto updater = makeUpdater();
        ASSERT_TRUE(finishCheck(*updater));
        updater->installOnQuit();
        ASSERT_TRUE(pumpUntil([&] { return updater->failure().has_value(); }));
        EXPECT_EQ(updater->failure(), c.failure);
        EXPECT_EQ(updater->status(), UpdaterStatus::checkFailed("1.0.0"));
        EXPECT_EQ(updater->stagedUpdate(), std::nullopt);
        EXPECT_TRUE(stagingFiles().empty()) << stagingFiles().front();
        // The refusal voids the offer: installing again does nothing until a new check.
        updater->installOnQuit();
        EXPECT_EQ(updater->status(), UpdaterStatus::checkFailed("1.0.0"));
    }
}

TEST_F(UpdaterLoopback, ChecksAreRefusedWhileATakeRecords) {
    announce("1.0.0", 10, "c2ln");
    auto updater = makeUpdater();
    for (auto busy : {Phase::recording, Phase::paused, Phase::stopping}) {
        phase = busy;
        ASSERT_TRUE(finishCheck(*updater));
        EXPECT_EQ(updater->status(), UpdaterStatus::checkFailed("1.0.0"));
        EXPECT_EQ(updater->failure(), "Update checks are paused while recording.");
        updater->engine()->updater().checkForUpdatesInBackground();
    }
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(App::PallimorUpdaterDelegate::pausedWhileRecording().domain, "com.pallimor.updater");
    EXPECT_EQ(App::PallimorUpdaterDelegate::pausedWhileRecording().code, 1);

    phase = Phase::idle;
    ASSERT_TRUE(finishCheck(*updater));
    EXPECT_NE(updater->status().as<UpdaterStatus::UpToDate>(), nullptr);
    EXPECT_EQ(updater->failure(), std::nullopt);
}

TEST_F(UpdaterLoopback, ABackgroundCheckDownloadsOnlyWhenAutomaticDownloadsAreOn) {
    auto package = bytes(50'000);
    announce("2.1.0", package.size(), sign(package, "2.1.0", keys), "");
    serve("2.1.0", package);
    auto updater = makeUpdater();
    auto& engine = *updater->engine();
    auto available = UpdaterStatus::available("2.1.0", "1.0.0", "A new version is ready.");

    engine.updater().checkForUpdatesInBackground();
    ASSERT_TRUE(pumpUntil([&] { return updater->status() == available; }));
    EXPECT_EQ(packageRequests("2.1.0"), 0u);
    EXPECT_TRUE(engine.driver().foundReply != nullptr);

    updater->setAutomaticallyDownloadsUpdates(true);
    engine.updater().checkForUpdatesInBackground();
    ASSERT_TRUE(pumpUntil([&] { return engine.driver().installReply != nullptr; }));
    EXPECT_EQ(updater->status(), available);
    EXPECT_EQ(updater->stagedUpdate(), std::nullopt) << "shown only when the user asks to install";
    updater->installOnQuit();
    ASSERT_TRUE(updater->stagedUpdate().has_value());
    EXPECT_EQ(Platform::readFile(updater->stagedUpdate()->package), package);
    EXPECT_EQ(packageRequests("2.1.0"), 1u);
    EXPECT_TRUE(engine.updater().canCheckForUpdates());
}

TEST_F(UpdaterLoopback, AnUpdateDownloadedInTheBackgroundAndFoundAgainIsShown) {
    auto package = bytes(20'000);
    announce("2.2.0", package.size(), sign(package, "2.2.0", keys));
    serve("2.2.0", package);
    auto updater = makeUpdater();
    updater->setAutomaticallyDownloadsUpdates(true);
    updater->engine()->updater().checkForUpdatesInBackground();
    ASSERT_TRUE(pumpUntil([&] { return updater->engine()->driver().installReply != nullptr; }));
    EXPECT_EQ(updater->stagedUpdate(), std::nullopt);

    ASSERT_TRUE(finishCheck(*updater));
    EXPECT_EQ(updater->status(), UpdaterStatus::available("2.2.0", "1.0.0", "What's new"));
    ASSERT_TRUE(updater->stagedUpdate().has_value());
    EXPECT_EQ(updater->stagedUpdate()->package, staging / "pallimor_2.2.0.deb");
    EXPECT_EQ(packageRequests("2.2.0"), 1u);
}

} // namespace
