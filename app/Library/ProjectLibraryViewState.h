#pragma once

// What the project library window draws, as one value: the rows that pass the search in the chosen order, the
// project count, the sort's label, the search text and the interrupted-take notice. `make` is the only way the
// window's state is formed, by the library model on every change and by the render mode from its samples; it
// reads no file and keeps nothing, so the same inputs always give the same window.

#include "app/Common/ProjectLibraryToast.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

using LibraryDate = std::chrono::system_clock::time_point;

// One project as the library knows it.
struct ProjectLibraryEntry {
    std::string id;
    std::string title;
    std::optional<LibraryDate> createdAt;
    std::optional<LibraryDate> updatedAt;
    std::optional<std::string> sourceName;
    std::optional<double> durationSeconds; // finite and above 0 once the probe has read it
    std::optional<int64_t> sizeBytes;
    std::optional<int> pixelWidth;
    std::optional<int> pixelHeight;
    std::optional<int> views; // only sample entries carry it
    bool hasLiveLink = false;
    std::optional<std::string> interruptedCause;
    bool pendingMedia = false; // duration and pixel size are still being read

    // The sort key: the change date, else the creation date, else the earliest representable instant, so that a
    // project without dates sorts behind every dated one under "Newest first".
    LibraryDate recency() const;

    bool operator==(const ProjectLibraryEntry&) const = default;
};

enum class LibraryBadge { none, interrupted, linkLive };

enum class LibrarySort { newestFirst, oldestFirst };

inline constexpr std::array<LibrarySort, 2> allLibrarySorts = {LibrarySort::newestFirst, LibrarySort::oldestFirst};

// "Newest first" or "Oldest first".
std::string librarySortLabel(LibrarySort sort);

// One line of the list, formatted.
struct ProjectLibraryRow {
    std::string id;
    std::string title;
    std::optional<std::string> durationText;
    std::string metaLine;
    LibraryBadge badge = LibraryBadge::none;
    bool hasLiveLink = false;
    bool interruptedAccent = false;

    bool operator==(const ProjectLibraryRow&) const = default;
};

struct ProjectLibraryViewState {
    std::vector<ProjectLibraryRow> rows;
    int totalCount = 0; // every project, before the search
    std::string sortLabel;
    bool isEmpty = true; // no project at all (a search that matches none leaves it false)
    std::string searchText;
    std::optional<ProjectLibraryToast> toast;

    // Sorts the entries by recency (stable: equal recencies keep their given order under both sorts), keeps
    // those whose title, source name and interruption cause, joined by spaces, contain the trimmed, lower-cased
    // search text (under canonical equivalence), and formats each against `now`.
    static ProjectLibraryViewState make(const std::vector<ProjectLibraryEntry>& entries, const std::string& searchText,
                                        LibraryDate now, const std::optional<ProjectLibraryToast>& toast,
                                        LibrarySort sort);

    bool operator==(const ProjectLibraryViewState&) const = default;
};

} // namespace App
