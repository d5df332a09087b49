#include "app/Popover/PopoverView.h"
#include "app/Recorder/PopoverContent.h"
#include "app/System/GlobalShortcuts.h"
#include "app/Updates/Updater.h"

#include "tests/PallimorApp/RecorderBench.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using App::PermissionState;
using TestSupport::pumpUntil;

// Every label of the popover as it shows now.
QStringList shownTexts(const App::PopoverContent& content) {
    QStringList texts;
    if (content.view() == nullptr) return texts;
    for (const QLabel* label : content.view()->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// The popover as the application binds it to the recorder: opened after a new record shortcut was chosen in
// Settings, its bottom line names that shortcut as the desktop writes it, and while the application's updater
// downloads, its banner says so.
TEST(PopoverContentEnv, ShowsTheShortcutChosenInSettingsAndTheUpdatersDownload) {
    App::RecorderModel::Dependencies dependencies;
    dependencies.permissionsProbe = [] {
        return App::PermissionsService::Snapshot{
            PermissionState::granted, PermissionState::granted, PermissionState::notDetermined, {}};
    };
    RecorderTest::Bench bench(std::move(dependencies));
    App::RecorderModel& model = *bench.model;
    App::Updater updater(App::UpdaterStatus::downloading("1.5.0", 0.4));
    model.setUpdater(&updater);
    App::PopoverContent content(model.popover(), {});

    // Through shortcuts the model does not follow, as another copy of the application would: read as it opens.
    App::GlobalShortcuts shortcuts(bench.settings, ":987654");
    shortcuts.setShortcut(App::RecordShortcut::name, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_7));
    model.popoverDidOpen();
    content.show();
    EXPECT_TRUE(pumpUntil([&] {
        QStringList texts = shownTexts(content);
        return texts.contains("Start / Stop  Ctrl+Alt+7") &&
               texts.contains(QStringLiteral("Update available \u2014 Pallimor 1.5.0"));
    })) << shownTexts(content).join(" | ").toStdString();
    model.popoverDidClose();
}

} // namespace
