#pragma once

// A project as a bundle: a folder named "<title>.pallimor" that carries the project's manifest and editor state
// as the project store encodes them, the screen video with its cursor telemetry and facecam movie, and the
// recording's added sources, so that another store can take it in as a new project.
//
// Layout, every name at the top of the folder: "project.json", "editorState.json" (when the project has an
// editor state), "screen.mp4", "screen.cursor.json", "screen.facecam.mov" (when the project has them) and
// "screen.source-<rest>" for each "<stem>.source-<rest>" file beside the screen video.
//
// Export never leaves a half-written bundle where the old one was: it fills a hidden sibling folder and swaps it
// into place. Import treats the bundle as outside input: only regular files that are themselves in the bundle
// are read (a link or a device under a known name counts as absent), and every copy lands under a new name
// inside the media folder.
//
// Both operations block for the time of the media copies: call them from a pool job.

#include "Editor/Project/ProjectStore.h"
#include "Platform/Error.h"

#include <filesystem>
#include <string>

namespace App {

namespace PallimorDocument {

class DocumentError : public Platform::ErrorOf<DocumentError> {
public:
    enum class Kind { unknownProject, notABundle, missingMedia };

    explicit DocumentError(Kind kind);

    Kind kind() const { return kind_; }
    bool operator==(const DocumentError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

// Writes the project as a bundle at `destination`, replacing an older bundle there only once the new one is
// complete; anything else at the destination (a file, a link, a folder without a manifest) is refused with
// FileError(EEXIST) and left as it was. Throws DocumentError(unknownProject) when the store has no readable document
// for the id, DocumentError(missingMedia) when the project's screen video is not a file (such a bundle could not be
// opened), FileError when the folder cannot be written (what was at the destination is then untouched), and the store's
// JsonError.
void exportProject(const Editor::ProjectStore& store, const std::string& id, const std::filesystem::path& destination);

// Copies the bundle's media into `mediaDirectory` under the new stem "Imported-<UUID>" and registers a new
// project with a new id, which it returns. Throws DocumentError(notABundle) without a regular "project.json",
// DocumentError(missingMedia) without a regular "screen.mp4", FileError, and the store's errors (JsonError for a
// manifest that does not decode). Media copied by an import that then fails is removed again.
std::string importBundle(const std::filesystem::path& bundle, const Editor::ProjectStore& store,
                         const std::filesystem::path& mediaDirectory);

} // namespace PallimorDocument

} // namespace App
