#include "app/Modes/FacecamProofSupport.h"

#include "CaptureEngine/CameraSessionBroker.h"
#include "CaptureEngine/CaptureInterrupted.h"
#include "Platform/camera/V4L2Device.h"
#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/PrivateTemporaryFile.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/OneShotTimer.h"
#include "app/System/CameraPreviewFeed.h"

#include <cstdio>
#include <exception>
#include <system_error>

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
    std::filesystem::path facecam = video;
    facecam.replace_extension("facecam.mov");
    return facecam;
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

bool carriesMark(const std::filesystem::path& folder) {
    return Platform::isRegularFile(folder / ownFolderMark, Platform::LinkPolicy::refuse);
}

void mark(const std::filesystem::path& folder, const std::string& word) {
    Platform::writeAtomically(folder / ownFolderMark,
                              "Made by `pallimor " + word + "`: a later run of a facecam proof empties this folder.\n");
}

// Every entry of the folder, the folder itself kept; a link is removed, never what it points to.
void empty(const std::filesystem::path& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code removing;
        std::filesystem::remove_all(entry.path(), removing);
        if (removing) throw Platform::FileError("remove", entry.path(), removing.value());
    }
    if (error) throw Platform::FileError("read the folder", folder, error.value());
}

std::filesystem::path givenFolder(const std::filesystem::path& folder, const std::string& word) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (!std::filesystem::exists(status)) {
        std::filesystem::create_directories(folder, error);
        if (error) throw Platform::FileError("create folder", folder, error.value());
    } else if (!std::filesystem::is_directory(status)) {
        throw FolderRefused(folder.string() + " is not a folder");
    } else if (carriesMark(folder)) {
        empty(folder);
    } else if (const bool vacant = std::filesystem::is_empty(folder, error); error) {
        throw Platform::FileError("read the folder", folder, error.value());
    } else if (!vacant) {
        throw FolderRefused(folder.string() +
                            " holds files no facecam proof made, and a proof empties its folder: give an empty or "
                            "new folder");
    }
    mark(folder, word);
    return folder;
}

} // namespace

std::filesystem::path workFolder(const std::optional<std::filesystem::path>& given, const std::string& word) {
    if (given) return givenFolder(*given, word);
    auto folder = Platform::makePrivateTemporaryFolder(word + "-");
    mark(folder, word);
    std::printf("%s: work folder %s\n", word.c_str(), folder.c_str());
    std::fflush(stdout);
    return folder;
}

} // namespace App::FacecamProofSupport
