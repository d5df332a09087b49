#include "tests/support/TestPaths.h"

namespace TestSupport {

QString pallimorExecutable() { return QStringLiteral(PALLIMOR_EXECUTABLE); }

QString pallimorOpenExecutable() { return QStringLiteral(PALLIMOR_OPEN_EXECUTABLE); }

QString voiceoverTakeExecutable() { return QStringLiteral(PALLIMOR_VOICEOVER_TAKE_EXECUTABLE); }
QString statusNotifierHostExecutable() { return QStringLiteral(PALLIMOR_STATUS_NOTIFIER_HOST_EXECUTABLE); }

std::filesystem::path fixturesFolder() { return PALLIMOR_FIXTURES_DIR; }

std::filesystem::path packagingFolder() { return PALLIMOR_PACKAGING_DIR; }

} // namespace TestSupport
