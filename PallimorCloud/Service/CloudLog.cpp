#include "PallimorCloud/Service/CloudLog.h"

namespace PallimorCloud {

namespace {
Q_LOGGING_CATEGORY(cloudLogCategory, "pallimor.cloud", QtWarningMsg)
} // namespace

const QLoggingCategory& cloudLog() { return cloudLogCategory(); }

} // namespace PallimorCloud
