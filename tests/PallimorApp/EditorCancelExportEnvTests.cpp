// "Cancel export" pressed in the running editor window while a minute-long export renders, as a person presses it:
// the pointer goes down on the button found by its accessible name, stays down across several of the export's
// progress updates, and comes up on it. The press must reach the button that took it (the panel changes its
// progress in place, it does not make its widgets again), the button keeps the keyboard focus meanwhile, and the
// cancelled export leaves the chosen file as it was and nothing of its own beside it.
//
// The widgets need a real display and the test executable runs on the offscreen platform: the work runs in a child
// process of this executable on an X display of its own (xcb), which reports each stage on standard output.

#include "tests/PallimorApp/ChildOnPrivateDisplay.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/PallimorApp/SharedEditorProject.h"

#include "app/Common/Detached.h"
#include "app/Editor/Window/EditorWindowController.h"

#include "tests/support/BlockOn.h"
#include "tests/support/FolderContents.h"
#include "tests/support/PrivateXDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <string>

using App::EditorViewModel;
using EditorViewModelTest::modelDeadlineMs;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;
namespace fs = std::filesystem;

namespace {

constexpr const char* cancelChildVariable = "PALLIMOR_EDITOR_CANCEL_EXPORT_CHILD";
constexpr double projectSeconds = 60;

void runXdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(10'000);
}

// The window's button with that accessible name, as an assistive reader finds it; null when there is none.
QAbstractButton* buttonNamed(const QWidget& root, const QString& accessibleName) {
    for (auto* button : root.findChildren<QAbstractButton*>())
        if (button->accessibleName() == accessibleName && button->isVisible()) return button;
    return nullptr;
}

} // namespace

// Runs only as the child of EditorCancelExportEnv, on the X display.
TEST(EditorCancelExportChild, CancelExportTakesAPressThatSpansProgressUpdates) {
    if (!std::getenv(cancelChildVariable)) GTEST_SKIP() << "runs only as the child of EditorCancelExportEnv";
    EditorExportShareTest::SharedProject project;
    EditorViewModel& model = *project.model;
    auto* coordinator = model.coordinatorOutsideWindow();
    ASSERT_TRUE(coordinator);

    // The six-second fixture recording, added again until the project is a minute long.
    ASSERT_TRUE(coordinator->clips().screenVideoURL());
    const fs::path recording = *coordinator->clips().screenVideoURL();
    for (int added = 0; added < 12 && coordinator->timeline().outputDuration() < projectSeconds - 0.5; ++added) {
        auto adding =
            coordinator->clips().addClip(recording, Editor::EditorCoordinator::AddedClipKind::file, "Fixture again",
                                         std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt);
        ASSERT_TRUE(TestSupport::blockOn(std::move(adding)));
    }
    model.afterEdit();
    ASSERT_NEAR(coordinator->timeline().outputDuration(), projectSeconds, 0.5);

    // A file the user chose to replace; the cancelled export must leave it as it was.
    const fs::path folder = project.temp / "exports";
    fs::create_directories(folder);
    const fs::path destination = folder / "earlier.mp4";
    std::ofstream(destination, std::ios::binary) << "an earlier export";

    App::EditorWindowController controller(std::move(project.model), "Pallimor \u2014 fixture", [] {});
    controller.raise();
    const QWidget& window = *controller.window();
    ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }, modelDeadlineMs));
    pumpFor(500);

    model.exportModel().openExportPanel();
    int progressUpdates = 0;
    QObject::connect(&model.exportModel(), &App::EditorExportModel::changed, &window, [&] {
        if (model.exportModel().phase().kind == App::EditorExportPhase::Kind::rendering &&
            model.exportModel().phase().progress > 0)
            ++progressUpdates;
    });
    App::runDetached(model.exportModel().startExport(destination));
    ASSERT_TRUE(pumpUntil([&] { return progressUpdates > 0 && buttonNamed(window, "Cancel export"); }, 60'000))
        << "the export renders and the panel offers to cancel it";
    pumpFor(300); // laid out and painted
    QPointer<QAbstractButton> cancel = buttonNamed(window, "Cancel export");
    ASSERT_TRUE(cancel);
    std::cout << "rendering" << std::endl;

    cancel->setFocus(Qt::OtherFocusReason);
    const int focusedAt = progressUpdates;
    ASSERT_TRUE(pumpUntil([&] { return progressUpdates >= focusedAt + 3; }, 30'000)) << "the progress moves on";
    ASSERT_TRUE(cancel) << "the button outlived the progress updates";
    EXPECT_EQ(window.focusWidget(), cancel.data()) << "the keyboard focus stayed on the button";
    std::cout << "focus kept" << std::endl;

    // The press stays down across progress updates, then comes up where it went down.
    const QPoint centre = cancel->mapToGlobal(cancel->rect().center());
    runXdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
    pumpFor(60);
    runXdotool({"mousedown", "1"});
    const int pressedAt = progressUpdates;
    ASSERT_TRUE(pumpUntil([&] { return progressUpdates >= pressedAt + 3; }, 30'000))
        << "progress arrived while the button was held";
    ASSERT_EQ(model.exportModel().phase().kind, App::EditorExportPhase::Kind::rendering)
        << "still exporting when released";
    runXdotool({"mouseup", "1"});

    ASSERT_TRUE(pumpUntil([&] { return !model.exportModel().isExporting(); }, 60'000)) << "the export stopped";
    EXPECT_EQ(model.exportModel().phase().kind, App::EditorExportPhase::Kind::idle)
        << model.exportModel().phase().message;
    EXPECT_EQ(TestSupport::bytesOf(destination), "an earlier export") << "the chosen file is untouched";
    EXPECT_EQ(TestSupport::namesIn(folder), std::set<std::string>{"earlier.mp4"})
        << "the export left no temporary file";
    std::cout << "cancelled" << std::endl;
}

TEST(EditorCancelExportEnv, CancelExportStopsAMinuteLongExportFromTheRunningWindow) {
    // The pointer, the clipboard and the windows of this test are nobody else's.
    TestSupport::runChildOnPrivateDisplay(cancelChildVariable, "EditorCancelExportChild.*", 280'000,
                                          {"rendering", "focus kept", "cancelled"});
}
