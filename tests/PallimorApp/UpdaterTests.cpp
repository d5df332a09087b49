#include "app/Common/UserDefaults.h"
#include "app/Updates/AppVersion.h"
#include "app/Updates/Updater.h"

#include "Platform/files/FileWriting.h"
#include "Platform/update/UpdateSignature.h"
#include "tests/PallimorApp/RecorderBench.h"
#include "tests/support/LoopbackHttpService.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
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
    auto now = std::chrono::steady_clock::time_point();
    driver.clock = [&] { return now += std::chrono::seconds(1); };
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

// A download reports each piece that arrives; Settings hears of it only when the percent it shows changes, and no
// more than about ten times a second however fast the pieces come. The last percent always arrives.
TEST(PallimorUpdaterDriver, ProgressIsPublishedOnWholePercentsAtMostTenTimesASecond) {
    using namespace std::chrono_literals;
    struct Row {
        const char* name;
        uint64_t length;
        uint64_t piece;
        std::chrono::milliseconds between; // clock time between two pieces
        size_t maximumPublished;           // after the first "0%"
    };
    const Row rows[] = {
        {"16 KiB pieces of a 100 MB package, 1 ms apart", 100'000'000, 16'384, 1ms, 62},
        {"a second of one-byte pieces", 1'000, 1, 1ms, 11},
        {"slow pieces: every percent is seen", 1'000, 10, 150ms, 100},
        {"all at once", 1'000, 1, 0ms, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<UpdaterStatus> statuses;
        App::PallimorUpdaterDriver driver(
            {[&](UpdaterStatus s) { statuses.push_back(std::move(s)); }, [](bool) {}, [](auto) {}, [](auto) {}});
        auto now = std::chrono::steady_clock::time_point();
        driver.clock = [&] { return now; };
        driver.downloadBegan();
        driver.expectedContentLength(row.length);
        for (uint64_t received = 0; received < row.length; received += row.piece) {
            now += row.between;
            driver.downloadedData(std::min(row.piece, row.length - received));
        }
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.front().downloadPercentLabel(), "0%");
        EXPECT_EQ(statuses.back().downloadPercentLabel(), "100%");
        EXPECT_LE(statuses.size() - 1, row.maximumPublished);
        for (size_t i = 1; i < statuses.size(); ++i)
            EXPECT_NE(statuses[i].downloadPercentLabel(), statuses[i - 1].downloadPercentLabel()) << i;
    }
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
    EXPECT_EQ(upToDate->version, App::appVersion());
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
    std::unique_ptr<Updater> makeUpdater(std::optional<Platform::TransferLimits> limits = std::nullopt) {
        App::UpdaterConfiguration configuration{service.baseURL() + "/appcast.xml", keys.publicKey, "1.0.0", staging};
        if (limits) configuration.feedLimits = configuration.packageLimits = *limits;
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
    // A loopback download is over in milliseconds: a clock that moves a second a piece shows its progress.
    auto now = std::chrono::steady_clock::time_point();
    updater->engine()->driver().clock = [&] { return now += std::chrono::seconds(1); };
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
    QObject::connect(&model.popover(), &App::PopoverModel::stateChanged, [&] {
        if (banners.empty() || !(banners.back() == model.popover().viewState().banner))
            banners.push_back(model.popover().viewState().banner);
    });
    ASSERT_TRUE(finishCheck(*updater));
    // An update found is no news yet: the popover shows it once it downloads. The model recomputes on a later turn of
    // the event loop, which comes here before the download begins (on a busy machine the turns that follow may not).
    TestSupport::pumpFor(100);
    EXPECT_EQ(model.popover().viewState().banner, App::PopoverViewState::Banner::none())
        << "no banner before the download";
    updater->installOnQuit();
    ASSERT_TRUE(pumpUntil([&] { return updater->stagedUpdate().has_value(); }));
    ASSERT_TRUE(pumpUntil([&] { return model.popover().viewState().banner == App::PopoverViewState::Banner::none(); }));

    // The model recomputes on a later turn of the event loop, so it may skip some fractions, never the download.
    int updating = 0;
    for (const auto& banner : banners)
        if (const auto* shown = std::get_if<App::PopoverViewState::Banner::Updating>(&banner.value)) {
            EXPECT_EQ(shown->version, "2.0.0");
            EXPECT_TRUE(shown->fraction >= 0 && shown->fraction <= 1) << shown->fraction;
            ++updating;
        }
    EXPECT_GE(updating, 1) << banners.size() << " banners";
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

namespace {

// A file whose owner and mode are set as the row asks; only root can give a file to root or to another user.
void own(const std::filesystem::path& path, uid_t owner, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
    if (!std::filesystem::is_symlink(path)) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
}

} // namespace

// What the updater trusts is the program's, or the administrator's: a system file counts only when root alone can
// have written it, and the user's own settings file is never read for it.
TEST(UpdaterConfiguration, OnlyARootOwnedSystemFileReplacesTheBuiltInTrust) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make files of root and of other users";
    constexpr uid_t otherUser = 65534;
    const std::string text = "# the company mirror\nfeedURL = https://mirror.example/appcast.xml\npublicKey=S0VZ\n";
    struct Row {
        const char* name;
        std::function<void(const std::filesystem::path& folder, const std::filesystem::path& file)> make;
        bool trusted;
    };
    auto write = [&](const std::filesystem::path& file) { Platform::writeAtomically(file, text); };
    const Row rows[] = {
        {"root's, 0644, in root's 0755 folder",
         [&](auto folder, auto file) { write(file), own(file, 0, 0644), own(folder, 0, 0755); }, true},
        {"writable by the group",
         [&](auto folder, auto file) { write(file), own(file, 0, 0664), own(folder, 0, 0755); }, false},
        {"writable by all", [&](auto folder, auto file) { write(file), own(file, 0, 0646), own(folder, 0, 0755); },
         false},
        {"another user's",
         [&](auto folder, auto file) { write(file), own(file, otherUser, 0644), own(folder, 0, 0755); }, false},
        {"in a folder others may write",
         [&](auto folder, auto file) { write(file), own(file, 0, 0644), own(folder, 0, 0777); }, false},
        {"in another user's folder",
         [&](auto folder, auto file) { write(file), own(file, 0, 0644), own(folder, otherUser, 0755); }, false},
        {"a link to root's file",
         [&](auto folder, auto file) {
             write(folder / "real.conf"), own(folder / "real.conf", 0, 0644), own(folder, 0, 0755);
             std::filesystem::create_symlink(folder / "real.conf", file);
         },
         false},
        {"absent", [&](auto folder, auto) { own(folder, 0, 0755); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir temp;
        auto folder = temp / "etc-pallimor";
        std::filesystem::create_directory(folder);
        auto file = folder / "updater.conf";
        row.make(folder, file);
        auto configuration = App::UpdaterConfiguration::standard(file);
        if (row.trusted) {
            EXPECT_EQ(configuration.feedURL, "https://mirror.example/appcast.xml");
            EXPECT_EQ(configuration.publicKey, "S0VZ");
        } else {
            auto builtIn = App::UpdaterConfiguration::builtInFeedURL();
            EXPECT_EQ(configuration.feedURL, builtIn.empty() ? std::nullopt : std::optional(builtIn));
            EXPECT_EQ(configuration.publicKey, App::UpdaterConfiguration::builtInPublicKey());
        }
        own(folder, 0, 0700);
    }
}

TEST(UpdaterConfiguration, TheUsersSettingsNeverChooseTheFeedOrTheKey) {
    TestSupport::TempDir temp;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string savedText = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    {
        auto defaults = App::UserDefaults::standard();
        defaults->setValue(QStringLiteral("com.pallimor.updater.feedURL"), QStringLiteral("https://evil.invalid/feed"));
        defaults->setValue(QStringLiteral("com.pallimor.updater.publicKey"), QStringLiteral("RVZJTA=="));
        defaults->sync();
    }
    auto configuration = App::UpdaterConfiguration::standard(temp / "no-system-file");
    saved ? setenv("XDG_CONFIG_HOME", savedText.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    EXPECT_NE(configuration.feedURL, "https://evil.invalid/feed");
    EXPECT_NE(configuration.publicKey, "RVZJTA==");
    EXPECT_EQ(configuration.publicKey, App::UpdaterConfiguration::builtInPublicKey());
}

// The feed and the package against a hostile or broken site: each row is what the site does, the failure the user
// reads, and what is left in the staging folder (nothing).
TEST_F(UpdaterLoopback, HostileFeedsAndPackagesFailWithTheirMessageAndLeaveNothing) {
    using namespace std::chrono_literals;
    using Reply = LoopbackHttpService::Reply;
    const Platform::TransferLimits quick{2000ms, 1000ms, 1'000, 500ms};
    auto package = bytes(50'000);
    auto signature = sign(package, "2.0.0", keys);
    struct Row {
        const char* name;
        std::function<void()> serveSite;
        bool download; // the failure comes from the package, after the user asks to install
        std::string failurePrefix;
    };
    auto feedReply = [&](Reply reply) { return [this, reply] { service.answer("GET", "/appcast.xml", reply); }; };
    const Row rows[] = {
        {"a feed that trickles a byte every 200 ms", feedReply(Reply::trickling(200ms)), false,
         "The update feed could not be read: "},
        {"an endless feed", feedReply(Reply::endless()), false, "The update feed is too large to be an appcast."},
        {"a web page for a feed", feedReply(Reply::json(200, "<html><body>Sign in</body></html>")), false,
         "The update feed could not be read: "},
        {"a feed that is a server error", feedReply(Reply::json(500, "")), false,
         "The update feed could not be read (HTTP status 500)."},
        {"a package that trickles",
         [&] {
             announce("2.0.0", package.size(), signature);
             service.answer("GET", packagePath("2.0.0"), Reply::trickling(200ms));
         },
         true, "The update could not be downloaded: "},
        {"a package that never ends",
         [&] {
             announce("2.0.0", package.size(), signature);
             service.answer("GET", packagePath("2.0.0"), Reply::endless());
         },
         true, "The update was refused: its size does not match the feed."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.serveSite();
        auto updater = makeUpdater(quick);
        ASSERT_TRUE(finishCheck(*updater));
        if (row.download) {
            ASSERT_EQ(updater->status(), UpdaterStatus::available("2.0.0", "1.0.0", "What's new"));
            updater->installOnQuit();
        }
        ASSERT_TRUE(pumpUntil([&] { return updater->failure().has_value(); }, 15'000));
        EXPECT_EQ(updater->failure()->rfind(row.failurePrefix, 0), 0u) << *updater->failure();
        EXPECT_EQ(updater->status(), UpdaterStatus::checkFailed("1.0.0"));
        EXPECT_EQ(updater->stagedUpdate(), std::nullopt);
        EXPECT_TRUE(stagingFiles().empty());
    }
}
