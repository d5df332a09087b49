#include "Editor/Foundation/EditorLog.h"

namespace Editor {

namespace {
Q_LOGGING_CATEGORY(editorLogCategory, "pallimor.editor", QtWarningMsg)
} // namespace

const QLoggingCategory& editorLog() { return editorLogCategory(); }

} // namespace Editor
