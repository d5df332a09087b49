#include "tests/support/PulseTestSource.h"

#include <QProcess>
#include <QStringList>
#include <QUuid>

#include <stdexcept>
#include <thread>
#include <vector>

namespace TestSupport {

std::string pactl(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const auto& argument : arguments) list << QString::fromStdString(argument);
    QProcess process;
    process.start("pactl", list);
    if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error("pactl " + list.join(' ').toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    }
    return process.readAllStandardOutput().trimmed().toStdString();
}

PulseTestSource::PulseTestSource(int frequencyHz) {
    id_ = "pallimor_test_" + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    module_ =
        pactl({"load-module", "module-sine-source", "source_name=" + id_, "frequency=" + std::to_string(frequencyHz)});
}

PulseTestSource::~PulseTestSource() {
    try {
        remove();
    } catch (const std::exception&) {
        // The test environment ends with the test run; a source left over dies with its server.
    }
}

void PulseTestSource::remove() {
    if (module_.empty()) return;
    std::string module = std::move(module_);
    module_.clear();
    pactl({"unload-module", module});
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace TestSupport
