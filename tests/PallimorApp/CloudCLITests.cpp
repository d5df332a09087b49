#include "app/Modes/CloudCLI.h"

#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/files/FileWriting.h"
#include "app/Modes/CloudQueueCommands.h"
#include "app/Modes/CloudUploadCommand.h"
#include "tests/PallimorApp/RunPallimor.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/CommandLineProbe.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>

using App::CloudCLI;
using App::CloudUploadCommand;
using PallimorCloud::PallimorConfig;
using PallimorCloud::UploadQueueService;

namespace {

TEST(CloudCLI, ProfileIsTakenOutAndTheLastOneWins) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> kept;
        std::optional<std::string> profile;
    };
    const Case cases[] = {
        {{"a.mp4", "--profile", "Work", "--title", "T"}, {"a.mp4", "--title", "T"}, "Work"},
        {{"--profile", "one", "--profile", "two"}, {}, "two"},
        {{"a.mp4", "--profile"}, {"a.mp4", "--profile"}, std::nullopt},
        {{"--profile", "--profile"}, {}, "--profile"},
    };
    for (const auto& c : cases) {
        PallimorConfig::setProfileOverride(std::nullopt);
        EXPECT_EQ(CloudCLI::extractProfile(c.arguments), c.kept);
        EXPECT_EQ(PallimorConfig::profileOverride(), c.profile);
    }
    PallimorConfig::setProfileOverride(std::nullopt);
}

TEST(CloudCLI, UploadArguments) {
    TestSupport::TempDir temp;
    std::ofstream(temp / "a.mp4") << "a";
    std::ofstream(temp / "b.mp4") << "b";
    auto a = (temp / "a.mp4").string();
    auto b = (temp / "b.mp4").string();
    using Usage = CloudUploadCommand::UsageError;
    using Options = CloudUploadCommand::Options;
    struct Case {
        std::vector<std::string> arguments;
        std::variant<Options, Usage> expected;
    };
    const Case cases[] = {
        {{}, Usage{"upload requires a <file.mp4>"}},
        {{"--no-thumb"}, Usage{"upload requires a <file.mp4>"}},
        {{a, "--title"}, Usage{"--title requires a value"}},
        {{a, "--bogus"}, Usage{"unknown upload option --bogus"}},
        {{a, "--profile"}, Usage{"unknown upload option --profile"}},
        {{(temp / "gone.mp4").string()}, Usage{"no such file: " + (temp / "gone.mp4").string()}},
        {{a, "--title", "--no-thumb", b}, Options{b, "--no-thumb", true}},
        {{"--no-thumb", a}, Options{a, std::nullopt, false}},
        {{a, "--title", "Demo"}, Options{a, "Demo", true}},
    };
    for (const auto& c : cases) EXPECT_EQ(CloudUploadCommand::parse(c.arguments), c.expected) << c.arguments.size();
}

TEST(CloudCLI, UsageErrorsExitWith64) {
    struct Case {
        QStringList arguments;
        std::string standardError;
    };
    const Case cases[] = {
        {{"upload"}, "pallimor: upload requires a <file.mp4>\n"},
        {{"upload", "take.mp4", "--title"}, "pallimor: --title requires a value\n"},
        {{"login", "--now"}, "pallimor: unknown login option --now\n"},
        {{"login", "--profile"}, "pallimor: unknown login option --profile\n"},
    };
    for (const auto& c : cases) {
        auto finished = TestSupport::runPallimor(c.arguments);
        EXPECT_EQ(finished.status, CloudCLI::usageError) << c.standardError;
        EXPECT_EQ(finished.standardError, c.standardError);
        EXPECT_EQ(finished.standardOutput, "");
    }
}

