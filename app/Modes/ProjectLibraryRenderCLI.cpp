#include "app/Modes/ProjectLibraryRenderCLI.h"

#include "app/Library/ProjectLibraryFixtures.h"
#include "app/Library/ProjectLibraryView.h"
#include "app/Modes/DeveloperMode.h"

#include <QWidget>

namespace App {

bool ProjectLibraryRenderCLI::shouldRun(const std::vector<std::string>& arguments) {
    return claimsWord(arguments, word);
}

const WindowRenderMode& ProjectLibraryRenderCLI::mode() {
    static const WindowRenderMode library{"library", WindowRenderMode::Layout::framed(QSize(940, 640))};
    return library;
}

std::vector<WindowRenderMode::Fixture> ProjectLibraryRenderCLI::fixtures() {
    std::vector<WindowRenderMode::Fixture> list;
    for (const auto& [name, state] : ProjectLibraryFixtures::states()) {
        list.push_back({name, [state = state](ColorScheme scheme) { return makeProjectLibraryStill(state, scheme); }});
    }
    // The full list with the second row reached from the keyboard: its focus ring.
    list.push_back({"focused-row", [](ColorScheme scheme) {
                        return makeProjectLibraryStillWithFocus(ProjectLibraryFixtures::states().front().second, scheme,
                                                                1);
                    }});
    return list;
}

int ProjectLibraryRenderCLI::run(const std::vector<std::string>& arguments) {
    return mode().run(arguments, "build/library-shots", fixtures());
}

} // namespace App
