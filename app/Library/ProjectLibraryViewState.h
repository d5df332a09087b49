#pragma once

// What the project library window draws, as one value: the rows that pass the search in the chosen order, the
// project count, the sort and its label, the search text and the interrupted-take notice. `make` is the only way the
// window's state is formed, by the library model on every change and by the render mode from its samples; it
// reads no file and keeps nothing, so the same inputs always give the same window.

#include "app/Common/ProjectLibraryToast.h"
#include "app/Library/ProjectLibraryEntry.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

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

// One project with what a state shows and searches of it, made once: the library model keeps these from one state to
// the next, so that a new state costs a sort and a filter of the library, not a formatting of every row. Any thread.
struct FormattedLibraryEntry {
    LibraryDate recency;
    ProjectLibraryRow row;
    QString words; // title, source name and interruption cause, folded as the search is

    static FormattedLibraryEntry make(const ProjectLibraryEntry& entry, LibraryDate now);
};

struct ProjectLibraryViewState {
    std::vector<ProjectLibraryRow> rows;
    int totalCount = 0; // every project, before the search
    LibrarySort sort = LibrarySort::newestFirst;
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
    // The same of entries formatted already.
    static ProjectLibraryViewState make(const std::vector<FormattedLibraryEntry>& entries,
                                        const std::string& searchText, const std::optional<ProjectLibraryToast>& toast,
                                        LibrarySort sort);

    bool operator==(const ProjectLibraryViewState&) const = default;
};

} // namespace App
