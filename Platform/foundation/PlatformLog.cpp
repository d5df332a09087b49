#include "Platform/foundation/PlatformLog.h"

namespace Platform {

namespace {
Q_LOGGING_CATEGORY(platformCategory, "pallimor.platform", QtWarningMsg)
// QtFatalMsg as the threshold turns every level off until a rule turns it on.
Q_LOGGING_CATEGORY(ffmpegCategory, "pallimor.ffmpeg", QtFatalMsg)
} // namespace

const QLoggingCategory& platformLog() { return platformCategory(); }
const QLoggingCategory& ffmpegLog() { return ffmpegCategory(); }

} // namespace Platform
