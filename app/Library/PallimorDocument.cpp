#include "app/Library/PallimorDocument.h"

#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/files/FileCopying.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/ElidedName.h"
#include "Platform/foundation/Json.h"
#include "Platform/foundation/NameFromWords.h"
#include "Platform/foundation/TextFormat.h"
#include "Platform/media/decoding/MediaProbe.h"
#include "Platform/media/pictures/PictureTooLarge.h"
#include "app/Library/ImportLeftovers.h"
#include "app/Library/LibraryFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace App::PallimorDocument {
namespace {

namespace fs = std::filesystem;
using Platform::LinkPolicy;

const char* const manifestName = "project.json";
const char* const editorStateName = "editorState.json";
const char* const screenName = "screen.mp4";
const char* const bundleStem = "screen";
// The take's companions, named as beside any take.
const std::string cursorName = bundleStem + std::string(Platform::takeCompanions.cursorTelemetry);
const std::string facecamName = bundleStem + std::string(Platform::takeCompanions.facecam);

// No payload and no text of its own: the generic sentence for an error value, numbered by case.
std::string genericDescription(DocumentError::Kind kind) {
    return "The operation couldn\u2019t be completed. (PallimorDocument.DocumentError error " +
           std::to_string(int(kind)) + ".)";
}

void makeFolders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw Platform::FileError("create folder", folder, error.value());
}

fs::path withoutTrailingSeparator(fs::path path) {
    path = path.lexically_normal();
    return path.has_filename() ? path : path.parent_path();
}

std::optional<fs::path> copyIfPresent(const std::optional<std::string>& source, const fs::path& destination,
                                      LinkPolicy links) {
    if (!source || !Platform::isRegularFile(*source, links)) return std::nullopt;
    Platform::copyRegularFile(*source, destination, links);
    return destination;
}

struct PlannedCopy {
    fs::path from;
    fs::path to;
};

// Every regular file beside the video named exactly as its take names an added source's ("<video stem>.source-<rest>",
// or the shortened stem's where the whole would not fit), each with its new name "<newStem>.source-<rest>" in
// `destination`. A copy in progress is no file of the take's yet, and a folder that cannot be listed has nothing to
// carry.
std::vector<PlannedCopy> addedSources(const fs::path& video, const fs::path& destination, const std::string& newStem,
                                      LinkPolicy links) {
    fs::path folder = video.parent_path().empty() ? fs::path(".") : video.parent_path();
    const auto& companions = Platform::takeCompanions;
    // Named after a movie's stem: the extension only ends it.
    const fs::path newVideo = destination / (newStem + ".mp4");
    std::vector<PlannedCopy> copies;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        auto rest = companions.addedSourceRest(video, name);
        if (!rest || Editor::ProjectSourceFiles::isCopyInProgress(name) || !Platform::isRegularFile(it->path(), links))
            continue;
        copies.push_back({it->path(), companions.addedSourceFile(newVideo, *rest)});
    }
    return copies;
}

void fillBundle(const fs::path& folder, const Editor::ProjectStore::ExportedProject& exported) {
    Platform::createExclusive(folder / manifestName, exported.projectJSON);
    if (exported.editorStateJSON) Platform::createExclusive(folder / editorStateName, *exported.editorStateJSON);
    Platform::copyRegularFile(*exported.screenVideoPath, folder / screenName, LinkPolicy::follow);
    copyIfPresent(exported.cursorTelemetryPath, folder / cursorName, LinkPolicy::follow);
    copyIfPresent(exported.facecamVideoPath, folder / facecamName, LinkPolicy::follow);
    for (const auto& source : addedSources(*exported.screenVideoPath, folder, bundleStem, LinkPolicy::follow))
        Platform::copyRegularFile(source.from, source.to, LinkPolicy::follow);
}

// What may stand at an export's destination: nothing, or a bundle (a folder, not a link, with a manifest of its
// own). Any other folder is the user's and is never swapped away.
void requireReplaceable(const fs::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw Platform::FileError("replace", target, errno);
    }
    if (!S_ISDIR(info.st_mode) || !Platform::isRegularFile(target / manifestName, LinkPolicy::refuse))
        throw Platform::FileError("replace", target, EEXIST);
}

// The bundle's files an import copies, the screen video first, each with its name in the media folder.
std::vector<PlannedCopy> importedFiles(const fs::path& bundle, const fs::path& media, const std::string& stem) {
    std::vector<PlannedCopy> copies{{bundle / screenName, media / (stem + ".mp4")}};
    if (Platform::isRegularFile(bundle / cursorName, LinkPolicy::refuse))
        copies.push_back({bundle / cursorName, media / (stem + std::string(Platform::takeCompanions.cursorTelemetry))});
    if (Platform::isRegularFile(bundle / facecamName, LinkPolicy::refuse))
        copies.push_back({bundle / facecamName, media / (stem + std::string(Platform::takeCompanions.facecam))});
    for (auto& source : addedSources(bundle / screenName, media, stem, LinkPolicy::refuse))
        copies.push_back(std::move(source));
    return copies;
}

