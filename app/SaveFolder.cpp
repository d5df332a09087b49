#include "app/SaveFolder.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace App {

std::filesystem::path saveFolder() {
    QVariant stored = QSettings().value(QStringLiteral("com.pallimor.pref.saveLocation"));
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty()) {
        return stored.toString().toStdString();
    }
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty()) movies = QDir::tempPath();
    return std::filesystem::path(movies.toStdString()) / "Pallimor";
}

} // namespace App
