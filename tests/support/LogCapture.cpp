#include "tests/support/LogCapture.h"

#include <mutex>
#include <utility>

namespace TestSupport {
namespace {

std::mutex capturedMutex;
std::vector<std::pair<std::string, std::string>> captured; // category, line
QtMessageHandler passedOn = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        std::lock_guard lock(capturedMutex);
        captured.emplace_back(context.category ? context.category : "", message.toStdString());
    }
    if (passedOn) passedOn(type, context, message);
}

} // namespace

LogCapture::LogCapture(const char* rules) {
    QLoggingCategory::setFilterRules(QString::fromUtf8(rules));
    {
        std::lock_guard lock(capturedMutex);
        captured.clear();
    }
    passedOn = qInstallMessageHandler(&capture);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(passedOn);
    passedOn = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

std::vector<std::string> LogCapture::lines(const std::string& category) const {
    std::lock_guard lock(capturedMutex);
    std::vector<std::string> matching;
    for (const auto& [name, text] : captured)
        if (name == category) matching.push_back(text);
    return matching;
}

} // namespace TestSupport
