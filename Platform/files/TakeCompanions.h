#pragma once

// The files a take keeps beside its screen movie `<base>.<ext>`, each named `<base>` and its own suffix: the camera's
// movie, the pointer track (its format is Platform/foundation/CursorTelemetry's) and the marker of a take under way,
// which finds the take again after a crash; and the files of each source added to the take in the editor, named
// `<base>` and the added sources' prefix, then the source's key and their own ends. Recording, recovery, export,
// bundles and the editor all find a take's files by these names, so they are spelled here only.
//
// An added source's name is longer than the take's own files' (a key of up to 64 characters, then an end such as
// ".transcript-system.json"), so a take whose base has room for its own files may have none for them. A name too
// long for a file takes a shortened base instead, the base cut at a whole character and marked with a digest of the
// whole (NameFromWords::shortened): `<cut>~<digest>.source-<key><end>`, still the take's alone. A name that fits
// keeps its whole base, as it always had, so the files of an existing take keep their names.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct TakeCompanions {
    std::string_view facecam;
    std::string_view cursorTelemetry;
    std::string_view marker;
    std::string_view addedSource;

    // The most bytes an added source's key and a file's own end take together: a key of 64 characters and the
    // longest end, ".transcript-system.json". A shortened base leaves room for this.
    static constexpr std::size_t longestAddedSourceRestBytes = 64 + 23;

    // `<base><suffix>` for the take whose screen movie is `screenMovie` (`<base>.<ext>`, or `<base>` alone).
    static std::filesystem::path beside(const std::filesystem::path& screenMovie, std::string_view suffix);

    // The file `<base>.source-<rest>` of a source added to the take whose screen movie is `screenMovie`, `rest` being
    // the source's key and the file's own end; the shortened base's name when that one would not fit a file name.
    // A writer's temporary beside it fits too (TemporarySibling, the editor's copies in progress).
    std::filesystem::path addedSourceFile(const std::filesystem::path& screenMovie, std::string_view rest) const;

    // What the names of the take's added sources' files begin with: `<base>.source-`, and the shortened base's
    // prefix when the base is long enough for some name to take it.
    std::vector<std::string> addedSourcePrefixes(const std::filesystem::path& screenMovie) const;

    // The rest of the file name `name` when it is exactly the name `addedSourceFile` gives that rest for the take:
    // the whole base's with any rest, the shortened base's only with a rest too long for the whole base. None for any
    // other name, among them one that only begins as the take's do: the shortened base may be another take's whole
    // base, whose files begin alike.
    std::optional<std::string> addedSourceRest(const std::filesystem::path& screenMovie, std::string_view name) const;

    // The most bytes a take's file adds to `<base>` while it is written (the pointer track's temporary, beside it
    // until the track is whole, is the longest): a base of at most a file name less this keeps every file of the
    // take, its temporaries too, under its whole name.
    std::size_t longestSuffixBytes() const;
};

inline constexpr TakeCompanions takeCompanions{".facecam.mov", ".cursor.json", ".recording", ".source-"};

} // namespace Platform
