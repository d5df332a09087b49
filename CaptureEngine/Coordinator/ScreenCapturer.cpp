#include "CaptureEngine/Coordinator/ScreenCapturer.h"

#include "CaptureEngine/Audio/AudioLevelMeter.h"
#include "CaptureEngine/Audio/MicCapture.h"
#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Camera/FacecamCapture.h"
#include "CaptureEngine/Coordinator/PortalTake.h"
#include "CaptureEngine/Movie/FragmentedMP4Writer.h"
#include "CaptureEngine/Movie/PostTakeChecks.h"
#include "CaptureEngine/Movie/RecoveryService.h"
#include "CaptureEngine/Pointer/CursorTelemetryFile.h"
#include "CaptureEngine/Pointer/OwnSurfaces.h"
#include "CaptureEngine/Screen/CaptureTarget.h"
#include "CaptureEngine/Screen/ScreenStream.h"
#include "Platform/desktop/DesktopSession.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/media/decoding/MediaProbe.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11ScreenStream.h"
#include "Platform/x11/X11Windows.h"

#include <algorithm>

namespace CaptureEngine {

struct ScreenCapturer::Core : std::enable_shared_from_this<Core> {
    CaptureOptions options;
    std::shared_ptr<PauseClock> pauseClock = std::make_shared<PauseClock>();
    std::shared_ptr<Platform::SerialQueue> sampleQueue =
        std::make_shared<Platform::SerialQueue>("pallimor.capture.video");
    std::shared_ptr<Platform::SerialQueue> systemAudioQueue =
        std::make_shared<Platform::SerialQueue>("pallimor.capture.systemaudio");
    std::shared_ptr<FragmentedMP4Writer> writer;
    std::shared_ptr<StreamControlling> control;
    std::shared_ptr<AudioLevelMeter> micMeter;
    std::unique_ptr<MicCapture> micCapture;
    std::unique_ptr<FacecamCapture> facecamCapture;
    std::unique_ptr<CursorTelemetryRecorder> telemetryRecorder;
    std::optional<PortalTake> portalTake; // on a Wayland desktop
    CaptureFailureHandler onFailure;
    bool failed = false; // on sampleQueue only
    int width = 2;
    int height = 2;
    RecoveryService::MarkerLock markerLock;
    std::vector<std::filesystem::path> createdFiles; // by this take, in the order made

    // Removes what this take created; the outputs were checked not to exist before, so nothing else goes.
    void removeCreatedFiles() {
        for (const auto& path : createdFiles) {
            std::error_code error;
            std::filesystem::remove(path, error);
        }
        createdFiles.clear();
        markerLock.release();
    }

    bool changeLost = false; // on sampleQueue only

    // On sampleQueue.
    void screenSample(const Platform::ScreenSample& sample) {
        try {
            appendSample(sample);
        } catch (...) {
            reportFailure(std::current_exception());
        }
    }

    void appendSample(const Platform::ScreenSample& sample) {
        // Idle samples (an unchanged screen) are never appended: the writer's heartbeat repeats the last frame.
        if (sample.status != Platform::ScreenSample::Status::complete || !sample.pixels.isValid()) {
            writer->throwIfFailed();
            if (changeLost && !pauseClock->isPaused()) {
                // The stream only copies what changed since its last copy; a copy that never reached the movie
                // (made while paused, or dropped by a busy encoder) would otherwise stay missing until the
                // screen changes again.
                changeLost = false;
                if (control) control->copyWholeFrameNextTick();
            }
            return;
        }
        changeLost = !writer->append(sample.pixels, sample.hostTime);
    }

    FrameCounts frameCounts() const {
        const FragmentedMP4Writer::Statistics written = writer->statistics();
        return {written.written(), written.droppedQueueFull, control ? control->mergedTicks() : 0,
                control ? control->unchangedTicks() : 0};
    }

    void microphoneBuffer(const Platform::AudioBuffer& buffer) {
        if (micMeter) micMeter->record(AudioLevelMeter::peakAmplitude(buffer));
        writer->appendAudio(buffer, FragmentedMP4Writer::AudioTrack::mic);
    }

