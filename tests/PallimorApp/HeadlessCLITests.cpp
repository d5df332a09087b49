#include "app/Common/PrintableText.h"
#include "app/Modes/HeadlessCLI.h"
#include "app/Modes/HeadlessReport.h"
#include "app/Modes/RecordOptions.h"

#include "CaptureEngine/Movie/RecoveryService.h"
#include "RunPallimor.h"
#include "tests/CaptureEngine/FakeScreenCapturer.h"
#include "tests/support/FfmpegTool.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using App::HeadlessReport;
using CaptureEngine::RecoveryService;
using TestSupport::Finished;
using TestSupport::runPallimor;
using Outcome = CaptureEngine::RecordingCoordinator::Outcome;
namespace fs = std::filesystem;

std::string usageAfter(const std::string& message) {
    return "pallimor: " + message + "\n" + App::RecordOptions::usageText() + "\n";
}

Platform::Date at(const char* iso) { return *Platform::parseIso8601(iso); }

TEST(HeadlessCLI, OptionAndUsageErrorsPrintTheUsageAndExit64) {
    struct Case {
        QStringList arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"record"}, "missing required option --duration"},
        {{"record", "--output", "x.mp4"}, "missing required option --duration"},
        {{"record", "--duration", "5"}, "missing required option --output"},
        {{"record", "--duration", "5", "--output"}, "missing required option --output <value>"},
        {{"record", "--duration", "0", "--output", "x.mp4"}, "invalid value '0' for --duration"},
        {{"record", "--duration", "-1", "--output", "x.mp4"}, "invalid value '-1' for --duration"},
        {{"record", "--duration", "abc", "--output", "x.mp4"}, "invalid value 'abc' for --duration"},
        {{"record", "--duration", " 5", "--output", "x.mp4"}, "invalid value ' 5' for --duration"},
        {{"record", "--duration", "inf", "--output", "x.mp4"}, "invalid value 'inf' for --duration"},
        {{"record", "--duration", "1e300", "--output", "x.mp4"}, "invalid value '1e300' for --duration"},
        {{"record", "--duration", "5", "--display", "4294967296"}, "invalid value '4294967296' for --display"},
        {{"record", "--duration", "5", "--verbose"}, "unknown option --verbose"},
        {{"recover"}, "recover requires --dir <directory>"},
        {{"recover", "--dir"}, "recover requires --dir <directory>"},
        {{"recover", "--folder", "x"}, "recover requires --dir <directory>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Finished finished = runPallimor(c.arguments);
        EXPECT_EQ(finished.status, 64);
        EXPECT_EQ(finished.standardError, usageAfter(c.message));
        EXPECT_EQ(finished.standardOutput, "");
    }
}

TEST(HeadlessCLI, RecoverListsInterruptedTakesAndChangesNothing) {
    TestSupport::TempDir folder;
    {
        SCOPED_TRACE("an empty folder");
        Finished finished = runPallimor({"recover", "--dir", QString::fromStdString(folder.path().string())});
        EXPECT_EQ(finished.status, 0);
        EXPECT_EQ(finished.standardOutput, "pallimor: no orphaned recordings found\n");
        EXPECT_EQ(finished.standardError, "");
    }

    // A playable partial of a crashed take, a take that left only its marker, and one with an unreadable marker.
    TestSupport::makeTestMovie(folder / "crashed.mp4", {2, true});
    std::ofstream(folder / "crashed.recording") << RecoveryService::Marker{at("2026-05-01T10:00:00Z"), 4242}.encoded();
    std::ofstream(folder / "lost.recording") << RecoveryService::Marker{at("2026-04-30T23:59:59Z"), 4243}.encoded();
    std::ofstream(folder / "garbled.recording") << "{";
    auto before = fs::directory_iterator(folder.path());
    size_t entries = std::distance(before, fs::directory_iterator());

    // A relative folder is taken against the working folder.
    Finished finished = runPallimor({"recover", "--dir", ".", "--ignored"}, folder.path());
    EXPECT_EQ(finished.status, 0);
    // The child's working folder is the physical one.
    std::string base = (fs::canonical(folder.path()) / ".").string() + "/";
    EXPECT_EQ(finished.standardOutput, "pallimor: recoverable " + base +
                                           "crashed.mp4 started 2026-05-01 10:00:00 +0000 \u2014 playable, 2.0s\n"
                                           "pallimor: unrecoverable " +
                                           base + "lost.mp4 started 2026-04-30 23:59:59 +0000 \u2014 " +
                                           RecoveryService::missingReason +
                                           "\n"
                                           "pallimor: unrecoverable " +
                                           base + "garbled.mp4 \u2014 " + RecoveryService::missingReason + "\n");
    EXPECT_EQ(finished.standardError, "");
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator())), entries);
}

