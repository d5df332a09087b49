#include "app/Common/UserDefaults.h"

namespace App {

std::shared_ptr<QSettings> UserDefaults::standard() {
    // Named outright rather than through the application's organisation name, so that every mode of the program,
    // the command-line ones included, reads the same file.
    return std::make_shared<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pallimor"),
                                       QStringLiteral("Pallimor"));
}

} // namespace App