    // Any thread. Only the first failure of a take reaches the coordinator; the capture keeps running until it
    // stops the take.
    void reportFailure(std::exception_ptr error) {
        std::weak_ptr<Core> weak = weak_from_this();
        sampleQueue->async([weak, error] {
            auto core = weak.lock();
            if (!core || core->failed) return;
            core->failed = true;
            if (core->onFailure) core->onFailure(error);
        });
    }

    void createWriter() {
        writer = std::make_shared<FragmentedMP4Writer>(
            options.outputURL, width, height, sampleQueue, FragmentedMP4Writer::FileType::mpeg4,
            options.effectiveFrameRate(), true, options.mic, options.systemAudio, pauseClock);
        createdFiles.push_back(options.outputURL);
    }

    void writeMarker() {
        markerLock = RecoveryService::writeMarker(options.outputURL, RecoveryService::Marker::now());
        createdFiles.push_back(markerLock.path());
    }

    std::unique_ptr<ScreenStream> makeStream(const CaptureTarget& target, std::vector<uint32_t> excludedWindows) {
        Platform::X11ScreenStream::Configuration configuration;
        configuration.sourceRect = target.sourceRect;
        if (!target.windowID) configuration.readableRect = target.readableRect;
        configuration.windowID = target.windowID;
        configuration.minimumFrameInterval = options.minimumFrameInterval();
        configuration.excludedWindows = std::move(excludedWindows);
        return std::make_unique<ScreenStream>(std::move(configuration), sampleQueue, sampleHandler(), failureHandler(),
                                              systemAudio());
    }

    Platform::X11ScreenStream::SampleHandler sampleHandler() {
        return [weak = weak_from_this()](Platform::ScreenSample sample) {
            if (auto core = weak.lock()) core->screenSample(sample);
        };
    }

    Platform::X11ScreenStream::StopHandler failureHandler() {
        return [weak = weak_from_this()](std::exception_ptr error) {
            if (auto core = weak.lock()) core->reportFailure(error);
        };
    }

    std::optional<ScreenStream::SystemAudio> systemAudio() {
        if (!options.systemAudio) return std::nullopt;
        std::weak_ptr<Core> weak = weak_from_this();
        return ScreenStream::SystemAudio{systemAudioQueue, [weak](Platform::AudioBuffer buffer) {
                                             if (auto core = weak.lock())
                                                 core->writer->appendAudio(
                                                     std::move(buffer), FragmentedMP4Writer::AudioTrack::systemAudio);
                                         }};
    }

    void makeMicrophone() {
        std::weak_ptr<Core> weak = weak_from_this();
        micCapture = std::make_unique<MicCapture>(options.micDeviceID, [weak](Platform::AudioBuffer buffer) {
            if (auto core = weak.lock()) core->microphoneBuffer(buffer);
        });
    }

    void makeFacecam() {
        std::weak_ptr<Core> weak = weak_from_this();
        facecamCapture = std::make_unique<FacecamCapture>(
            options.facecamURL(), CameraSessionBroker::shared(), pauseClock,
            std::make_shared<Platform::SerialQueue>("pallimor.capture.facecam"), [weak](std::exception_ptr error) {
                if (auto core = weak.lock()) core->reportFailure(error);
            });
        createdFiles.push_back(options.facecamURL());
    }

    void makeTelemetry(const CaptureTarget& target) {
        CursorTelemetryRecorder::LiveRegion liveRegion;
        if (target.windowID) {
            liveRegion = [id = *target.windowID, region = target.telemetryRegion] {
                return WindowFrameProbe::frame(id).value_or(region);
            };
        }
        telemetryRecorder = std::make_unique<CursorTelemetryRecorder>(
            target.telemetryRegion, liveRegion, nullptr, pauseClock, nullptr, recordsFolder(),
            OwnSurfaces::at(options.ownWindows, options.ownAreas, options.ownNow));
    }

    // The telemetry's records wait beside the take's movie until its file is written.
    std::filesystem::path recordsFolder() const { return options.outputURL.parent_path(); }

