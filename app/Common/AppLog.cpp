#include "app/Common/AppLog.h"

namespace App {

Q_LOGGING_CATEGORY(appLogCategory, "pallimor.app", QtWarningMsg)

const QLoggingCategory& appLog() { return appLogCategory(); }

} // namespace App
