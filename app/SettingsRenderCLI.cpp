#include "app/SettingsRenderCLI.h"

#include "Platform/AutostartEntry.h"
#include "Platform/TextFormat.h"
#include "app/DeveloperMode.h"
#include "app/DeveloperModeArguments.h"
#include "app/LaunchAtLogin.h"
#include "app/UI/SettingsFixtures.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <memory>

namespace App {

namespace {

constexpr double settingsRenderScale = 2.0;

// Widgets need a GUI application; with no window to show, the offscreen platform serves, display or not.
std::unique_ptr<QApplication> makeSettingsRenderApplication() {
    if (QCoreApplication::instance()) return nullptr;
    static int argc = 3;
    static char name[] = "pallimor", platformOption[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, platformOption, platform, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    std::setlocale(LC_ALL, "C"); // the texts of this mode never follow the user's locale
    return application;
}

QColor settingsBackdrop(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(12, 11, 10) : QColor(199, 196, 190);
}

// The view at 600 points wide and its own height, on the appearance's backdrop.
QImage renderSettings(Preferences& pref, const SettingsFixture& fixture, ColorScheme scheme, bool launchAtLogin) {
    std::unique_ptr<QWidget> view(SettingsFixtures::view(pref, fixture, scheme, launchAtLogin));
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    QCoreApplication::processEvents();
    int height = view->layout()->hasHeightForWidth() ? view->layout()->totalHeightForWidth(600)
                                                     : view->layout()->totalSizeHint().height();
    view->resize(600, std::max(420, height));
    QCoreApplication::processEvents();
    QImage image(QSize(view->width(), view->height()) * settingsRenderScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(settingsRenderScale);
    image.fill(settingsBackdrop(scheme));
    view->render(&image);
    return image;
}

} // namespace

bool SettingsRenderCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

int SettingsRenderCLI::run(const std::vector<std::string>& arguments) {
    auto application = makeSettingsRenderApplication();
    std::filesystem::path folder = DeveloperModeArguments::absoluteFolder(
        DeveloperModeArguments::folderArgument(arguments).value_or(defaultFolder));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) std::fprintf(stderr, "render-settings: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
    QTemporaryDir scratch;
    auto defaults = std::make_shared<QSettings>(
        scratch.filePath(
            QStringLiteral("settings-render-%1.conf").arg(QString::fromStdString(Platform::newUuidString()))),
        QSettings::IniFormat);
    Preferences pref(defaults);
    bool launchAtLogin = Platform::isAutostartEnabled(LaunchAtLogin::standardEntry().file);
    int rendered = 0;
    int written = 0;
    for (const SettingsFixture& fixture : SettingsFixtures::all()) {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            QImage image = renderSettings(pref, fixture, scheme, launchAtLogin);
            if (image.isNull()) continue;
            ++rendered;
            std::filesystem::path file =
                folder / ("settings-" + fixture.name + (scheme == ColorScheme::dark ? "-dark" : "-light") + ".png");
            if (image.save(QString::fromStdString(file.string()), "PNG"))
                ++written;
            else
                std::fprintf(stderr, "render-settings: cannot write %s\n", file.c_str());
        }
    }
    std::printf("rendered %d settings screenshots \u2192 %s\n", rendered, folder.c_str());
    return written > 0 ? 0 : 1;
}

} // namespace App
