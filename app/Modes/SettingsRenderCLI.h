#pragma once

// "render-settings [folder]": draws the Settings window from each of its fixtures, light and then dark, into
// "settings-<fixture>-<light|dark>.png" (default folder "build/settings-shots"), at two pixels per point, and
// prints "rendered N settings screenshots → <folder>". The images use a throw-away preferences store, so they
// show the preferences' defaults and never read or change the user's.
//
// A folder that cannot be made or an image that cannot be written is said on standard error; the run exits with
// the render modes' "nothing written" status when it wrote no image, else 0.

#include <string>
#include <string_view>
#include <vector>

namespace App {

class SettingsRenderCLI {
public:
    static constexpr std::string_view word = "render-settings";
    static constexpr const char* defaultFolder = "build/settings-shots";

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);
};

} // namespace App
