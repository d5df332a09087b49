#include "Platform/files/TakeCompanions.h"

#include "Platform/files/TemporarySibling.h"

#include <algorithm>

namespace Platform {

std::filesystem::path TakeCompanions::beside(const std::filesystem::path& screenMovie, std::string_view suffix) {
    std::filesystem::path base = screenMovie;
    base.replace_extension();
    base += suffix;
    return base;
}

std::size_t TakeCompanions::longestSuffixBytes() const {
    return std::max({facecam.size(), marker.size(), cursorTelemetry.size() + temporarySiblingExtraBytes});
}

} // namespace Platform
