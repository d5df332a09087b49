#pragma once

// The editor's log: "pallimor.editor". Warnings show and the rest stays off unless `QT_LOGGING_RULES` turns it on; a
// warning is one line with its context, for a failure handled without reaching the user.

#include <QLoggingCategory>

namespace Editor {

const QLoggingCategory& editorLog();

} // namespace Editor
