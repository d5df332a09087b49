// A session that ends (a logout's SIGTERM) while the real application records a take.

#include "CaptureEngine/Movie/RecoveryService.h"
#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"
#include "tests/support/ProcessSignal.h"
#include "tests/support/TakeMovieChecks.h"

#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include <signal.h>

namespace fs = std::filesystem;
using ApplicationEnvSupport::ApplicationEnv;
using ApplicationEnvSupport::waitUntil;

namespace {

std::optional<fs::path> takeMarkerIn(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".recording") return entry.path();
    return std::nullopt;
}

class SessionEndEnv : public ApplicationEnv {
protected:
    fs::path recordings() const { return temp / "home" / "Videos" / "Pallimor"; }

    // Starts the application and a take with the record shortcut, and waits until pictures are on disk: what a quit
    // cuts short is then a take that holds something. `movie` is the take's.
    void startATake(fs::path& movie) {
        startApplication();
        ASSERT_FALSE(waitForOurWindows("Pallimor Library").empty()); // launching has finished
        xdotool({"key", "ctrl+shift+r"});
        ASSERT_TRUE(waitUntil([&] { return takeMarkerIn(recordings()).has_value(); }))
            << application.readAllStandardError().toStdString();
        movie = fs::path(*takeMarkerIn(recordings())).replace_extension(".mp4");
        ASSERT_TRUE(waitUntil(
            [&] { return CaptureEngine::RecoveryService::probeMovie(movie).videoTrackCount.value_or(0) > 0; }, 60'000))
            << application.readAllStandardError().toStdString();
    }

    // The application has ended with status 0, the take finished as Stop finishes it (its movie finished, its pointer
    // track written, its marker gone) and registered as the store's `takes`th project, not one "stopped
    // unexpectedly".
    void expectEndedWithTheTakeFinished(const fs::path& movie, size_t takes) {
        // waitForFinished is false for a process that has already been reaped.
        ASSERT_TRUE(application.state() == QProcess::NotRunning || application.waitForFinished(60'000))
            << "still running a minute after the quit";
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(application.exitCode(), 0) << application.readAllStandardError().toStdString();

        EXPECT_FALSE(takeMarkerIn(recordings())) << "the take was finished, not left for the recovery sweep";
        EXPECT_GT(TestSupport::videoSeconds(movie), 0.0) << "the movie says how long it lasts: it was finished";
        Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
        const auto projects = store.projects();
        ASSERT_EQ(projects.size(), takes);
        std::optional<Editor::ProjectStore::ProjectListItem> project;
        for (const auto& each : projects)
            if (each.recordingPath && fs::path(*each.recordingPath) == movie) project = each;
        ASSERT_TRUE(project) << movie;
        EXPECT_EQ(project->interruptedCause, std::nullopt);
        const auto recording = store.recording(project->id);
        ASSERT_TRUE(recording && recording->cursorTelemetryPath) << "the pointer track is the project's";
        EXPECT_GT(fs::file_size(*recording->cursorTelemetryPath), 0u);
    }
};

} // namespace

// A logout sends SIGTERM, and may send it (or SIGHUP) again while the application finishes: the take under way ends as
// Stop ends it (its movie finished, its pointer track written, its marker gone) and becomes a project as any finished
// take does, not one "stopped unexpectedly"; then the application exits 0. SIGINT (Ctrl-C in a terminal) is the same.
TEST_F(SessionEndEnv, ASessionThatEndsDuringATakeFinishesItAsStopDoes) {
    const struct {
        const char* name;
        int signal;
        bool againWhileStopping;
    } rows[] = {{"one SIGTERM", SIGTERM, false},
                {"SIGTERM again while the take stops", SIGTERM, true},
                {"Ctrl-C", SIGINT, false}};
    // The application says when it has begun to finish the take.
    env.set("QT_LOGGING_RULES", "pallimor.app.recorder.info=true");
    size_t takes = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::path movie;
        startATake(movie);
        if (HasFatalFailure()) return;
        TestSupport::signalProcess(application, row.signal);
        if (row.againWhileStopping) {
            std::string said;
            ASSERT_TRUE(waitUntil([&] {
                application.waitForReadyRead(100); // reads what both channels have
                said += application.readAllStandardError().toStdString();
                return said.find("Quitting: the take under way") != std::string::npos;
            })) << said;
            // It may have finished already: the process is reaped only on this thread, so this state holds.
            if (application.state() == QProcess::Running) {
                TestSupport::signalProcess(application, row.signal);
                TestSupport::signalProcess(application, SIGHUP);
            }
        }
        expectEndedWithTheTakeFinished(movie, ++takes);
        stop(application);
    }
}

// A quit the person asks for (the status menu's "Quit Pallimor", or its keys, Ctrl+Q, in any window) during a take is
// not a crash: the take ends as Stop ends it and becomes a project as any finished take does, with its pointer track,
// and then the application exits 0.
TEST_F(SessionEndEnv, QuittingDuringATakeFinishesItAsStopDoes) {
    fs::path movie;
    startATake(movie);
    if (HasFatalFailure()) return;
    const auto library = waitForOurWindows("Pallimor Library");
    ASSERT_FALSE(library.empty());
    xdotool({"windowfocus", "--sync", QString::fromStdString(library.front())});
    xdotool({"key", "ctrl+q"});
    expectEndedWithTheTakeFinished(movie, 1);
}
