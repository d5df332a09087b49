#include "Platform/files/TakeCompanions.h"

namespace Platform {

std::filesystem::path TakeCompanions::beside(const std::filesystem::path& screenMovie, std::string_view suffix) {
    std::filesystem::path base = screenMovie;
    base.replace_extension();
    base += suffix;
    return base;
}

} // namespace Platform