    // Set-up of a real take, in the order that leaves the marker for last.
    void setUp(const CaptureTarget& target, std::vector<uint32_t> excludedWindows) {
        width = target.width;
        height = target.height;
        if (options.mic) micMeter = std::make_shared<AudioLevelMeter>();
        try {
            createWriter();
            // The stream times each frame on the writer's queue as it takes it.
            writer->cutFragmentsOnClock();
            // The stream runs before the microphone and the rest have started; the movie begins with them.
            writer->holdFramesUntilOpened();
            control = makeStream(target, std::move(excludedWindows));
            if (options.mic) makeMicrophone();
            if (options.facecam) makeFacecam();
            if (options.telemetry) makeTelemetry(target);
            writeMarker();
        } catch (...) {
            removeCreatedFiles();
            throw;
        }
    }

    // Set-up of a take on a Wayland desktop: the portal's stream first, since the movie takes the shared picture's
    // size; `target` is what XWayland tells of the display and the area, when it could.
    void setUpPortal(const std::optional<CaptureTarget>& target) {
        portalTake = PortalTake::open(options, target, sampleQueue, sampleHandler(), failureHandler());
        width = portalTake->width;
        height = portalTake->height;
        if (options.mic) micMeter = std::make_shared<AudioLevelMeter>();
        try {
            createWriter();
            writer->cutFragmentsOnClock();
            writer->holdFramesUntilOpened();
            control = std::make_unique<ScreenStream>(portalTake->stream, systemAudio());
            if (options.mic) makeMicrophone();
            if (options.facecam) makeFacecam();
            // Where the portal draws the pointer into the pictures, a cursor of the editor's would be a second one.
            if (options.telemetry && portalTake->pointerAsMetadata) {
                telemetryRecorder = std::make_unique<CursorTelemetryRecorder>(
                    portalTake->telemetryRegion, nullptr, portalTake->pointerSource(), pauseClock, nullptr,
                    std::filesystem::path(), OwnSurfaces::at(options.ownWindows, options.ownAreas, options.ownNow));
            }
            writeMarker();
        } catch (...) {
            removeCreatedFiles();
            throw;
        }
    }

    void startRecorders() {
        if (micCapture) micCapture->startRunning();
        if (facecamCapture) facecamCapture->start();
        if (telemetryRecorder) telemetryRecorder->start();
    }

