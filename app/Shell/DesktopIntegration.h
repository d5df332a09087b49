#pragma once

// The application's desktop entry ("com.pallimor.Pallimor.desktop": opens "pallimor:" addresses and project bundles)
// with its D-Bus service file, and the project bundle's MIME type, put in place or brought up to date at each
// launch of a program that may register them for the user (Platform/desktop/HandlerRegistration.h): an installed one
// leaves them to its package. The entry is D-Bus activatable under the application's bus name (`ApplicationBus`):
// desktops hand it addresses over the session bus, never on a command line. The entry an older build wrote as
// "pallimor.desktop" is replaced.
//
// Whatever program launches, the user's own entry and service file go when the program they start is gone: a build
// that wrote them and was removed since would otherwise shadow the package's, and the desktop could no longer start
// Pallimor at all.

// The entry itself is PallimorCloud/Account/ApplicationIdentity.h's, which a sign-in registers too.

#include <QCoroTask>

#include <filesystem>

namespace App::DesktopIntegration {

// Returns at once; the files are checked and written on the thread pool. A failure, or a refusal for folders other
// users can write, leaves one warning in the log.
void refresh();
// The same for `executable`, resuming once the files are as they should be.
QCoro::Task<void> refreshFor(std::filesystem::path executable);

} // namespace App::DesktopIntegration
