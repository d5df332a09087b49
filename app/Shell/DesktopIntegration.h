#pragma once

// The application's desktop entry ("com.pallimor.Pallimor.desktop": opens "pallimor:" addresses and project bundles)
// with its D-Bus service file, and the project bundle's MIME type, put in place or brought up to date at each
// launch of a program that may register them for the user (Platform/HandlerRegistration.h): an installed one leaves
// them to its package. The entry is D-Bus activatable under the application's bus name (`ApplicationBus`):
// desktops hand it addresses over the session bus, never on a command line. The entry an older build wrote as
// "pallimor.desktop" is replaced.

// The entry itself is PallimorCloud/ApplicationIdentity.h's, which a sign-in registers too.

namespace App::DesktopIntegration {

// Returns at once; the files are checked and written on the thread pool. A failure, or a refusal for folders other
// users can write, leaves one warning in the log.
void refresh();

} // namespace App::DesktopIntegration
