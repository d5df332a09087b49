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
// inside the media folder. Before anything is copied, the manifest must decode as the store will decode it (the
// editor state is decoded then too: one that does not, or is larger than a stored document may be, is left out, as
// the store leaves it out), the bundle's movies and sounds must open as a container the editor reads (a playlist or a
// WebM named "screen.mp4" is refused) with pictures no larger than an export takes, and the media folder's volume must
// keep the free-space floor of the editor's imports after the copies, counted as what they take: holes of a sparse file
// are copied as holes and count nothing. While the copies are made a marker stands beside them (ImportLeftovers), so
// what an import killed part-way leaves is removed at the next launch.
//
// Both operations block for the time of the media copies: call them from a pool job.

#include "Editor/Project/ProjectStore.h"
#include "Platform/foundation/Error.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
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

// Why an import refused a bundle before it copied anything; `what()` says so to the user.
class ImportRefusal : public Platform::ErrorOf<ImportRefusal> {
public:
    enum class Kind { notEnoughSpace, unreadableMedia, oversizeMovie };

    // The copies with the floor kept need `neededBytes` free; the volume has `freeBytes`.
    static ImportRefusal notEnoughSpace(std::int64_t neededBytes, std::int64_t freeBytes);
    // The bundle's file `name` is not a movie or sound the editor reads.
    static ImportRefusal unreadableMedia(std::string name);
    // The bundle's movie `name` has a picture of `width` × `height`, larger than an export takes
    // (Platform::FrameSizeLimit).
    static ImportRefusal oversizeMovie(std::string name, int width, int height);

    Kind kind() const { return kind_; }
    std::int64_t neededBytes() const { return neededBytes_; }
    const std::string& name() const { return name_; }

private:
    ImportRefusal(Kind kind, std::string message) : ErrorOf(std::move(message)), kind_(kind) {}

    Kind kind_;
    std::int64_t neededBytes_ = 0;
    std::string name_;
};

// What an import reaches outside the files themselves; tests replace parts of it.
struct ImportEnvironment {
    // Free bytes of the volume holding a folder; none when it cannot be told (the import then goes ahead).
    std::function<std::optional<std::int64_t>(const std::filesystem::path&)> freeBytes;
    // Whether a file opens as a container the editor reads. Without it each movie is opened, and its picture's size
    // checked, for real.
    std::function<bool(const std::filesystem::path&)> readsAsMedia;
};

// Writes the project as a bundle at `destination`, replacing an older bundle there only once the new one is
// complete; anything else at the destination (a file, a link, a folder without a manifest) is refused with
// FileError(EEXIST) and left as it was. Throws DocumentError(unknownProject) when the store has no readable document
// for the id, DocumentError(missingMedia) when the project's screen video is not a file (such a bundle could not be
// opened), FileError when the folder cannot be written (what was at the destination is then untouched), and the store's
// JsonError.
void exportProject(const Editor::ProjectStore& store, const std::string& id, const std::filesystem::path& destination);

// Copies the bundle's media into `mediaDirectory` under the new stem "Imported-<UUID>" and registers a new
// project with a new id, which it returns; the project keeps the manifest's title (the bundle's name when that is
// blank). Throws DocumentError(notABundle) without a regular "project.json", DocumentError(missingMedia) without a
// regular "screen.mp4", JsonError for a manifest that does not decode and ImportRefusal, each before any copy,
// FileError, and the store's errors. Media copied by an import that then fails is removed again.
std::string importBundle(const std::filesystem::path& bundle, const Editor::ProjectStore& store,
                         const std::filesystem::path& mediaDirectory, const ImportEnvironment& environment = {});

// Why an import failed, in words for the person who asked for it (never a type's name): the refusal's own text,
// or what a document, manifest, store or file error means for the bundle.
std::string importFailureReason(const std::exception& error);

} // namespace PallimorDocument

} // namespace App
