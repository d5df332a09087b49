#include "Editor/Export/VideoExportDestination.h"

#include "Platform/media/libav/MediaError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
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

// A hidden name beside the destination, for the finished file on its way to the destination's name, or for the whole
// export where the file system cannot make nameless files.
fs::path hiddenSibling(const fs::path& target) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = "." + target.stem().string() + ".export-" + std::to_string(random() % 1'000'000'000) +
                       target.extension().string();
    return target.parent_path() / name;
}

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

std::optional<std::string> VideoExportDestination::refusal(const fs::path& target, const fs::path& recording) {
    std::error_code error;
    if (fs::is_directory(target, error)) return quoted(target) + " is a folder.";
    fs::path to = resolved(target);
    fs::path from = resolved(recording);
    std::string project = quoted(target) + " is the recording or a file of its project.";
    if (to == from) return project;
    if (to.parent_path() != from.parent_path()) return std::nullopt;
    // Every companion of the recording is named after its stem: `<stem>.source-…`, `<stem>.facecam.mov`,
    // `<stem>.cursor.json`.
    std::string name = to.filename().string();
    std::string stem = from.stem().string();
    if (startsWith(name, stem + ".source-") || name == stem + ".facecam.mov" || name == stem + ".cursor.json")
        return project;
    return std::nullopt;
}

VideoExportDestination::VideoExportDestination(fs::path target, const fs::path& recording, Kind failureKind)
    : target_(std::move(target)), failureKind_(failureKind) {
    if (auto reason = refusal(target_, recording)) throw VideoExportRendererError(Kind::exportFailed, *reason);
    makeTemporary();
}

void VideoExportDestination::makeTemporary() {
    nameless_ = Platform::UniqueFd(::open(folderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644));
    if (nameless_) {
        temporary_ = "/proc/self/fd/" + std::to_string(nameless_.get());
        return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR)
        throw failure("It cannot be created in its folder: " + std::string(std::strerror(errno)) + ".");
    for (int attempt = 0;; ++attempt) {
        fs::path candidate = hiddenSibling(target_);
        Platform::UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd) {
            temporary_ = std::move(candidate);
            return;
        }
        if (errno != EEXIST || attempt >= 8)
            throw failure("It cannot be created in its folder: " + std::string(std::strerror(errno)) + ".");
    }
}

VideoExportDestination::~VideoExportDestination() {
    if (committed_ || nameless_ || temporary_.empty()) return;
    std::error_code ignored;
    fs::remove(temporary_, ignored);
}

Platform::UniqueFd VideoExportDestination::openTemporary() const {
    Platform::UniqueFd fd(::open(temporary_.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd) throw failure("It cannot be written: " + std::string(std::strerror(errno)) + ".");
    return fd;
}

fs::path VideoExportDestination::folder() const { return folderOf(target_); }

void VideoExportDestination::commit() {
    if (nameless_) {
        if (::fsync(nameless_.get()) != 0)
            throw failure("It cannot be written: " + std::string(std::strerror(errno)) + ".");
        // A nameless file takes a name only where none exists: a hidden one first, which then replaces the
        // destination in one rename.
        fs::path named;
        for (int attempt = 0; named.empty(); ++attempt) {
            fs::path candidate = hiddenSibling(target_);
            if (::linkat(AT_FDCWD, temporary_.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
                named = candidate;
            else if (errno != EEXIST || attempt >= 8)
                throw failure("It cannot be saved in its folder: " + std::string(std::strerror(errno)) + ".");
        }
        temporary_ = named;
        nameless_ = Platform::UniqueFd();
    }
    std::error_code error;
    fs::rename(temporary_, target_, error);
    if (error) throw failure("It cannot be replaced: " + error.message() + ".");
    committed_ = true;
    try {
        Platform::syncFolder(folder());
    } catch (const Platform::FileError& synced) {
        throw writeFailure(synced);
    }
}

VideoExportRendererError VideoExportDestination::writeFailure(const std::exception& error) const {
    return failure("It cannot be written: " + writerReason(error) + ".");
}

VideoExportRendererError VideoExportDestination::failure(const std::string& whatHappened) const {
    return VideoExportRendererError(failureKind_, quoted(target_) + " was not saved. " + whatHappened);
}

} // namespace Editor
