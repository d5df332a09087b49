#include "Editor/Captions/SpeechEngine.h"

#include "Editor/Foundation/CaptionTime.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace Editor {

std::optional<TimelineCaptionWord> SpeechEngine::shapeWord(const std::string& text, double start, double end) {
    QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.isEmpty() || !std::isfinite(start) || !std::isfinite(end)) return std::nullopt;
    start = std::max(start, 0.0);
    end = std::max({end, 0.0, start});
    return TimelineCaptionWord{CaptionTime::roundedToMilliseconds(start), CaptionTime::roundedToMilliseconds(end),
                               trimmed.toStdString()};
}

std::optional<double> SpeechEngine::progressAfterWord(double wordEnd, double duration) {
    if (!(duration > 0)) return std::nullopt;
    return std::min(0.99, 0.05 + (wordEnd * 0.94) / duration);
}

std::string SpeechEngine::languageDisplayName(const QLocale& locale) {
    QString language = locale.nativeLanguageName();
    QString territory = locale.nativeTerritoryName();
    if (language.isEmpty()) return locale.bcp47Name().toStdString();
    if (territory.isEmpty()) return language.toStdString();
    return (language + " (" + territory + ")").toStdString();
}

} // namespace Editor
