#pragma once

// `pallimor author-e1-fixture [folder]`: writes the synthetic recording that the editor's developer tools open
// when given nothing else — a screen video with sound, a facecam movie, a cursor telemetry file and "fixture.json",
// which says what the editor must show for them, including how many automatic zooms it generates. Everything is
// made up in code; nothing is recorded.
//
// The folder is the first argument after the word that does not begin with "--" (relative to the current
// directory), else the committed fixture folder of the source tree. Progress goes to standard output, a failure
// to standard error as "author-e1-fixture failed: <error>"; the status is 0 when all four files were written and 1
// on any failure. Files written before a failure stay; "fixture.json" is written last, only after the analysis.

#include "app/Modes/FixtureAuthoringError.h"

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

struct EditorFixtureCLI {
    static constexpr std::string_view word = "author-e1-fixture";

    static constexpr const char* screenVideoName = "recording-e1-fixture.mp4";
    static constexpr const char* facecamName = "recording-e1-fixture.facecam.mov";
    static constexpr const char* cursorTelemetryName = "recording-e1-fixture.cursor.json";
    static constexpr const char* descriptorName = "fixture.json";
    static constexpr const char* sourceName = "Onboarding walkthrough";
    // The movies' nominal length, which the descriptor states whatever the measured length.
    static constexpr double nominalDurationSeconds = 6.0;

    using FixtureError = FixtureAuthoringError;

    struct Analysis {
        double measuredDuration = 0; // seconds
        int autoZoomCount = 0;
    };

    using Progress = std::function<void(const std::string& line)>;

    static bool shouldRun(const std::vector<std::string>& arguments);
    // Makes the GUI application it draws with (offscreen) when there is none; main thread only.
    static int run(const std::vector<std::string>& arguments);

    // Writes the four files into `folder` (made with its parents when missing), passing each progress line to
    // `progress`. Main thread, inside its event loop, with a QGuiApplication; the movies are drawn and encoded on
    // pool threads. Throws FixtureError, Platform::FileError, Platform::JsonError or std::filesystem's error.
    static QCoro::Task<Analysis> author(std::filesystem::path folder, Progress progress);
};

} // namespace App
