#include "Editor/Export/VideoExportDestination.h"

#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/NameFromWords.h"
#include "Platform/media/libav/MediaError.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace Editor {

namespace {

namespace fs = std::filesystem;

fs::path resolved(const fs::path& path) {
    std::error_code error;
    auto result = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path.lexically_normal() : result;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string quoted(const fs::path& path) { return "\u201c" + path.string() + "\u201d"; }

fs::path folderOf(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// The reason a writer gives, as a user reads it.
std::string writerReason(const std::exception& error) {
    if (const auto* file = dynamic_cast<const Platform::FileError*>(&error)) return std::strerror(file->errorNumber());
    if (const auto* media = dynamic_cast<const Platform::MediaError*>(&error))
        return media->detail().empty() ? media->what() : media->detail();
    return error.what();
}

} // namespace

std::optional<std::string> VideoExportDestination::nameRefusal(const fs::path& target) {
    return Platform::NameFromWords::nameRefusal(target);
}

std::optional<std::string> VideoExportDestination::refusal(const fs::path& target, const fs::path& recording) {
    if (auto reason = nameRefusal(target)) return reason;
    std::error_code error;
    if (fs::is_directory(target, error)) return quoted(target) + " is a folder.";
    fs::path to = resolved(target);
    fs::path from = resolved(recording);
    std::string project = quoted(target) + " is the recording or a file of its project.";
    if (to == from) return project;
    if (to.parent_path() != from.parent_path()) return std::nullopt;
    // Every companion of the recording is named after its stem: `<stem>.source-…` (or the shortened stem's) and the
    // take's own companions.
    std::string name = to.filename().string();
    std::string stem = from.stem().string();
    const auto& companions = Platform::takeCompanions;
    for (const std::string& prefix : companions.addedSourcePrefixes(from))
        if (startsWith(name, prefix)) return project;
    if (name == stem + std::string(companions.facecam) || name == stem + std::string(companions.cursorTelemetry))
        return project;
    return std::nullopt;
}

VideoExportDestination::VideoExportDestination(fs::path target, const fs::path& recording, Kind failureKind)
    : target_(std::move(target)), failureKind_(failureKind) {
    if (auto reason = refusal(target_, recording)) throw VideoExportRendererError(Kind::exportFailed, *reason);
    makeTemporary();
}

void VideoExportDestination::makeTemporary() {
    try {
        file_.emplace(folderOf(target_));
    } catch (const Platform::FileError& error) {
        throw failure("It cannot be created in its folder: " + std::string(std::strerror(error.errorNumber())) + ".");
    }
}

VideoExportDestination::~VideoExportDestination() = default;

const fs::path& VideoExportDestination::temporaryPath() const { return file_->openPath(); }

Platform::UniqueFd VideoExportDestination::openTemporary() const {
    Platform::UniqueFd fd(::open(temporaryPath().c_str(), O_RDWR | O_CLOEXEC));
    if (!fd) throw failure("It cannot be written: " + std::string(std::strerror(errno)) + ".");
    return fd;
}

fs::path VideoExportDestination::folder() const { return folderOf(target_); }

void VideoExportDestination::commit() {
    try {
        file_->name(target_.filename().string());
    } catch (const Platform::FileError& error) {
        throw failure("It cannot be saved in its folder: " + std::string(std::strerror(error.errorNumber())) + ".");
    }
}

VideoExportRendererError VideoExportDestination::writeFailure(const std::exception& error) const {
    return failure("It cannot be written: " + writerReason(error) + ".");
}

VideoExportRendererError VideoExportDestination::failure(const std::string& whatHappened) const {
    return VideoExportRendererError(failureKind_, quoted(target_) + " was not saved. " + whatHappened);
}

} // namespace Editor
