#include "app/Library/LibraryFormat.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cmath>
#include <vector>

namespace App::LibraryFormat {

namespace {

QDateTime localDateTime(LibraryDate date) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

// The C locale's names are the English abbreviations and AM/PM, whatever the user's language.
std::string formatDate(const QDateTime& date, const char* pattern) {
    return QLocale::c().toString(date, QString::fromLatin1(pattern)).toStdString();
}

std::string joinedParts(const std::vector<std::string>& parts) {
    std::string line;
    for (const auto& part : parts) {
        if (!line.empty()) line += " \u00B7 ";
        line += part;
    }
    return line;
}

} // namespace

std::string duration(double seconds) {
    auto total = static_cast<long long>(std::round(seconds));
    if (total < 3600) return QString::asprintf("%lld:%02lld", total / 60, total % 60).toStdString();
    return QString::asprintf("%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60).toStdString();
}

std::string size(int64_t bytes) {
    double mb = double(bytes) / 1'000'000.0;
    if (mb < 1000) return QString::asprintf("%.0f MB", std::round(mb)).toStdString();
    double gb = mb / 1000;
    return QString::asprintf(gb >= 10 ? "%.0f GB" : "%.1f GB", gb).toStdString();
}

std::string metaDate(LibraryDate date, LibraryDate now) {
    QDateTime when = localDateTime(date);
    QDateTime today = localDateTime(now);
    if (when.date() == today.date()) return "Today, " + formatDate(when, "h:mm AP");
    if (when.date() == today.date().addDays(-1)) return "Yesterday";
    qint64 days = when.date().daysTo(today.date());
    return formatDate(when, days > 6 ? "MMM d" : "ddd, MMM d");
}

std::string metaLine(const ProjectLibraryEntry& entry, LibraryDate now) {
    std::vector<std::string> parts;
    if (auto date = entry.createdAt ? entry.createdAt : entry.updatedAt) parts.push_back(metaDate(*date, now));
    if (entry.sizeBytes) parts.push_back(size(*entry.sizeBytes));
    if (entry.pixelWidth && entry.pixelHeight && *entry.pixelWidth >= 1 && *entry.pixelHeight >= 1) {
        parts.push_back(std::to_string(*entry.pixelWidth) + "\u00D7" + std::to_string(*entry.pixelHeight));
    } else if (entry.pendingMedia) {
        parts.push_back("Calculating\u2026");
    }
    if (entry.views && *entry.views >= 1) {
        parts.push_back(std::to_string(*entry.views) + (*entry.views == 1 ? " view" : " views"));
    }
    if (entry.interruptedCause) parts.push_back(*entry.interruptedCause);
    return joinedParts(parts);
}

} // namespace App::LibraryFormat
