#include "app/Library/PallimorDocument.h"

#include "Platform/FileCopying.h"
#include "Platform/FileWriting.h"
#include "Platform/Json.h"
#include "Platform/TextFormat.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace App::PallimorDocument {
namespace {

namespace fs = std::filesystem;
using Platform::LinkPolicy;

const char* const manifestName = "project.json";
const char* const editorStateName = "editorState.json";
const char* const screenName = "screen.mp4";
const char* const cursorName = "screen.cursor.json";
const char* const facecamName = "screen.facecam.mov";
const char* const bundleStem = "screen";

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

// Copies every regular file named "<video stem>.source-<rest>" beside the video to "<newStem>.source-<rest>" in
// `destination`, recording each copy made. A folder that cannot be listed has nothing to carry.
void copyAddedSources(const fs::path& video, const fs::path& destination, const std::string& newStem, LinkPolicy links,
                      std::vector<fs::path>& copies) {
    fs::path folder = video.parent_path().empty() ? fs::path(".") : video.parent_path();
    std::string prefix = video.stem().string() + ".source-";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!Platform::isRegularFile(it->path(), links)) continue;
        fs::path copy = destination / (newStem + ".source-" + name.substr(prefix.size()));
        Platform::copyRegularFile(it->path(), copy, links);
        copies.push_back(copy);
    }
}

void fillBundle(const fs::path& folder, const Editor::ProjectStore::ExportedProject& exported) {
    Platform::createExclusive(folder / manifestName, exported.projectJSON);
    if (exported.editorStateJSON) Platform::createExclusive(folder / editorStateName, *exported.editorStateJSON);
    Platform::copyRegularFile(*exported.screenVideoPath, folder / screenName, LinkPolicy::follow);
    copyIfPresent(exported.cursorTelemetryPath, folder / cursorName, LinkPolicy::follow);
    copyIfPresent(exported.facecamVideoPath, folder / facecamName, LinkPolicy::follow);
    std::vector<fs::path> copies;
    copyAddedSources(*exported.screenVideoPath, folder, bundleStem, LinkPolicy::follow, copies);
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
    fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    makeFolders(parent);
    requireReplaceable(target);
    fs::path staging = parent / ("." + target.filename().string() + "." + Platform::newUuidString() + ".partial");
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

std::string importBundle(const fs::path& bundle, const Editor::ProjectStore& store, const fs::path& mediaDirectory) {
    if (!Platform::isRegularFile(bundle / manifestName, LinkPolicy::refuse))
        throw DocumentError(DocumentError::Kind::notABundle);
    if (!Platform::isRegularFile(bundle / screenName, LinkPolicy::refuse))
        throw DocumentError(DocumentError::Kind::missingMedia);
    makeFolders(mediaDirectory);

    std::string stem = "Imported-" + Platform::newUuidString();
    std::vector<fs::path> copies;
    std::optional<std::string> id;
    try {
        fs::path screen = mediaDirectory / (stem + ".mp4");
        Platform::copyRegularFile(bundle / screenName, screen, LinkPolicy::refuse);
        copies.push_back(screen);
        auto cursor =
            copyIfPresent((bundle / cursorName).string(), mediaDirectory / (stem + ".cursor.json"), LinkPolicy::refuse);
        if (cursor) copies.push_back(*cursor);
        auto facecam = copyIfPresent((bundle / facecamName).string(), mediaDirectory / (stem + ".facecam.mov"),
                                     LinkPolicy::refuse);
        if (facecam) copies.push_back(*facecam);
        copyAddedSources(bundle / screenName, mediaDirectory, stem, LinkPolicy::refuse, copies);

        std::string projectJSON = Platform::readRegularFile(bundle / manifestName, LinkPolicy::refuse);
        std::optional<std::string> editorStateJSON;
        if (Platform::isRegularFile(bundle / editorStateName, LinkPolicy::refuse))
            editorStateJSON = Platform::readRegularFile(bundle / editorStateName, LinkPolicy::refuse);

        id = Platform::newUuidString();
        auto pathText = [](const std::optional<fs::path>& path) {
            return path ? std::optional<std::string>(path->string()) : std::nullopt;
        };
        store.importProject(projectJSON, editorStateJSON, screen.string(), pathText(cursor), pathText(facecam), *id);
        return *id;
    } catch (...) {
        // A store that failed after writing the document (its index write, say) leaves a project that refers
        // to these copies; otherwise nothing does.
        if (!id || !store.recording(*id)) removeQuietly(copies);
        throw;
    }
}

} // namespace App::PallimorDocument
