#include "app/Updates/UpdaterStatus.h"

#include <QLocale>
#include <QTime>

#include <cmath>

namespace App {

std::string UpdaterStatus::lastCheckedNow() {
    return "today at " + QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat).toStdString();
}

std::optional<std::string> UpdaterStatus::downloadPercentLabel() const {
    const auto* downloading = as<Downloading>();
    if (downloading == nullptr) return std::nullopt;
    double fraction = downloading->fraction;
    // Negative and NaN fractions read as nothing done yet.
    long percent = fraction >= 1 ? 100 : (fraction > 0 ? std::lround(fraction * 100) : 0);
    return std::to_string(percent) + "%";
}

} // namespace App
