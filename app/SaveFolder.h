#pragma once

#include <filesystem>

namespace App {

// Where takes are saved and opened bundles' media go: the folder of the "com.pallimor.pref.saveLocation"
// preference when it holds a path, else the recordings folder (the videos folder's "Pallimor"). Read afresh at
// each call, so a change in Settings applies to the next use.
std::filesystem::path saveFolder();

} // namespace App
