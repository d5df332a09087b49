#pragma once

// The library's notice of a take that ended unexpectedly: which project it became and what to tell the user.

#include <string>

namespace App {

struct ProjectLibraryToast {
    std::string projectId;
    std::string message;

    bool operator==(const ProjectLibraryToast&) const = default;
};

} // namespace App
