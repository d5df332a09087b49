#pragma once

// Whether the program starts when the user logs in: its XDG autostart entry, "pallimor.desktop".
//
// The entry is a file in the user's configuration folder, so both operations run on the thread pool and resume
// the awaiting coroutine on its own thread. A change that cannot be written is logged and reported as false; the
// caller then asks `isEnabled` so that its switch shows what is really there.

#include "Platform/AutostartEntry.h"

#include <QCoroTask>

namespace App {

struct LaunchAtLogin {
    // This program's entry at the standard place.
    static Platform::AutostartEntry standardEntry();

    // Makes the entry match `wanted`; true when it now does. Never throws.
    static QCoro::Task<bool> set(bool wanted, Platform::AutostartEntry entry = standardEntry());
    static QCoro::Task<bool> isEnabled(Platform::AutostartEntry entry = standardEntry());

    // The same, blocking on the disk.
    static bool setBlocking(bool wanted, const Platform::AutostartEntry& entry);
};

} // namespace App
