#pragma once

// One project as the library knows it, unformatted: the library window's state and the texts of its rows are both
// made from it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace App {

using LibraryDate = std::chrono::system_clock::time_point;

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

} // namespace App
