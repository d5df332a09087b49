#pragma once

#include <QLoggingCategory>

namespace App {

// The application's log: "pallimor.app". Warnings show and the rest stays off unless `QT_LOGGING_RULES` turns it on;
// a warning is one line with its context, for a failure handled without reaching the user.
const QLoggingCategory& appLog();

} // namespace App
