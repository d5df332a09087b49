#include "PallimorCloud/Account/ApplicationIdentity.h"

#include "PallimorCloud/Service/PallimorConfig.h"

namespace PallimorCloud {

Platform::ApplicationEntry ApplicationIdentity::desktopEntry(const std::filesystem::path& executable) {
    Platform::ApplicationEntry made;
    made.entryName = entryName;
    made.dbusActivatable = true;
    made.formerEntryNames = {"pallimor"};
    made.formerSchemeHandlerNames = {formerHandlerName};
    made.applicationName = "Pallimor";
    made.comment = "Record the screen, edit the take and share it";
    made.executable = executable;
    made.opener = executable.parent_path() / openerName;
    made.schemes = {PallimorConfig::callbackScheme};
    made.documents = {{bundleMimeType, "Pallimor project", "*.pallimor", "inode/directory", "pallimor"}};
    return made;
}

} // namespace PallimorCloud
