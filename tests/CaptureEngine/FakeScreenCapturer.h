#pragma once

// A capturer that records nothing: what it does is scripted by the test, which opens its gates.

#include "CaptureEngine/Coordinator/ScreenCapturing.h"
#include "tests/support/Gate.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace TestSupport {

// What the fake capturers of one test do and what they saw; shared by the test and the factory.
struct CaptureScript {
    std::string factoryError;          // the factory throws it when set
    std::string startError;            // start() throws it when set
    Gate startGate;                    // start() waits here
    Gate stopGate;                     // stopAndFinalize() waits here
    std::string stopError;             // stopAndFinalize() reports it when set
    std::function<void()> duringStart; // runs inside start(), before the gate

    int made = 0;
    int stops = 0;
    int abandons = 0;
    CaptureEngine::CaptureOptions lastOptions;
    CaptureEngine::CaptureFailureHandler onFailure;

    CaptureEngine::RecordingArtifacts artifactsFor(const CaptureEngine::CaptureOptions& options) const {
        CaptureEngine::RecordingArtifacts artifacts;
        artifacts.screenVideo = options.outputURL;
        if (options.telemetry) artifacts.cursorTelemetry = options.cursorTelemetryURL();
        artifacts.warnings = {"made by the fake"};
        return artifacts;
    }
};

class FakeScreenCapturer : public CaptureEngine::ScreenCapturing {
public:
    FakeScreenCapturer(CaptureScript* script, CaptureEngine::CaptureOptions options)
        : script_(script), options_(std::move(options)) {}

    const CaptureEngine::CaptureOptions& options() const override { return options_; }
    const std::shared_ptr<CaptureEngine::PauseClock>& pauseClock() const override { return clock_; }

    QCoro::Task<void> start() override {
        if (script_->duringStart) script_->duringStart();
        auto passing = script_->startGate.pass();
        co_await std::move(passing);
        if (!script_->startError.empty()) throw std::runtime_error(script_->startError);
    }

    QCoro::Task<StopResult> stopAndFinalize() override {
        ++script_->stops;
        auto passing = script_->stopGate.pass();
        co_await std::move(passing);
        StopResult result{script_->artifactsFor(options_), nullptr};
        if (!script_->stopError.empty()) result.error = std::make_exception_ptr(std::runtime_error(script_->stopError));
        co_return result;
    }

    QCoro::Task<void> abandon() override {
        ++script_->abandons;
        co_return;
    }

private:
    CaptureScript* script_;
    CaptureEngine::CaptureOptions options_;
    std::shared_ptr<CaptureEngine::PauseClock> clock_ = std::make_shared<CaptureEngine::PauseClock>();
};

inline QCoro::Task<std::unique_ptr<CaptureEngine::ScreenCapturing>>
makeFake(CaptureScript* script, CaptureEngine::CaptureOptions options, CaptureEngine::CaptureFailureHandler onFailure) {
    ++script->made;
    script->lastOptions = options;
    script->onFailure = std::move(onFailure);
    if (!script->factoryError.empty()) throw std::runtime_error(script->factoryError);
    co_return std::make_unique<FakeScreenCapturer>(script, std::move(options));
}

inline CaptureEngine::ScreenCapturerFactory fakeFactory(CaptureScript* script) {
    return [script](CaptureEngine::CaptureOptions options, CaptureEngine::CaptureFailureHandler onFailure) {
        return makeFake(script, std::move(options), std::move(onFailure));
    };
}

} // namespace TestSupport
