#include "app/Editor/Sound/VoiceoverLevel.h"

#include <algorithm>
#include <cmath>

namespace App {
namespace {

constexpr double meterFloorDB = -45;
constexpr double meterRangeDB = 35;
constexpr double levelFall = 0.82;
constexpr float silentPeakDB = -120;

} // namespace

double VoiceoverLevel::meterValue(float peak) {
    const double db = peak > 0 ? 20 * std::log10(double(peak)) : double(silentPeakDB);
    const double value = (db - meterFloorDB) / meterRangeDB;
    if (std::isnan(value)) return 0;
    return std::max(std::min(value, 1.0), 0.0);
}

double VoiceoverLevel::nextLevel(double current, double value) {
    if (value > current) return value;
    return (1 - levelFall) * value + levelFall * current;
}

} // namespace App
