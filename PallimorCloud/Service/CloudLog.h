#pragma once

// The cloud client's log: "pallimor.cloud". Warnings show and the rest stays off unless `QT_LOGGING_RULES` turns it on;
// a warning is one line with its context, for a failure handled without reaching the user.

#include <QLoggingCategory>

namespace PallimorCloud {

const QLoggingCategory& cloudLog();

} // namespace PallimorCloud
