#pragma once

#include <string>

namespace App {

// The notice of an interrupted take that the project library shows.
struct ProjectLibraryToast {
    std::string title;
    std::string body;
    std::string projectID;
    bool showManageStorage = false;

    bool operator==(const ProjectLibraryToast&) const = default;
};

} // namespace App
