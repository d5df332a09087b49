#pragma once

// The files a take keeps beside its screen movie `<base>.<ext>`, each named `<base>` and its own suffix: the camera's
// movie, the pointer track (its format is Platform/foundation/CursorTelemetry's) and the marker of a take under way,
// which finds the take again after a crash; and the files of each source added to the take in the editor, named
// `<base>` and the added sources' prefix, then the source's key and their own ends. Recording, recovery, export,
// bundles and the editor all find a take's files by these names, so they are spelled here only.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace Platform {

struct TakeCompanions {
    std::string_view facecam;
    std::string_view cursorTelemetry;
    std::string_view marker;
    std::string_view addedSource;

    // `<base><suffix>` for the take whose screen movie is `screenMovie` (`<base>.<ext>`, or `<base>` alone).
    static std::filesystem::path beside(const std::filesystem::path& screenMovie, std::string_view suffix);

    // The most bytes a take's file adds to `<base>` while it is written (the pointer track's temporary, beside it
    // until the track is whole, is the longest): a base longer than a file name less this loses a file of the take.
    std::size_t longestSuffixBytes() const;
};

inline constexpr TakeCompanions takeCompanions{".facecam.mov", ".cursor.json", ".recording", ".source-"};

} // namespace Platform
