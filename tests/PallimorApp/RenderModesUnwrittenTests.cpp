// Every render mode, run as a user runs it, with a folder planted where one of its pictures goes: the run names
// that picture, counts only what it wrote, and fails, so a script never takes a stale or missing picture for one
// that was drawn.

#include "app/Library/ProjectLibraryFixtures.h"
#include "app/Modes/WindowRenderMode.h"
#include "app/Popover/PopoverStateFixtures.h"
#include "app/Settings/SettingsFixtures.h"

#include "tests/PallimorApp/RunPallimor.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Mode {
    QStringList arguments; // after the folder
    std::string planted;   // a picture the mode writes
    QString word;
};

std::vector<Mode> modes() {
    const QString fixture = QString::fromStdString(TestSupport::editorFixture().descriptor.string());
    return {
        {{}, "popover-" + App::PopoverStateFixtures::all().front().first + "-dark.png", "render-popover"},
        {{}, "onboarding-signin-dark.png", "render-onboarding"},
        {{}, "library-" + App::ProjectLibraryFixtures::states().front().first + "-dark.png", "render-library"},
        {{}, "settings-" + App::SettingsFixtures::all().front().name + "-dark.png", "render-settings"},
        {{"--compact", "--fixture", fixture}, "editor-compact-ready-dark.png", "render-editor"},
    };
}

TEST(RenderModes, APictureThatCannotBeWrittenIsNamedAndFailsTheRun) {
    for (const Mode& mode : modes()) {
        SCOPED_TRACE(mode.word.toStdString());
        TestSupport::TempDir work;
        const fs::path shots = work / "shots";
        // A folder where the picture goes: nobody, root included, can write a file in its place.
        fs::create_directories(shots / mode.planted);
        auto run =
            TestSupport::runPallimor(QStringList{mode.word, QString::fromStdString(shots.string())} + mode.arguments);
        EXPECT_EQ(run.status, App::WindowRenderMode::notAllWrittenStatus) << run.standardError;
        EXPECT_NE(run.standardError.find("cannot write " + (shots / mode.planted).string()), std::string::npos)
            << run.standardError;
        EXPECT_NE(run.standardError.find("1 of "), std::string::npos) << run.standardError;
        EXPECT_TRUE(fs::is_directory(shots / mode.planted));
    }
}

} // namespace
