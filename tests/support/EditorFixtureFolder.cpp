#include "tests/support/EditorFixtureFolder.h"

#include "app/Modes/EditorFixtureCLI.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace TestSupport {
namespace {

using App::EditorFixtureCLI;

EditorFixtureFiles filesIn(const std::filesystem::path& folder, int expectedAutoZoomCount) {
    return {folder,
            folder / EditorFixtureCLI::screenVideoName,
            folder / EditorFixtureCLI::facecamName,
            folder / EditorFixtureCLI::cursorTelemetryName,
            folder / EditorFixtureCLI::descriptorName,
            expectedAutoZoomCount};
}

struct Authored {
    std::unique_ptr<TempDir> folder; // removed with its files when the executable exits
    std::optional<EditorFixtureFiles> files;
    std::string failure;
};

Authored authorOnce() {
    Authored authored;
    authored.folder = std::make_unique<TempDir>();
    try {
        auto progressIgnored = [](const std::string&) {};
        EditorFixtureCLI::Analysis analysis =
            TestSupport::blockOn(EditorFixtureCLI::author(authored.folder->path(), progressIgnored));
        authored.files = filesIn(authored.folder->path(), analysis.autoZoomCount);
    } catch (const std::exception& error) {
        authored.failure = error.what();
    }
    return authored;
}

} // namespace

const EditorFixtureFiles& editorFixture() {
    static const Authored authored = authorOnce();
    if (!authored.files) throw std::runtime_error("the editor fixture could not be authored: " + authored.failure);
    return *authored.files;
}

EditorFixtureFiles copyEditorFixture(const std::filesystem::path& folder) {
    const EditorFixtureFiles& original = editorFixture();
    EditorFixtureFiles copy = filesIn(folder, original.expectedAutoZoomCount);
    for (const auto& [from, to] :
         {std::pair{original.screenVideo, copy.screenVideo}, std::pair{original.facecam, copy.facecam},
          std::pair{original.cursorTelemetry, copy.cursorTelemetry}, std::pair{original.descriptor, copy.descriptor}})
        std::filesystem::copy_file(from, to);
    return copy;
}

} // namespace TestSupport
