#include "CaptureEngine/Foundation/CaptureLog.h"

namespace CaptureEngine {

namespace {
Q_LOGGING_CATEGORY(captureLogCategory, "pallimor.capture", QtWarningMsg)
} // namespace

const QLoggingCategory& captureLog() { return captureLogCategory(); }

} // namespace CaptureEngine
