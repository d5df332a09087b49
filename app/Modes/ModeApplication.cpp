#include "app/Modes/ModeApplication.h"

#include <QApplication>
#include <QGuiApplication>

#include <clocale>

namespace App::ModeApplication {

std::unique_ptr<QCoreApplication> make(Kind kind, Screen screen) {
    if (QCoreApplication::instance()) return nullptr;
    // Qt keeps the argument count and vector for the application's whole life.
    static char name[] = "pallimor", platformOption[] = "-platform", platform[] = "offscreen";
    static char* arguments[] = {name, platformOption, platform, nullptr};
    static int count = 0;
    count = screen == Screen::offscreen ? 3 : 1;
    std::unique_ptr<QCoreApplication> application;
    switch (kind) {
    case Kind::core:
        application = std::make_unique<QCoreApplication>(count, arguments);
        break;
    case Kind::gui:
        application = std::make_unique<QGuiApplication>(count, arguments);
        break;
    case Kind::widgets:
        application = std::make_unique<QApplication>(count, arguments);
        break;
    }
    std::setlocale(LC_ALL, "C");
    return application;
}

} // namespace App::ModeApplication
