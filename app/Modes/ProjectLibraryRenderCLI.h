#pragma once

// "render-library [folder]": draws the project library window from its sample states ("full", "interrupted-toast",
// "empty", "no-match") and the full list with a row reached from the keyboard ("focused-row"), light then dark, into
// "library-<name>-<light|dark>.png" (940 × 640 points at two pixels per point, no backdrop), by default in
// "build/library-shots".

#include "app/Modes/WindowRenderMode.h"

#include <string>
#include <string_view>
#include <vector>

namespace App {

class ProjectLibraryRenderCLI {
public:
    static constexpr std::string_view word = "render-library";

    static bool shouldRun(const std::vector<std::string>& arguments);
    static int run(const std::vector<std::string>& arguments);

    static const WindowRenderMode& mode();
    // One per sample state, in order.
    static std::vector<WindowRenderMode::Fixture> fixtures();
};

} // namespace App