// Movies and sounds by their extension; the companions (telemetry, take markers) are JSON the editor checks itself.
bool isMedia(const fs::path& file) {
    std::string extension = Editor::AddedSourceImporter::lowerCasedExtension(file);
    return Editor::ProjectSourceFiles::isVideoExtension(extension) ||
           Editor::ProjectSourceFiles::isAudioExtension(extension);
}

// Refuses a movie or sound the editor cannot open, and a movie whose picture is larger than an export takes. Only
// the headers are read, the container's and the codec's: a refused picture is never decoded.
void requireOpensAsMedia(const fs::path& file, const ImportEnvironment& environment) {
    const std::string name = file.filename().string();
    if (environment.readsAsMedia) {
        if (!environment.readsAsMedia(file)) throw ImportRefusal::unreadableMedia(name);
        return;
    }
    auto asset = Platform::probeMediaAsset(file, Platform::MediaTiming::none);
    if (!asset) throw ImportRefusal::unreadableMedia(name);
    if (const auto* oversize = asset->oversizeVideoTrack())
        throw ImportRefusal::oversizeMovie(name, oversize->storedWidth, oversize->storedHeight);
}

// What a copy of the file will take of the disk: its data, not the size a sparse file claims. A file that cannot be
// opened counts nothing here; its copy fails on its own.
std::int64_t copiedBytes(const fs::path& file) {
    try {
        return Platform::copiedBytes(file, LinkPolicy::refuse);
    } catch (const Platform::Error&) {
        return 0;
    }
}

// Sizes a bundle claims are outside numbers: their sum stops at the largest count rather than wrap.
std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    return a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max() : a + b;
}

// Refuses the bundle, before anything is copied, when one of its movies or sounds is not a container the editor
// reads (the library would list a project the editor then cannot open) or holds a picture larger than an export
// takes, or when the copies would leave less than the imports' free-space floor on the media folder's volume.
void requireImportable(const std::vector<PlannedCopy>& copies, const fs::path& media,
                       const ImportEnvironment& environment) {
    std::int64_t bytes = 0;
    for (const auto& copy : copies) {
        if (isMedia(copy.from)) requireOpensAsMedia(copy.from, environment);
        bytes = saturatingSum(bytes, copiedBytes(copy.from));
    }
    std::optional<std::int64_t> free =
        environment.freeBytes ? environment.freeBytes(media) : Editor::AddedSourceImporter::freeBytes(media);
    Editor::AddedSourceImporter::Environment measured;
    measured.freeBytes = [free](const fs::path&) { return free; };
    if (!Editor::AddedSourceImporter::keepsFloor(media, bytes, Editor::DiskSpaceFloor::bytes, measured))
        throw ImportRefusal::notEnoughSpace(saturatingSum(bytes, Editor::DiskSpaceFloor::bytes), *free);
}

// The file name of the bundle folder without its extension: its title where the manifest names none.
std::string bundleName(const fs::path& bundle) { return withoutTrailingSeparator(bundle).stem().string(); }

void removeQuietly(const std::vector<fs::path>& files) {
    std::error_code ignored;
    for (const auto& file : files) fs::remove(file, ignored);
}

} // namespace

DocumentError::DocumentError(Kind kind) : ErrorOf(genericDescription(kind)), kind_(kind) {}

void exportProject(const Editor::ProjectStore& store, const std::string& id, const fs::path& destination) {
    auto exported = store.exportedProject(id);
    if (!exported) throw DocumentError(DocumentError::Kind::unknownProject);
    if (!exported->screenVideoPath || !Platform::isRegularFile(*exported->screenVideoPath, LinkPolicy::follow))
        throw DocumentError(DocumentError::Kind::missingMedia);

    fs::path target = withoutTrailingSeparator(destination);
    // The system would take the path as cut short at its NUL: another file than the one checked here.
    if (Platform::NameFromWords::holdsNul(target.native())) throw Platform::FileError("write", target, EINVAL);
    fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    makeFolders(parent);
    requireReplaceable(target);
    // Named after the bundle so that a person who finds it left over knows what it was; cut so that any bundle's name
    // leaves it room.
    const std::string stagingTail = "." + Platform::newUuidString() + ".partial";
    fs::path staging =
        parent / ("." + Platform::NameFromWords::fitted(target.filename().string(), stagingTail,
                                                        Platform::NameFromWords::maximumFileNameBytes - 1));
    if (::mkdir(staging.c_str(), 0755) != 0) throw Platform::FileError("create folder", staging, errno);

    std::error_code ignored;
    try {
        fillBundle(staging, *exported);
        Platform::swapIntoPlace(staging, target);
    } catch (...) {
        fs::remove_all(staging, ignored);
        throw;
    }
    fs::remove_all(staging, ignored); // the previous bundle, if there was one
}

