#pragma once

// The share flow's log: "pallimor.share". Warnings show and the rest stays off unless `QT_LOGGING_RULES` turns it on; a
// warning is one line with its context, for a failure handled without reaching the user.

#include <QLoggingCategory>

namespace PallimorShare {

const QLoggingCategory& shareLog();

} // namespace PallimorShare
