#include "tests/support/PulseTestSource.h"

#include <QProcess>
#include <QStringList>
#include <QUuid>

#include <stdexcept>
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
    std::string token = QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
    id_ = "pallimor_test_" + token;
    name_ = "Test Microphone " + token;
    std::string output = "pallimor_test_output_" + token;
    try {
        modules_.push_back(pactl({"load-module", "module-null-sink", "sink_name=" + output,
                                  "sink_properties=device.description=TestOutput" + token}));
        modules_.push_back(
            pactl({"load-module", "module-sine", "sink=" + output, "frequency=" + std::to_string(frequencyHz)}));
        modules_.push_back(pactl({"load-module", "module-remap-source", "master=" + output + ".monitor",
                                  "source_name=" + id_, "source_properties='device.description=\"" + name_ + "\"'"}));
    } catch (...) {
        unloadAll();
        throw;
    }
}

PulseTestSource::~PulseTestSource() { unloadAll(); }

void PulseTestSource::unloadAll() {
    // Newest first: the microphone, then the tone, then the output it played into.
    while (!modules_.empty()) {
        std::string module = modules_.back();
        modules_.pop_back();
        try {
            pactl({"unload-module", module});
        } catch (const std::exception&) {
            // The test environment ends with the test run; a module left over dies with its server.
        }
    }
}

void PulseTestSource::remove() {
    if (modules_.size() < 3) return;
    std::string microphone = modules_.back();
    modules_.pop_back();
    pactl({"unload-module", microphone});
}

} // namespace TestSupport
