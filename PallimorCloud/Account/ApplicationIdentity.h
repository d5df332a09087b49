#pragma once

// The application as the desktop knows it: the desktop entry that opens "pallimor:" addresses and project bundles,
// whose name is also the application's name on the session bus (reverse DNS). The running application brings the
// entry up to date at each launch and a sign-in registers it for the "pallimor:" scheme: both write this one entry,
// so neither undoes the other, and the callback with its token reaches the application over the session bus, or
// through the entry's launcher on a desktop that runs the entry's command: never on the program's command line.

#include "Platform/desktop/ApplicationEntry.h"

#include <filesystem>

namespace PallimorCloud {

struct ApplicationIdentity {
    static constexpr const char* entryName = "com.pallimor.Pallimor";
    static constexpr const char* bundleMimeType = "application/x-pallimor-project";
    // The launcher beside the executable that the entry runs for addresses and bundles, on desktops that start the
    // entry's command instead of calling the application over the bus: it takes a sign-in address off its own
    // command line at once and hands it to the program through a descriptor (app/Launcher/pallimor-open.c).
    static constexpr const char* openerName = "pallimor-open";
    // What a sign-in of an older build registered for the scheme alone (its address on the command line).
    static constexpr const char* formerHandlerName = "pallimor-url-handler";

    // The D-Bus activatable entry for this executable. It replaces the entries older builds wrote for it
    // ("pallimor.desktop", "pallimor-url-handler.desktop") and only those.
    static Platform::ApplicationEntry desktopEntry(const std::filesystem::path& executable);
};

} // namespace PallimorCloud
