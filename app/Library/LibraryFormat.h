#pragma once

// The short texts of a library row: the length on the thumbnail and the meta line under the title. Fixed English
// whatever the user's language; day boundaries follow the machine's time zone. Pure functions, any thread.

#include "app/Library/ProjectLibraryEntry.h"

#include <cstdint>
#include <string>

namespace App::LibraryFormat {

// "0:07", "59:59", "1:00:00", "25:01:01": whole seconds, halves rounded away from zero.
std::string duration(double seconds);
// Decimal units: "198 MB", "1.5 GB", "12 GB".
std::string size(int64_t bytes);
// "Today, 3:07 PM", "Yesterday", "Tue, Mar 3" within six days, else "Mar 3".
std::string metaDate(LibraryDate date, LibraryDate now);
// The date, size, pixel size (or "Calculating…" while it is read), views and interruption cause that apply,
// joined by " · ".
std::string metaLine(const ProjectLibraryEntry& entry, LibraryDate now);

} // namespace App::LibraryFormat
