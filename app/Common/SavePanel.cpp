#include "app/Common/SavePanel.h"

#include "Platform/foundation/NameFromWords.h"

#include <QStringList>

#include <filesystem>

namespace App {

void SavePanel::accept() {
    const QStringList files = selectedFiles();
    if (files.size() == 1 &&
        Platform::NameFromWords::nameRefusal(std::filesystem::path(files.constFirst().toStdString()))) {
        // Past Qt's own checks, which would keep the dialog open and say nothing.
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

} // namespace App
