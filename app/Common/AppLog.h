#pragma once

// The application's logs, one category a room: "pallimor.app.<room>" ("pallimor.app.editor",
// "pallimor.app.recorder", ...), so a room's lines can be turned on alone ("pallimor.app.recorder.info=true") or all
// together ("pallimor.app.*=true"). Warnings show and the rest stays off unless `QT_LOGGING_RULES` turns it on; a
// warning is one line with its context, for a failure handled without reaching the user. A room logs on its own
// category only (scripts/check-include-order checks). A room with nothing to log has no category: the popover has
// nothing to log yet, and the command-line modes write to the terminal themselves.

#include <QLoggingCategory>

namespace App {

Q_DECLARE_LOGGING_CATEGORY(appCommonLog)
Q_DECLARE_LOGGING_CATEGORY(appUpdatesLog)
Q_DECLARE_LOGGING_CATEGORY(appSystemLog)
Q_DECLARE_LOGGING_CATEGORY(appOverlaysLog)
Q_DECLARE_LOGGING_CATEGORY(appLibraryLog)
Q_DECLARE_LOGGING_CATEGORY(appRecorderLog)
Q_DECLARE_LOGGING_CATEGORY(appSettingsLog)
Q_DECLARE_LOGGING_CATEGORY(appOnboardingLog)
Q_DECLARE_LOGGING_CATEGORY(appEditorLog)
Q_DECLARE_LOGGING_CATEGORY(appShellLog)

} // namespace App
