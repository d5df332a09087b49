#pragma once

#include "CaptureEngine/Coordinator/RecordingArtifacts.h"
#include "CaptureEngine/Foundation/PauseClock.h"
#include "CaptureEngine/Screen/CaptureOptions.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

namespace CaptureEngine {

// What the recording coordinator needs of one take's capturer. The screen capturer is the real one; tests run
// the coordinator over fakes. Every call comes from the coordinator, on the main thread.
class ScreenCapturing {
public:
    struct StopResult {
        RecordingArtifacts artifacts;
        std::exception_ptr error; // null when the take was finalized without error
    };

    virtual ~ScreenCapturing() = default;

    virtual const CaptureOptions& options() const = 0;
    virtual const std::shared_ptr<PauseClock>& pauseClock() const = 0;
    // Starts the stream and the take's recorders; throws when the take cannot start.
    virtual QCoro::Task<void> start() = 0;
    // Stops every source, finishes the movies and the telemetry file, gathers the warnings and removes the
    // marker. Never throws: a failure comes back in `error` beside whatever was salvaged.
    virtual QCoro::Task<StopResult> stopAndFinalize() = 0;
    // After `start()` failed: stops whatever did start and removes every file this take created (its movies and
    // its marker), so a rerun under the same name is not refused and no sweep finds a take that never recorded.
    // Nothing that existed before the take is touched. Never throws.
    virtual QCoro::Task<void> abandon() { co_return; }
};

// Called at most once per take, from any thread, when the capture fails while recording.
using CaptureFailureHandler = std::function<void(std::exception_ptr)>;

// Makes a take's capturer: checks the output files and permissions, finds the display or window, builds the
// writers and recorders and writes the recovery marker. Throws when the take cannot be set up.
using ScreenCapturerFactory =
    std::function<QCoro::Task<std::unique_ptr<ScreenCapturing>>(CaptureOptions, CaptureFailureHandler)>;

} // namespace CaptureEngine
