#include "app/Settings/SettingsData.h"

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace App {

namespace {

// The first `count` user-perceived characters of `text`.
QString leadingGraphemes(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (int taken = 0; taken < count; ++taken) {
        qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = static_cast<int>(next);
    }
    return text.left(end);
}

std::string menuLabel(const std::optional<std::string>& selected, const std::vector<DeviceChoice>& options,
                      const std::string& systemDefault) {
    if (!selected) return systemDefault;
    for (const DeviceChoice& option : options)
        if (option.id == *selected) return option.name;
    return systemDefault;
}

} // namespace

std::string SettingsData::accountInitials() const {
    // Only U+0020 separates words; a tab or other white space belongs to the word.
    QStringList words = QString::fromStdString(accountName).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString initials;
    if (!words.isEmpty()) {
        for (qsizetype index = 0; index < std::min<qsizetype>(words.size(), 2); ++index)
            initials += leadingGraphemes(words[index], 1);
    } else {
        initials = leadingGraphemes(QString::fromStdString(accountEmail), 2);
    }
    return initials.toUpper().toStdString();
}

std::string SettingsData::micMenuLabel() const { return menuLabel(selectedMicID, micOptions, micName); }

std::string SettingsData::cameraMenuLabel() const { return menuLabel(selectedCameraID, cameraOptions, cameraName); }

} // namespace App
