#pragma once

#include <filesystem>

class QSettings;

namespace App {

// Where takes go when the user has chosen no folder: "Pallimor" in the XDG videos folder (`~/Videos/Pallimor`
// unless xdg-user-dirs names another), or in the temporary folder when the system names no videos folder.
// Only names the folder: nothing is created or checked, so it is safe on any thread.
struct RecordingsLocation {
    static std::filesystem::path directory();
    // The XDG videos folder itself, where exported movies go first; the temporary folder when the system names none.
    static std::filesystem::path videosFolder();
    // The folder stored under "com.pallimor.pref.saveLocation" when it holds a text, else `directory()`.
    static std::filesystem::path saveFolder(const QSettings& settings);
};

} // namespace App
