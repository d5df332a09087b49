#include "app/Modes/FacecamProofSupport.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Movie/CaptureInterrupted.h"
#include "Platform/camera/V4L2Device.h"
#include "Platform/files/PrivateTemporaryFile.h"
#include "Platform/files/TakeCompanions.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/OneShotTimer.h"
#include "app/System/CameraPreviewFeed.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>
#include <system_error>
#include <vector>

namespace App::FacecamProofSupport {

CaptureEngine::RecordingCoordinator::Request takeRequest(std::filesystem::path video, double seconds, bool facecam,
                                                         bool telemetry) {
    CaptureEngine::RecordingCoordinator::Request request(std::move(video), seconds, std::nullopt);
    request.area = std::nullopt;
    request.windowID = std::nullopt;
    request.mic = false;
    request.micDeviceID = std::nullopt;
    request.systemAudio = false;
    request.facecam = facecam;
    request.telemetry = telemetry;
    request.frameRate = std::nullopt;
    request.resolution = CaptureEngine::CaptureResolution::native;
    return request;
}

std::string describe(const Outcome& outcome) {
    if (const auto* completed = outcome.as<Outcome::Completed>()) {
        const auto& artifacts = completed->artifacts;
        std::string text = "completed(screenVideo: " + artifacts.screenVideo.string();
        text += ", facecam: " + (artifacts.facecam ? artifacts.facecam->string() : std::string("nil"));
        text += ", facecamOffsetMs: " +
                (artifacts.facecamOffsetMs ? std::to_string(*artifacts.facecamOffsetMs) : std::string("nil")) + ")";
        return text;
    }
    if (const auto* failed = outcome.as<Outcome::SessionFailed>())
        return "sessionFailed(reason: " + failed->reason +
               ", cause: " + CaptureEngine::failureCauseName(failed->cause) + ")";
    if (const auto* refused = outcome.as<Outcome::FailedToStart>())
        return "failedToStart(reason: " + refused->reason + ")";
    return "discarded";
}

std::filesystem::path facecamMovie(const std::filesystem::path& video) {
    return Platform::TakeCompanions::beside(video, Platform::takeCompanions.facecam);
}

CameraAvailability cameraAvailability() {
    if (!Platform::cameraAccessAllowed()) return CameraAvailability::notAuthorized;
    if (Platform::listCameraDevices().empty()) return CameraAvailability::noCamera;
    return CameraAvailability::available;
}

QCoro::Task<std::shared_ptr<CaptureEngine::CameraConsumerToken>>
attachToken(CaptureEngine::CameraSessionBroker* broker) {
    // The first consumer opens the camera, which takes a while: off the main thread.
    auto job = [broker]() -> std::shared_ptr<CaptureEngine::CameraConsumerToken> {
        try {
            return broker->attachPreview();
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    auto attaching = Platform::runInPool(std::move(job));
    std::shared_ptr<CaptureEngine::CameraConsumerToken> token = co_await std::move(attaching);
    co_return token;
}

QCoro::Task<PreviewConsumer> attachPreviewConsumer(CaptureEngine::CameraSessionBroker* broker) {
    auto attaching = attachToken(broker);
    PreviewConsumer consumer;
    consumer.token = co_await std::move(attaching);
    consumer.layer = std::make_shared<CameraPreviewFeed>();
    broker->connectPreview(consumer.layer->sink());
    consumer.layer->setRunning(true);
    co_return consumer;
}

void detach(CaptureEngine::CameraSessionBroker& broker, PreviewConsumer& consumer) {
    if (consumer.layer) {
        broker.disconnectPreview(consumer.layer->sink());
        consumer.layer->setRunning(false);
    }
    if (consumer.token) broker.release(consumer.token);
    consumer = {};
}

QCoro::Task<void> wait(double seconds) {
    auto sleeping = Platform::sleepForNanoseconds(Platform::truncatedNanoseconds(seconds));
    co_await std::move(sleeping);
}

void removeQuietly(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

namespace {

namespace fs = std::filesystem;

[[noreturn]] void throwFileError(const char* operation, const fs::path& path) {
    throw Platform::FileError(operation, path, errno);
}

// Opens the folder once, without following a link, and requires it to be this user's alone: owned by this user and
// writable by nobody else, its group aside when that is the user's own (a user's private group, which a umask of 002
// leaves a plain `mkdir` writable by). Whatever the proof then reads or removes in it goes through this descriptor and
// never the path again, so a folder renamed, or swapped for a link, in the meantime cannot turn a removal onto other
// files.
Platform::UniqueFd openOwnFolder(const fs::path& folder) {
    Platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        if (errno != ENOTDIR && errno != ELOOP) throwFileError("open the folder", folder);
        std::error_code ignored;
        if (fs::is_symlink(fs::symlink_status(folder, ignored)))
            throw FolderRefused(folder.string() + " is a link: give the folder itself");
        throw FolderRefused(folder.string() + " is not a folder");
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throwFileError("read the folder", folder);
    if (info.st_uid != ::geteuid()) throw FolderRefused(folder.string() + " belongs to another user");
    const mode_t othersWriting = info.st_gid == ::getegid() ? S_IWOTH : S_IWGRP | S_IWOTH;
    if ((info.st_mode & othersWriting) != 0)
        throw FolderRefused(folder.string() + " can be changed by other users: give a folder only you can change");
    return fd;
}

// The names in the open folder `fd`, "." and ".." left out, the first `most` of them. `shownAs` names it in errors.
std::vector<std::string> namesIn(int fd, const fs::path& shownAs, std::size_t most = SIZE_MAX) {
    // A descriptor of its own: a duplicate would share the folder's reading position with `fd`.
    int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!folder) {
        if (listing >= 0) ::close(listing);
        throwFileError("read the folder", shownAs);
    }
    std::vector<std::string> names;
    errno = 0;
    while (names.size() < most) {
        const dirent* entry = ::readdir(folder);
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    const int failure = errno;
    ::closedir(folder);
    if (failure != 0) throw Platform::FileError("read the folder", shownAs, failure);
    return names;
}

// Removes every entry of the open folder `fd`, subfolders with all they hold, each by its name in its own open folder;
// a link is removed, never followed.
void emptyAt(int fd, const fs::path& shownAs) {
    for (const std::string& name : namesIn(fd, shownAs)) {
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) throwFileError("remove", shownAs / name);
        if (S_ISDIR(info.st_mode)) {
            Platform::UniqueFd inner(::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner) throwFileError("remove", shownAs / name);
            emptyAt(inner.get(), shownAs / name);
        }
        if (::unlinkat(fd, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0)
            throwFileError("remove", shownAs / name);
    }
}

bool carriesMark(int fd) {
    struct stat info {};
    return ::fstatat(fd, ownFolderMark, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

void markAt(int fd, const fs::path& shownAs, const std::string& word) {
    const std::string text = "Made by `pallimor " + word + "`: a later run of a facecam proof empties this folder.\n";
    Platform::UniqueFd file(::openat(fd, ownFolderMark, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file || ::write(file.get(), text.data(), text.size()) != ssize_t(text.size()))
        throwFileError("write", shownAs / ownFolderMark);
}

// Makes the folder (and the folders on the way) when it is missing, writable by this user alone.
void makeWhenMissing(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder, error))) return;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), error);
    if (error) throw Platform::FileError("create folder", folder.parent_path(), error.value());
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) throwFileError("create folder", folder);
}

WorkFolder givenFolder(const fs::path& given, const std::string& word) {
    // A name ending in a separator would have the link it names followed, whatever the opening asks.
    fs::path folder = given.lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    makeWhenMissing(folder);
    Platform::UniqueFd fd = openOwnFolder(folder);
    if (carriesMark(fd.get())) {
        emptyAt(fd.get(), folder);
    } else if (!namesIn(fd.get(), folder, 1).empty()) {
        throw FolderRefused(folder.string() +
                            " holds files no facecam proof made, and a proof empties its folder: give an empty or "
                            "new folder");
    }
    markAt(fd.get(), folder, word);
    return {folder, std::move(fd)};
}

} // namespace

std::filesystem::path WorkFolder::written() const {
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd.get());
}

WorkFolder workFolder(const std::optional<std::filesystem::path>& given, const std::string& word) {
    if (given) return givenFolder(*given, word);
    auto folder = Platform::makePrivateTemporaryFolder(word + "-");
    Platform::UniqueFd fd = openOwnFolder(folder);
    markAt(fd.get(), folder, word);
    std::printf("%s: work folder %s\n", word.c_str(), folder.c_str());
    std::fflush(stdout);
    return {folder, std::move(fd)};
}

} // namespace App::FacecamProofSupport
