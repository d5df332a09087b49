#include "app/Common/RecordingsLocation.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace App {

std::filesystem::path RecordingsLocation::directory() { return videosFolder() / "Pallimor"; }

std::filesystem::path RecordingsLocation::videosFolder() {
    auto movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return movies.isEmpty() ? QDir::tempPath().toStdString() : movies.toStdString();
}

std::filesystem::path RecordingsLocation::saveFolder(const QSettings& settings) {
    QVariant stored = settings.value("com.pallimor.pref.saveLocation");
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        return std::filesystem::path(stored.toString().toStdString());
    return directory();
}

} // namespace App
