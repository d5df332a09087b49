#pragma once

// One take: the screen stream into the take's screen movie, with the microphone, the system audio, the facecam
// movie and the cursor telemetry as the options ask.
//
// Life: `make` (files checked, target found, writers writing, recorders made, marker written and locked) →
// `start()` once → `stopAndFinalize()` once → dropped. The marker's lock is held from `make` until the take ends,
// so a live take is never mistaken for an interrupted one.
//
// Threads: `make`, `start` and `stopAndFinalize` run on the coordinator's thread (the main thread) and keep
// blocking work off it. Screen samples, every frame append and every failure report run on the video queue
// "pallimor.capture.video", which is also the screen writer's queue; `onFailure` is called there, at most once.
// System-audio buffers arrive on "pallimor.capture.systemaudio", microphone buffers on the microphone's queue.

#include "CaptureEngine/Coordinator/ScreenCapturing.h"
#include "CaptureEngine/Foundation/CaptureError.h"
#include "CaptureEngine/Pointer/CursorTelemetryRecorder.h"
#include "CaptureEngine/Screen/StreamControlling.h"
#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/ScreenSample.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace CaptureEngine {

class ScreenCapturer final : public ScreenCapturing {
public:
    using CaptureError = CaptureEngine::CaptureError;

    // Checks the output files, finds the display or window and sets the take up. Throws CaptureError, the
    // microphone's and camera's errors, the writers' errors and the marker's; a set-up that fails part-way
    // removes the files it had created. `excludedWindows` are windows of
    // the program that must never show in the recording (its overlays).
    static QCoro::Task<std::unique_ptr<ScreenCapturing>> make(CaptureOptions options, CaptureFailureHandler onFailure,
                                                              std::vector<uint32_t> excludedWindows = {});

    // A capturer over a substitute stream (tests): no microphone device, facecam or system stream. The options
    // are derived: the microphone when `micTrack`, the system audio when `systemAudioTrack`, telemetry when a
    // pointer source is given (measured against the area's telemetry region, else the top-left width × height).
    // Blocks briefly (opens the writer); writes and locks the marker like `make`.
    ScreenCapturer(std::shared_ptr<StreamControlling> control, std::filesystem::path outputURL, int width, int height,
                   bool micTrack, bool systemAudioTrack, std::optional<CaptureArea> area,
                   std::optional<AreaCaptureGeometry> geometry, CursorTelemetryRecorder::PointerSource telemetrySource,
                   CaptureFailureHandler onFailure);
    ~ScreenCapturer() override;

    const CaptureOptions& options() const override;
    const std::shared_ptr<PauseClock>& pauseClock() const override;
    int width() const;
    int height() const;
    // The take's frames so far. Any thread; never blocks.
    FrameCounts frameCounts() const;

    QCoro::Task<void> start() override;
    QCoro::Task<StopResult> stopAndFinalize() override;
    QCoro::Task<void> abandon() override;

    // The stream's callbacks: a screen sample (any thread; handled on the video queue), the stream ending with an
    // error (any thread), a microphone buffer (any thread).
    void didOutputScreenSample(Platform::ScreenSample sample);
    void didStopWithError(std::exception_ptr error);
    void didOutputMicrophoneBuffer(Platform::AudioBuffer buffer);

    struct Core;

private:
    ScreenCapturer() = default;
    static QCoro::Task<StopResult> stopAndFinalize(std::shared_ptr<Core> core);
    static QCoro::Task<void> abandon(std::shared_ptr<Core> core);
    std::shared_ptr<Core> core_;
};

} // namespace CaptureEngine