TEST(CloudCLI, StatusLinesOfAnEntry) {
    auto upload = PallimorCloud::PendingUpload::make("/videos/Take 1.mp4", std::nullopt, std::nullopt, 10, 1, 2, 2);
    auto id = upload.id.substr(0, 8);
    struct Case {
        std::function<void(PallimorCloud::PendingUpload&)> change;
        UploadQueueService::EntryState state;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {[](auto&) {},
         UploadQueueService::EntryState::eligible(),
         {"  \u2022 " + id + "  Take 1.mp4 \u2014 ready to upload", "      step: reserving  attempts: 0",
          "      file: /videos/Take 1.mp4"}},
        {[](auto& u) {
             u.videoId = "v";
             u.shareURL = "https://s/x";
             u.attempts = 3;
             u.lastError = "PUT failed (503)";
         },
         UploadQueueService::EntryState::backingOff(119.9),
         {"  \u2022 " + id + "  Take 1.mp4 \u2014 waiting (retry in ~119s)", "      step: video  attempts: 3",
          "      link: https://s/x", "      last error: PUT failed (503)", "      file: /videos/Take 1.mp4"}},
        {[](auto& u) { u.videoUploaded = true; },
         UploadQueueService::EntryState::blockedOnAuth(),
         {"  \u2022 " + id + "  Take 1.mp4 \u2014 waiting for sign-in", "      step: thumb  attempts: 0",
          "      file: /videos/Take 1.mp4"}},
        {[](auto& u) {
             u.videoUploaded = true;
             u.thumbUploaded = true;
         },
         UploadQueueService::EntryState::eligible(),
         {"  \u2022 " + id + "  Take 1.mp4 \u2014 ready to upload", "      step: finalizing  attempts: 0",
          "      file: /videos/Take 1.mp4"}},
    };
    for (const auto& c : cases) {
        auto entry = upload;
        c.change(entry);
        EXPECT_EQ(App::CloudQueueCommands::entryLines({entry, c.state}), c.lines);
    }
}

// The commands run in a home of their own, with a browser that only notes what it was asked to open.
class CloudCLIRefusals : public testing::Test {
protected:
    void SetUp() override {
        env.set("HOME", temp.path().string());
        env.set("XDG_DATA_HOME", (temp / "data").string());
        env.set("XDG_RUNTIME_DIR", temp.path().string());
        env.set("PALLIMOR_OPENED", (temp / "opened").string());
        std::filesystem::create_directories(temp / "bin");
        Platform::writeAtomically(temp / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$PALLIMOR_OPENED\"\n");
        std::filesystem::permissions(temp / "bin" / "xdg-open", std::filesystem::perms::owner_all);
        env.set("PATH", (temp / "bin").string() + ":" + std::getenv("PATH"));
        std::ofstream(temp / "take.mp4") << "not read";
    }

    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
};

TEST_F(CloudCLIRefusals, ARefusedServiceAddressIsAnErrorAndNothingIsSent) {
    const std::string message = "pallimor: PALLIMOR_BASE_URL is refused: it must be an https address with a host, "
                                "or a plain http address on this computer (localhost, 127.0.0.1 or ::1); nothing "
                                "was sent\n";
    for (const char* address : {"http://staging.example.com", "ftp://example.com", "not an address"}) {
        env.set("PALLIMOR_BASE_URL", address);
        for (QStringList arguments : {QStringList{"whoami"}, QStringList{"login"}, QStringList{"status", "--resume"},
                                      QStringList{"resume"}, QStringList{"upload", "take.mp4"}}) {
            auto finished = TestSupport::runPallimor(arguments, temp.path());
            EXPECT_EQ(finished.status, CloudCLI::usageError) << address << " " << arguments.join(' ').toStdString();
            EXPECT_EQ(finished.standardError, message);
            EXPECT_EQ(finished.standardOutput, "");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "opened")) << "no sign-in page was opened";
}

