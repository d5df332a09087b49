#include "app/Common/AppLog.h"

namespace App {

Q_LOGGING_CATEGORY(appCommonLog, "pallimor.app.common", QtWarningMsg)
Q_LOGGING_CATEGORY(appUpdatesLog, "pallimor.app.updates", QtWarningMsg)
Q_LOGGING_CATEGORY(appSystemLog, "pallimor.app.system", QtWarningMsg)
Q_LOGGING_CATEGORY(appOverlaysLog, "pallimor.app.overlays", QtWarningMsg)
Q_LOGGING_CATEGORY(appLibraryLog, "pallimor.app.library", QtWarningMsg)
Q_LOGGING_CATEGORY(appRecorderLog, "pallimor.app.recorder", QtWarningMsg)
Q_LOGGING_CATEGORY(appSettingsLog, "pallimor.app.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(appOnboardingLog, "pallimor.app.onboarding", QtWarningMsg)
Q_LOGGING_CATEGORY(appEditorLog, "pallimor.app.editor", QtWarningMsg)
Q_LOGGING_CATEGORY(appShellLog, "pallimor.app.shell", QtWarningMsg)

} // namespace App
