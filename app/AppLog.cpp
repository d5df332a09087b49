#include "app/AppLog.h"

namespace App {

Q_LOGGING_CATEGORY(appLogCategory, "pallimor.app")

const QLoggingCategory& appLog() { return appLogCategory(); }

} // namespace App
