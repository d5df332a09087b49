#pragma once

#include "CaptureEngine/Camera/CameraConsumerToken.h"
#include "CaptureEngine/Camera/FacecamError.h"
#include "CaptureEngine/Camera/FacecamMovieWriting.h"
#include "CaptureEngine/Foundation/PauseClock.h"
#include "Platform/foundation/MediaTime.h"
#include "Platform/foundation/SerialQueue.h"

#include <QCoroTask>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

class CameraSessionBroker;

// Records one take's camera picture into its own movie, `<base>.facecam.mov`, beside the screen movie. It borrows
// the shared camera session as the recorder consumer, so a preview (the facecam bubble) can keep using the
// camera meanwhile, and writes the frames through the take's facecam writer, which shares the take's pause
// clock: paused time is cut from the facecam movie exactly as from the screen movie.
//
// Life: made (camera attached and configured, movie open, no token) → `start()` (frames are written) →
// `stop()` (no frame reaches the writer any more; a preview may keep the camera running) → `finish`.
//
// Threads: frames arrive on the camera's stream thread and are queued, in order, onto the writer's queue, where
// every writer call is made. `start()` and `stop()` wait for the camera broker. The frame counter has a lock.
class FacecamCapture {
public:
    using FacecamError = CaptureEngine::FacecamError;
    // Called from the writer's queue with the writer's error when a frame cannot be written.
    using FailureHandler = std::function<void(std::exception_ptr)>;
    // Makes the take's facecam writer for a movie of the given pixel size; throws when the file or the
    // encoder cannot be made.
    using WriterFactory = std::function<std::shared_ptr<FacecamMovieWriting>(const std::filesystem::path& outputURL,
                                                                             int width, int height)>;

    // What the end of the take makes of the facecam: the movie (only when it holds a frame), its offset after
    // the screen movie's first frame in milliseconds, and the warnings for the take.
    struct TakeResult {
        std::optional<std::filesystem::path> movie;
        std::optional<int64_t> offsetMs;
        std::vector<std::string> warnings;
        bool operator==(const TakeResult&) const = default;
    };

    // False when the system keeps us from every camera (the user may not open the video devices).
    static bool requestAccess();
    // The screen movie's path with its last extension replaced by "facecam.mov".
    static std::filesystem::path outputPathFor(const std::filesystem::path& screenMovie);

    // Fixes the camera's recording format through the broker and makes the take's facecam movie writer of that
    // size on `queue` ("pallimor.capture.facecam"), retimed by `pauseClock`. Throws the broker's error
    // (FacecamError noCamera or cannotConfigure, or the system's error) or the writer's; the take must not start
    // then. Blocks briefly while the camera and the encoder open.
    FacecamCapture(std::filesystem::path outputURL, CameraSessionBroker& broker, std::shared_ptr<PauseClock> pauseClock,
                   std::shared_ptr<Platform::SerialQueue> queue, FailureHandler onFailure);
    // The same with another writer (tests).
    FacecamCapture(std::filesystem::path outputURL, CameraSessionBroker& broker,
                   std::shared_ptr<Platform::SerialQueue> queue, FailureHandler onFailure, WriterFactory makeWriter);
    // Gives a token that is still held back to the broker, so a forgotten `stop()` never keeps the camera on.
    ~FacecamCapture();
    FacecamCapture(const FacecamCapture&) = delete;
    FacecamCapture& operator=(const FacecamCapture&) = delete;

    const std::shared_ptr<FacecamMovieWriting>& writer() const;
    const std::filesystem::path& outputURL() const { return outputURL_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Takes the recorder token; frames flow into the writer from now on. Called once.
    void start();
    // Gives the token back; frames already handed over are still written, later ones are not.
    void stop();
    // Frames handed to the writer without an error once the movie had its first frame: zero means the movie
    // holds no picture at all (the camera never delivered, or only while the take was paused).
    int64_t framesDelivered() const;

    // After `stop()`, on a thread with an event loop: finishes the movie and works out the take's facecam
    // result against the screen movie's first-frame time (invalid when the screen movie has none).
    QCoro::Task<TakeResult> finish(Platform::MediaTime screenSessionStart);

private:
    struct Shared;

    std::filesystem::path outputURL_;
    int width_ = 0;
    int height_ = 0;
    CameraSessionBroker* broker_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<CameraConsumerToken> token_;
};

} // namespace CaptureEngine
