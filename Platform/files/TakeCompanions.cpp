#include "Platform/files/TakeCompanions.h"

#include "Platform/files/TemporarySibling.h"
#include "Platform/foundation/NameFromWords.h"

#include <algorithm>

namespace Platform {
namespace {

std::string baseOf(const std::filesystem::path& screenMovie) { return screenMovie.stem().string(); }

} // namespace

std::filesystem::path TakeCompanions::beside(const std::filesystem::path& screenMovie, std::string_view suffix) {
    std::filesystem::path base = screenMovie;
    base.replace_extension();
    base += suffix;
    return base;
}

std::filesystem::path TakeCompanions::addedSourceFile(const std::filesystem::path& screenMovie,
                                                      std::string_view rest) const {
    if (baseOf(screenMovie).size() + addedSource.size() + rest.size() <= NameFromWords::maximumFileNameBytes)
        return beside(screenMovie, std::string(addedSource) + std::string(rest));
    return screenMovie.parent_path() / (addedSourcePrefixes(screenMovie).back() + std::string(rest));
}

std::vector<std::string> TakeCompanions::addedSourcePrefixes(const std::filesystem::path& screenMovie) const {
    const std::string base = baseOf(screenMovie);
    std::vector<std::string> prefixes{base + std::string(addedSource)};
    // A base this long still fits whole with the longest rest; a longer one may not.
    const std::size_t longestWholeBase =
        NameFromWords::maximumFileNameBytes - addedSource.size() - longestAddedSourceRestBytes;
    if (base.size() > longestWholeBase)
        prefixes.push_back(NameFromWords::shortened(base, longestWholeBase) + std::string(addedSource));
    return prefixes;
}

std::optional<std::string> TakeCompanions::addedSourceRest(const std::filesystem::path& screenMovie,
                                                           std::string_view name) const {
    for (const std::string& prefix : addedSourcePrefixes(screenMovie)) {
        if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
        std::string rest(name.substr(prefix.size()));
        if (addedSourceFile(screenMovie, rest).filename().string() == name) return rest;
    }
    return std::nullopt;
}

std::size_t TakeCompanions::longestSuffixBytes() const {
    return std::max({facecam.size(), marker.size(), cursorTelemetry.size() + temporarySiblingExtraBytes});
}

} // namespace Platform
