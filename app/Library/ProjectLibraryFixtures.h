#pragma once

// Seven sample projects and a fixed instant from which the library's still images are drawn, so the relative
// dates, the order and every row text are the real window's and do not depend on the day of the run.

#include "app/Library/ProjectLibraryViewState.h"

#include <string>
#include <utility>
#include <vector>

namespace App::ProjectLibraryFixtures {

// 9 August 2026, 14:16 in the machine's time zone; the same instant on every call.
LibraryDate now();
// Ages 2 minutes to 12 days before `now()`, none pending.
const std::vector<ProjectLibraryEntry>& entries();
// "full", "interrupted-toast" and "empty", newest first with no search, and "no-match", the full list searched for
// a word none of its projects holds.
const std::vector<std::pair<std::string, ProjectLibraryViewState>>& states();

} // namespace App::ProjectLibraryFixtures