    void stopRecorders() {
        if (telemetryRecorder) telemetryRecorder->stop();
        if (micCapture) micCapture->stopRunning();
        // From here no camera frame reaches the facecam writer; a preview keeps the camera.
        if (facecamCapture) facecamCapture->stop();
    }
};

namespace {

void refuseExistingOutputs(const CaptureOptions& options) {
    std::vector<std::filesystem::path> candidates{options.outputURL};
    if (options.facecam) candidates.push_back(options.facecamURL());
    if (options.telemetry) candidates.push_back(options.cursorTelemetryURL());
    for (const auto& candidate : candidates) {
        std::error_code error;
        // A dangling symbolic link counts too: writing through it would create a file somewhere else.
        if (std::filesystem::symlink_status(candidate, error).type() != std::filesystem::file_type::not_found && !error)
            throw CaptureError::outputExists(candidate);
    }
}

CaptureTarget findTarget(const CaptureOptions& options) {
    Platform::DisplayLayout layout;
    std::vector<Platform::WindowInfo> windows;
    try {
        layout = Platform::X11Displays::current();
        if (options.windowID) windows = Platform::X11Windows().list();
    } catch (const Platform::X11Error& error) {
        throw CaptureError::permissionDenied(error.what());
    }
    return CaptureTarget::resolve(options, layout, windows, &WindowFrameProbe::frame);
}

// On a Wayland desktop the user picks a window in the desktop's dialog, and a monitor take needs nothing of the X
// display; an area is placed on its display through XWayland, which must answer.
std::optional<CaptureTarget> findPortalTarget(const CaptureOptions& options) {
    if (options.windowID) return std::nullopt;
    try {
        return findTarget(options);
    } catch (const CaptureError& error) {
        if (error.kind() == CaptureError::Kind::permissionDenied && !options.area) return std::nullopt;
        throw;
    }
}

} // namespace

QCoro::Task<std::unique_ptr<ScreenCapturing>>
ScreenCapturer::make(CaptureOptions options, CaptureFailureHandler onFailure, std::vector<uint32_t> excludedWindows) {
    refuseExistingOutputs(options);
    if (options.mic) {
        const bool granted = co_await MicCapture::requestAccess();
        if (!granted) throw MicCapture::MicError(MicCapture::MicError::Kind::permissionDenied);
    }
    if (options.facecam && !FacecamCapture::requestAccess()) throw FacecamError(FacecamError::Kind::permissionDenied);
    auto setUp = [options, onFailure, excludedWindows]() mutable {
        const bool wayland = Platform::DesktopSession::current().isWayland();
        auto core = std::make_shared<Core>();
        if (wayland) {
            const std::optional<CaptureTarget> target = findPortalTarget(options);
            core->options = std::move(options);
            core->onFailure = std::move(onFailure);
            core->setUpPortal(target);
            return core;
        }
        const CaptureTarget target = findTarget(options);
        core->options = std::move(options);
        core->onFailure = std::move(onFailure);
        core->setUp(target, std::move(excludedWindows));
        return core;
    };
    std::shared_ptr<Core> core = co_await Platform::runInPool(std::move(setUp));
    std::unique_ptr<ScreenCapturer> capturer(new ScreenCapturer());
    capturer->core_ = std::move(core);
    co_return capturer;
}

ScreenCapturer::ScreenCapturer(std::shared_ptr<StreamControlling> control, std::filesystem::path outputURL, int width,
                               int height, bool micTrack, bool systemAudioTrack, std::optional<CaptureArea> area,
                               std::optional<AreaCaptureGeometry> geometry,
                               CursorTelemetryRecorder::PointerSource telemetrySource, CaptureFailureHandler onFailure)
    : core_(std::make_shared<Core>()) {
    Core& core = *core_;
    core.options.outputURL = std::move(outputURL);
    core.options.area = area;
    core.options.mic = micTrack;
    core.options.systemAudio = systemAudioTrack;
    core.options.telemetry = bool(telemetrySource);
    core.onFailure = std::move(onFailure);
    core.width = width;
    core.height = height;
    if (micTrack) core.micMeter = std::make_shared<AudioLevelMeter>();
    core.createWriter();
    core.control = std::move(control);
    if (telemetrySource) {
        const Platform::Rect region =
            geometry ? geometry->telemetryRegion : Platform::Rect{0, 0, double(width), double(height)};
        core.telemetryRecorder = std::make_unique<CursorTelemetryRecorder>(
            region, nullptr, std::move(telemetrySource), core.pauseClock, nullptr, core.recordsFolder());
    }
    core.writeMarker();
}

ScreenCapturer::~ScreenCapturer() = default;

const CaptureOptions& ScreenCapturer::options() const { return core_->options; }
const std::shared_ptr<PauseClock>& ScreenCapturer::pauseClock() const { return core_->pauseClock; }
int ScreenCapturer::width() const { return core_->width; }
int ScreenCapturer::height() const { return core_->height; }
FrameCounts ScreenCapturer::frameCounts() const { return core_->frameCounts(); }

void ScreenCapturer::didOutputScreenSample(Platform::ScreenSample sample) {
    std::weak_ptr<Core> weak = core_;
    core_->sampleQueue->async([weak, sample = std::move(sample)] {
        if (auto core = weak.lock()) core->screenSample(sample);
    });
}

void ScreenCapturer::didStopWithError(std::exception_ptr error) { core_->reportFailure(error); }

void ScreenCapturer::didOutputMicrophoneBuffer(Platform::AudioBuffer buffer) { core_->microphoneBuffer(buffer); }

QCoro::Task<void> ScreenCapturer::start() {
    auto core = core_;
    co_await core->control->startCapture();
    auto startRecorders = [core] {
        core->startRecorders();
        core->writer->openSession(Platform::HostClock::now());
    };
    co_await Platform::runInPool(std::move(startRecorders));
}

QCoro::Task<ScreenCapturing::StopResult> ScreenCapturer::stopAndFinalize() { return stopAndFinalize(core_); }

QCoro::Task<void> ScreenCapturer::abandon() { return abandon(core_); }

QCoro::Task<void> ScreenCapturer::abandon(std::shared_ptr<Core> core) {
    auto stopRecorders = [core] { core->stopRecorders(); };
    co_await Platform::runInPool(std::move(stopRecorders));
    try {
        co_await core->control->stopCapture();
    } catch (...) {
        // The stream that failed to start may fail to stop too; its files go all the same.
    }
    auto remove = [core] { core->removeCreatedFiles(); };
    co_await Platform::runInPool(std::move(remove));
}

namespace {

std::optional<std::string> audioTrackWarning(const std::filesystem::path& movie) {
    auto asset = Platform::probeMediaAsset(movie, Platform::MediaTiming::none);
    const bool hasAudio = asset && std::any_of(asset->tracks.begin(), asset->tracks.end(), [](const auto& track) {
                              return track.kind == Platform::MediaTrackInfo::Kind::audio;
                          });
    if (hasAudio) return std::nullopt;
    return std::string(PostTakeChecks::missingAudioTrackWarning);
}

} // namespace

QCoro::Task<ScreenCapturing::StopResult> ScreenCapturer::stopAndFinalize(std::shared_ptr<Core> core) {
    StopResult result;
    RecordingArtifacts& artifacts = result.artifacts;
    artifacts.screenVideo = core->options.outputURL;
    // The take ends now, however long its sources take to stop on a busy machine.
    core->writer->endSessionAt(Platform::HostClock::now());

    auto stopRecorders = [core] { core->stopRecorders(); };
    co_await Platform::runInPool(std::move(stopRecorders));
    try {
        co_await core->control->stopCapture();
    } catch (...) {
        result.error = std::current_exception();
    }
    try {
        co_await core->writer->finish();
    } catch (...) {
        if (!result.error) result.error = std::current_exception();
    }
    auto readStart = [writer = core->writer] { return writer->sessionStartTime(); };
    const Platform::MediaTime videoStart = co_await Platform::runOn(core->sampleQueue, std::move(readStart));

    if (core->facecamCapture) {
        FacecamCapture::TakeResult facecam = co_await core->facecamCapture->finish(videoStart);
        artifacts.warnings.insert(artifacts.warnings.end(), facecam.warnings.begin(), facecam.warnings.end());
        artifacts.facecam = facecam.movie;
        if (facecam.offsetMs) artifacts.facecamOffsetMs = int(*facecam.offsetMs);
    }
    if (core->telemetryRecorder) {
        auto writeTelemetry = [core, videoStart] {
            return writeCursorTelemetryFile(
                *core->telemetryRecorder, [videoStart] { return videoStart; }, core->options.outputURL);
        };
        CursorTelemetryFileResult telemetry = co_await Platform::runInPool(std::move(writeTelemetry));
        if (telemetry.warning) artifacts.warnings.push_back(*telemetry.warning);
        artifacts.cursorTelemetry = telemetry.cursorTelemetry;
        artifacts.clickDiagnostics = telemetry.clickDiagnostics;
    }
    if (core->options.mic) {
        if (core->micMeter) {
            if (auto warning =
                    PostTakeChecks::microphoneLevelWarning(core->micMeter->bufferCount(), core->micMeter->peak()))
                artifacts.warnings.push_back(*warning);
        }
        auto checkAudio = [movie = core->options.outputURL] { return audioTrackWarning(movie); };
        std::optional<std::string> warning = co_await Platform::runInPool(std::move(checkAudio));
        if (warning) artifacts.warnings.push_back(*warning);
    }
    artifacts.frames = core->frameCounts();
    RecoveryService::removeMarker(core->options.outputURL);
    core->markerLock.release();
    co_return result;
}

} // namespace CaptureEngine