std::string importBundle(const fs::path& bundle, const Editor::ProjectStore& store, const fs::path& mediaDirectory,
                         const ImportEnvironment& environment) {
    if (!Platform::isRegularFile(bundle / manifestName, LinkPolicy::refuse))
        throw DocumentError(DocumentError::Kind::notABundle);
    if (!Platform::isRegularFile(bundle / screenName, LinkPolicy::refuse))
        throw DocumentError(DocumentError::Kind::missingMedia);

    // The documents come first: a manifest the store will not take is refused before any media is copied for it, and
    // the editor state is read and decoded (or found damaged, and left out) before the copies too.
    const std::string projectJSON = Platform::readRegularFile(bundle / manifestName, LinkPolicy::refuse);
    Editor::ProjectStore::checkManifest(projectJSON);
    std::optional<Editor::ProjectEditorState> editorState;
    if (Platform::isRegularFile(bundle / editorStateName, LinkPolicy::refuse))
        editorState = Editor::ProjectStore::importedEditorStateFile(bundle / editorStateName);

    std::string stem = "Imported-" + Platform::newUuidString();
    const std::vector<PlannedCopy> planned = importedFiles(bundle, mediaDirectory, stem);
    requireImportable(planned, mediaDirectory, environment);
    makeFolders(mediaDirectory);

    const std::string id = Platform::newUuidString();
    // Marks the copies until the import ends, so that the next launch removes what a killed import leaves.
    ImportLeftovers::Marker marker(mediaDirectory, stem, id);
    std::vector<fs::path> copies;
    try {
        for (const auto& copy : planned) {
            Platform::copyRegularFile(copy.from, copy.to, LinkPolicy::refuse);
            copies.push_back(copy.to);
        }
        auto copied = [&](const std::string& name) -> std::optional<std::string> {
            for (const auto& copy : planned)
                if (copy.from.filename() == name) return copy.to.string();
            return std::nullopt;
        };
        store.importDecodedProject(projectJSON, editorState, planned.front().to.string(), copied(cursorName),
                                   copied(facecamName), id, bundleName(bundle));
        return id;
    } catch (...) {
        // A store that failed after writing the document (its index write, say) leaves a project that refers
        // to these copies; otherwise nothing does.
        if (!store.recording(id)) removeQuietly(copies);
        throw;
    }
}

ImportRefusal ImportRefusal::notEnoughSpace(std::int64_t neededBytes, std::int64_t freeBytes) {
    ImportRefusal refusal(Kind::notEnoughSpace, "Importing it needs " + LibraryFormat::size(neededBytes) +
                                                    " of free space on the disk that holds your recordings, and " +
                                                    LibraryFormat::size(std::max<std::int64_t>(freeBytes, 0)) +
                                                    " is free. Free some space and try again.");
    refusal.neededBytes_ = neededBytes;
    return refusal;
}

ImportRefusal ImportRefusal::unreadableMedia(std::string name) {
    ImportRefusal refusal(Kind::unreadableMedia, "Its file " + Platform::quotedElidedName(name) +
                                                     " isn\u2019t a movie or sound Pallimor can open.");
    refusal.name_ = std::move(name);
    return refusal;
}

ImportRefusal ImportRefusal::oversizeMovie(std::string name, int width, int height) {
    ImportRefusal refusal(Kind::oversizeMovie, "Its movie " + Platform::quotedElidedName(name) + " is " +
                                                   Platform::oversizePictureText(width, height));
    refusal.name_ = std::move(name);
    return refusal;
}

std::string importFailureReason(const std::exception& error) {
    if (dynamic_cast<const ImportRefusal*>(&error)) return error.what();
    if (const auto* document = dynamic_cast<const DocumentError*>(&error)) {
        switch (document->kind()) {
        case DocumentError::Kind::notABundle:
            return "It isn\u2019t a Pallimor project: its project file is missing.";
        case DocumentError::Kind::missingMedia:
            return "Its screen recording is missing.";
        case DocumentError::Kind::unknownProject:
            break;
        }
        return "The project can\u2019t be found.";
    }
    if (dynamic_cast<const Platform::JsonError*>(&error)) return "Its project file is damaged.";
    if (const auto* file = dynamic_cast<const Platform::FileError*>(&error))
        return std::string("Its files couldn\u2019t be copied: ") + std::strerror(file->errorNumber()) + ".";
    if (dynamic_cast<const Editor::ProjectStore::StoreError*>(&error))
        return "It couldn\u2019t be added to your library.";
    return "Something went wrong while copying it.";
}

} // namespace App::PallimorDocument
