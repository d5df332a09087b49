#include "app/UI/Editor/EditorTimeLabels.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

namespace App {

namespace {

// Whole units of a time, rounded down. A time too large for 64 bits has no meaningful label: it is held at the
// largest whole count, so the text stays a well-formed (if absurd) time instead of an overflowed one.
std::int64_t wholeTimeUnits(double value) {
    constexpr double limit = 9223372036854774784.0; // the largest double below 2^63
    double floored = std::floor(value);
    if (floored >= limit) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(floored);
}

} // namespace

std::string editorTimeLabel(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "0:00";
    std::int64_t s = wholeTimeUnits(seconds);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60))
        .toStdString();
}

std::string editorPreciseTimeLabel(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "0:00.0";
    std::int64_t t = wholeTimeUnits(seconds * 10);
    return QString::asprintf("%lld:%02lld.%lld", static_cast<long long>(t / 600), static_cast<long long>((t / 10) % 60),
                             static_cast<long long>(t % 10))
        .toStdString();
}

} // namespace App
