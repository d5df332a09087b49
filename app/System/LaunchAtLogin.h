#pragma once

// Whether the program starts when the user logs in: its XDG autostart entry, "pallimor.desktop".
//
// The entry is a file in the user's configuration folder, so both operations run on the thread pool and resume
// the awaiting coroutine on its own thread. A change that cannot be written is logged and reported with its reason,
// which the Settings window shows under the switch; the caller then asks `isEnabled` so that its switch shows what
// is really there.

#include "Platform/desktop/AutostartEntry.h"

#include <QCoroTask>

#include <string>

namespace App {

struct LaunchAtLogin {
    // What a change came to: whether the entry now matches what was wanted, and when it does not, why, in a sentence
    // for the person who asked.
    struct Result {
        bool matches = true;
        std::string refusal;
    };

    // This program's entry at the standard place.
    static Platform::AutostartEntry standardEntry();

    // Makes the entry match `wanted`. Never throws.
    static QCoro::Task<Result> set(bool wanted, Platform::AutostartEntry entry = standardEntry());
    static QCoro::Task<bool> isEnabled(Platform::AutostartEntry entry = standardEntry());

    // The same, blocking on the disk.
    static Result setBlocking(bool wanted, const Platform::AutostartEntry& entry);
};

} // namespace App
