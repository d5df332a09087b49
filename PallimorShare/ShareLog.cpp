#include "PallimorShare/ShareLog.h"

namespace PallimorShare {

namespace {
Q_LOGGING_CATEGORY(shareLogCategory, "pallimor.share", QtWarningMsg)
} // namespace

const QLoggingCategory& shareLog() { return shareLogCategory(); }

} // namespace PallimorShare
