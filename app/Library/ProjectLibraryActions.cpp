#include "app/Library/ProjectLibraryActions.h"

namespace App {

ProjectLibraryActions ProjectLibraryActions::none() {
    ProjectLibraryActions actions;
    actions.open = [](const std::string&) {};
    actions.deleteProject = [](const std::string&) {};
    actions.copyLink = [](const std::string&) {};
    actions.rename = [](const std::string&, const std::string&) {};
    actions.exportProject = [](const std::string&) {};
    actions.newRecording = [](const QRectF&) {};
    actions.setSearch = [](const std::string&) {};
    actions.setSort = [](LibrarySort) {};
    actions.openToastProject = [](const std::string&) {};
    actions.manageStorage = [] {};
    actions.dismissToast = [] {};
    return actions;
}

} // namespace App
