#pragma once

#include <QLoggingCategory>

namespace App {

// The application's log: "pallimor.app".
const QLoggingCategory& appLog();

} // namespace App
