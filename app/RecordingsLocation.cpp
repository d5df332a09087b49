#include "app/RecordingsLocation.h"

#include <QDir>
#include <QStandardPaths>

namespace App {

std::filesystem::path RecordingsLocation::directory() {
    auto movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    std::filesystem::path base = movies.isEmpty() ? QDir::tempPath().toStdString() : movies.toStdString();
    return base / "Pallimor";
}

} // namespace App
