#include "app/Modes/FacecamProbe.h"

#include <QProcess>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace App::FacecamProbe {
namespace {

double number(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    return value;
}

const nlohmann::json* stringMember(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    return &*found;
}

} // namespace

Result parse(const std::string& output) {
    const nlohmann::json top = nlohmann::json::parse(output, nullptr, false);
    if (top.is_discarded() || !top.is_object()) return {};
    nlohmann::json streams = nlohmann::json::array();
    if (auto found = top.find("streams"); found != top.end() && found->is_array()) streams = *found;
    Result result;
    for (const auto& stream : streams)
        if (const auto* type = stringMember(stream, "codec_type"); type && *type == "video") {
            result.hasVideo = true;
            break;
        }
    std::string durationText = "0";
    const nlohmann::json* formatDuration = nullptr;
    if (auto format = top.find("format"); format != top.end()) formatDuration = stringMember(*format, "duration");
    if (formatDuration) {
        durationText = formatDuration->get<std::string>();
    } else {
        for (const auto& stream : streams)
            if (const auto* duration = stringMember(stream, "duration")) {
                durationText = duration->get<std::string>();
                break;
            }
    }
    result.duration = number(durationText);
    return result;
}

Result probe(const std::filesystem::path& movie, const std::function<void(const std::string&)>& onLaunchFailure) {
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(QStringLiteral("/usr/bin/env"),
               {QStringLiteral("ffprobe"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                QStringLiteral("json"), QStringLiteral("-show_entries"),
                QStringLiteral("format=duration:stream=codec_type,duration"), QString::fromStdString(movie.string())});
    if (!tool.waitForStarted(-1)) {
        if (onLaunchFailure) onLaunchFailure(tool.errorString().toStdString());
        return {};
    }
    tool.waitForFinished(-1);
    return parse(tool.readAllStandardOutput().toStdString());
}

bool longEnough(double duration, double takeSeconds, std::optional<int64_t> offsetMs) {
    const double expected = takeSeconds - double(offsetMs.value_or(0)) / 1000.0;
    if (expected < 0) return duration >= 0;
    // The bound is inclusive; the tolerance keeps a length printed with two decimals on the right side of it.
    return duration >= 0.7 * expected - 1e-9;
}

bool passes(const Result& result, double takeSeconds, std::optional<int64_t> offsetMs) {
    return result.hasVideo && longEnough(result.duration, takeSeconds, offsetMs);
}

std::string offsetText(std::optional<int64_t> offsetMs) {
    return offsetMs ? std::to_string(*offsetMs) + "ms" : std::string("n/a");
}

} // namespace App::FacecamProbe
