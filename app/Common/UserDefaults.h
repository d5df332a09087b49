#pragma once

// The user's defaults: one INI file, `$XDG_CONFIG_HOME/Pallimor/Pallimor.conf`, holding the system's
// "com.pallimor." keys at its top level. Every user of the defaults makes its own QSettings over the file;
// QSettings objects over one file in one process see each other's writes at once, and Qt writes the file back
// from the event loop shortly after a change.

#include <QSettings>

#include <memory>

namespace App {

struct UserDefaults {
    // A new store over the standard file. Main thread.
    static std::shared_ptr<QSettings> standard();
};

} // namespace App