TEST_F(CloudCLIRefusals, WithoutAKeyringTheCommandsSaySoAtOnce) {
    // A session bus that is not there: no Secret Service can answer.
    env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (temp / "no-bus").string());
    env.set("PALLIMOR_PROFILE", "nokeyring");
    const std::string noKeyring = "no keyring is available: the sign-in is kept in the desktop's keyring";
    struct Case {
        QStringList arguments;
        int status;
        std::string lastLine;
    };
    const Case cases[] = {
        {{"whoami"},
         CloudCLI::signInNeeded,
         "pallimor: not signed in [profile: nokeyring] \u2014 run `pallimor login`\n"},
        {{"login"}, CloudCLI::signInNeeded, ""},
        {{"logout"}, CloudCLI::failure, ""},
    };
    for (const auto& c : cases) {
        auto started = std::chrono::steady_clock::now();
        auto finished = TestSupport::runPallimor(c.arguments, temp.path());
        // D-Bus's own time-outs would take 25 s and more.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
        EXPECT_EQ(finished.status, c.status) << finished.standardError;
        EXPECT_NE(finished.standardError.find(noKeyring), std::string::npos) << finished.standardError;
        EXPECT_NE(finished.standardError.find("gnome-keyring"), std::string::npos) << "says how to get one";
        EXPECT_TRUE(finished.standardError.ends_with(c.lastLine)) << finished.standardError;
    }
    EXPECT_FALSE(std::filesystem::exists(temp / "opened")) << "the browser is not opened for a sign-in never kept";
}

// A callback that reaches no sign-in says why on standard error, from the program and from the launcher the desktop
// runs: none waits, or the address could never have reached one. The address is not repeated.
TEST_F(CloudCLIRefusals, ACallbackThatReachesNoSignInSaysWhy) {
    const std::string noneWaits =
        "pallimor: no sign-in is waiting for this address \u2014 start the sign-in again with `pallimor login`\n";
    const std::string notText = "pallimor: this sign-in address is not a line of UTF-8 text; it was not sent\n";
    const std::string tooLong =
        "pallimor: this sign-in address is too long to hand on (a sign-in takes at most 16 KB); it was not sent\n";
    struct Row {
        const char* name;
        std::string callback;
        int status;
        std::string standardError;
    };
    const Row rows[] = {
        {"none waits", "pallimor://auth?token=secret-token&state=s", 1, noneWaits},
        {"not UTF-8", "pallimor://auth?token=secret-token\xFF\xFE&state=s", 65, notText},
        {"a line break", "pallimor://auth?token=secret-token\n&state=s", 65, notText},
        {"over the channel's limit", "pallimor://auth?token=secret-token" + std::string(20'000, 'a') + "&state=s", 65,
         tooLong},
        // Encoded for the running application it would not fit, but as it is it would reach a sign-in.
        {"within the limit", "pallimor://auth?token=secret-token" + std::string(6'000, '/') + "&state=s", 1, noneWaits},
    };
    for (const Row& row : rows) {
        for (const QString& program : {TestSupport::pallimorExecutable(), TestSupport::pallimorOpenExecutable()}) {
            SCOPED_TRACE(std::string(row.name) + " through " + program.toStdString());
            auto finished = TestSupport::CommandLineProbe::run(program.toStdString(), {row.callback}, "secret-token",
                                                               std::nullopt, temp.path());
            EXPECT_EQ(finished.status, row.status);
            EXPECT_EQ(finished.standardError, row.standardError);
        }
    }
}

// What another local user can read: the program started with the address holds it on its command line until its
// libraries are loaded and its `main` blanks it; through the launcher the program never holds it, and the launcher
// only for its own first instructions (the figures are in the log).
TEST_F(CloudCLIRefusals, ThroughTheLauncherTheProgramsCommandLineNeverHoldsTheToken) {
    const std::string callback = "pallimor://auth?token=secret-token&state=s";
    const std::filesystem::path program = TestSupport::pallimorExecutable().toStdString();
    const std::filesystem::path launcher = TestSupport::pallimorOpenExecutable().toStdString();
    auto direct = TestSupport::CommandLineProbe::run(program, {callback}, "secret-token", std::nullopt, temp.path());
    EXPECT_EQ(direct.status, 1) << direct.standardError;
    EXPECT_GT(direct.image(program).sightings, 0) << "the probe sees what a user would: " << direct.summary();
    std::cout << "started directly: " << direct.summary() << "\n";

    auto launched = TestSupport::CommandLineProbe::run(launcher, {callback}, "secret-token", std::nullopt, temp.path());
    EXPECT_EQ(launched.status, 1) << launched.standardError;
    EXPECT_GT(launched.image(program).reads, 0) << "the probe watched the program: " << launched.summary();
    EXPECT_EQ(launched.sightingsOutside(launcher), 0) << launched.summary();
    std::cout << "through the launcher: " << launched.summary() << "\n";
}

} // namespace