TEST(HeadlessCLI, RecordTurnsTheOptionsIntoOneTakeAndPausesOnSchedule) {
    struct Case {
        const char* name;
        std::vector<std::string> pauseOptions;
        std::string expectedPauseLines;
    };
    const Case cases[] = {
        {"both pause options",
         {"--pause-after", "0.1", "--pause-duration", "0.2"},
         "pallimor: paused at 0.1s for 0.2s\npallimor: resumed\n"},
        {"one alone schedules nothing", {"--pause-after", "0.1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir folder;
        TestSupport::CaptureScript script;
        std::vector<std::string> arguments = {
            "pallimor",     "record",  "--duration",     "1",         "--output", (folder / "take.mp4").string(),
            "--mic-device", "usb-mic", "--no-telemetry", "--display", "+5"};
        arguments.insert(arguments.end(), c.pauseOptions.begin(), c.pauseOptions.end());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = App::HeadlessCLI::runRecord(arguments, TestSupport::fakeFactory(&script));
        std::string standardOutput = testing::internal::GetCapturedStdout();
        std::string standardError = testing::internal::GetCapturedStderr();

        EXPECT_EQ(status, 0);
        EXPECT_EQ(standardOutput, "pallimor: recorded " + (folder / "take.mp4").string() + "\n");
        EXPECT_EQ(standardError, c.expectedPauseLines + "pallimor: warning: made by the fake\n");
        const auto& options = script.lastOptions;
        EXPECT_EQ(options.outputURL, folder / "take.mp4");
        EXPECT_TRUE(options.mic);
        EXPECT_EQ(options.micDeviceID, "usb-mic");
        EXPECT_FALSE(options.telemetry);
        EXPECT_FALSE(options.systemAudio);
        EXPECT_EQ(options.displayID, 5u);
        EXPECT_EQ(options.frameRate, std::nullopt);
        EXPECT_EQ(options.resolution, CaptureEngine::CaptureResolution::native);
    }
}

TEST(HeadlessReport, OutcomesReportTheirFilesReasonsAndStatus) {
    CaptureEngine::RecordingArtifacts full;
    full.screenVideo = "/v/Take.mp4";
    full.facecam = "/v/Take.facecam.mov";
    full.facecamOffsetMs = -40;
    full.cursorTelemetry = "/v/Take.cursor.json";
    full.clickDiagnostics = CaptureEngine::ClickDiagnostics{true, 3};
    full.warnings = {"no facecam frames", "microphone was silent"};
    CaptureEngine::RecordingArtifacts polled;
    polled.screenVideo = "/v/Take.mp4";
    polled.facecam = "/v/Take.facecam.mov"; // offset unknown
    polled.cursorTelemetry = "/v/Take.cursor.json";
    polled.clickDiagnostics = CaptureEngine::ClickDiagnostics{false, 0};
    polled.frames = {120, 3, 0};
    CaptureEngine::RecordingArtifacts bare;
    bare.screenVideo = "/v/Take.mp4";
    bare.clickDiagnostics = CaptureEngine::ClickDiagnostics{true, 1}; // no telemetry file: no clicks line

    struct Case {
        const char* name;
        Outcome outcome;
        std::vector<std::string> standardOutput;
        std::vector<std::string> standardError;
        int status;
    };
    const Case cases[] = {
        {"completed with everything",
         {Outcome::Completed{full}},
         {"pallimor: recorded /v/Take.mp4", "pallimor: facecam /v/Take.facecam.mov (offset -40 ms)",
          "pallimor: telemetry /v/Take.cursor.json",
          "pallimor: clicks from system events; 3 shorter than one sample gap"},
         {"pallimor: warning: no facecam frames", "pallimor: warning: microphone was silent"},
         0},
        {"completed with polled clicks",
         {Outcome::Completed{polled}},
         {"pallimor: recorded /v/Take.mp4", "pallimor: facecam /v/Take.facecam.mov",
          "pallimor: telemetry /v/Take.cursor.json",
          "pallimor: clicks from button polling (fallback); 0 caught between samples",
          "pallimor: frames lost: 3 dropped by a full encoder queue, 0 ticks merged by a busy capture queue"},
         {},
         0},
        {"failed mid-capture",
         {Outcome::SessionFailed{"disk full", CaptureEngine::FailureCause::diskSpace, bare}},
         {"pallimor: partial salvaged at /v/Take.mp4"},
         {"pallimor: recording failed mid-capture: disk full"},
         70},
        {"could not start",
         {Outcome::FailedToStart{"output file already exists: /v/Take.mp4"}},
         {},
         {"pallimor: could not start recording: output file already exists: /v/Take.mp4"},
         77},
        {"discarded", {Outcome::Discarded{}}, {}, {"pallimor: recording discarded"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessReport report = HeadlessReport::forOutcome(c.outcome);
        EXPECT_EQ(report.standardOutput, c.standardOutput);
        EXPECT_EQ(report.standardError, c.standardError);
        EXPECT_EQ(report.status, c.status);
    }
}

TEST(HeadlessReport, RecoveryDatesAndDurations) {
    EXPECT_EQ(HeadlessReport::dateDescription(at("2026-05-01T10:00:00.999Z")), "2026-05-01 10:00:00 +0000");
    EXPECT_EQ(HeadlessReport::dateDescription(at("2026-05-01T12:00:00+02:00")), "2026-05-01 10:00:00 +0000");

    using Recording = RecoveryService::RecoverableRecording;
    Recording rounded;
    rounded.screenVideo = "/v/a.mp4";
    rounded.status = Recording::Playable{2.45};
    Recording whole = rounded;
    whole.status = Recording::Playable{0};
    auto report = HeadlessReport::forRecovery({rounded, whole});
    EXPECT_EQ(report.standardOutput,
              (std::vector<std::string>{"pallimor: recoverable /v/a.mp4 \u2014 playable, 2.5s",
                                        "pallimor: recoverable /v/a.mp4 \u2014 playable, 0.0s"}));
    EXPECT_EQ(report.status, 0);
}

TEST(HeadlessReport, NamesReachTheTerminalWithTheirControlCharactersEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"/v/plain name \u00e9\u2014.mp4", "/v/plain name \u00e9\u2014.mp4"},
        {"/v/a\nb.mp4", "/v/a\\nb.mp4"},
        {"/v/\x1b[2J\x1b]0;owned\x07.mp4", "/v/\\x1b[2J\\x1b]0;owned\\x07.mp4"},
        {"/v/tab\there\r.mp4", "/v/tab\\there\\r.mp4"},
        {"/v/del\x7f.mp4", "/v/del\\x7f.mp4"},
        {"/v/c1 \u009b2J.mp4", "/v/c1 \\xc2\\x9b2J.mp4"},
        {"/v/bad \xff\xc3.mp4", "/v/bad \\xff\\xc3.mp4"},
        // Bidirectional overrides and isolates make "exe.mp4" of "\u202e4pm.exe"; the marks and arrows stay.
        {"/v/\u202e4pm.exe \u2066x\u2069 \u202a\u202b\u202c\u202d",
         "/v/\\u202e4pm.exe \\u2066x\\u2069 \\u202a\\u202b\\u202c\\u202d"},
        {"/v/\u200f\u2192\u2067", "/v/\u200f\u2192\\u2067"},
    };
    for (const auto& [name, shown] : cases) EXPECT_EQ(App::printableText(name), shown);

    using Recording = RecoveryService::RecoverableRecording;
    Recording take;
    take.screenVideo = "/v/\x1b[31mred\nfake line.mp4";
    take.status = Recording::Unsalvageable{RecoveryService::missingReason};
    EXPECT_EQ(HeadlessReport::forRecovery({take}).standardOutput,
              std::vector<std::string>{
                  "pallimor: unrecoverable /v/\\x1b[31mred\\nfake line.mp4 \u2014 recording file is missing"});
}

} // namespace
