#pragma once

// The global shortcut that starts and stops a recording from anywhere: stored under the name "toggleRecord",
// Control-Shift-R until the user records another, and the alternatives offered, in order, when that one is taken.

#include <QKeySequence>

#include <functional>
#include <optional>
#include <vector>

namespace App {

// Whether a shortcut is already taken (by the system or another program).
class ShortcutAvailability {
public:
    virtual ~ShortcutAvailability() = default;
    virtual bool isTaken(const QKeySequence& shortcut) const = 0;
};

namespace RecordShortcut {

inline constexpr const char* name = "toggleRecord";

// Control-Shift-R.
const QKeySequence& defaultShortcut();
// Control-Shift-5, -6, -7, -8, then Control-Alt-R.
const std::vector<QKeySequence>& suggestionCandidates();
// The first candidate `availability` does not report as taken; asks at most once per candidate.
std::optional<QKeySequence> suggestFree(const ShortcutAvailability& availability);

} // namespace RecordShortcut

} // namespace App
