#pragma once

// A recorder that takes the Record press straight to the capture engine: a take of the main display (pointer
// telemetry on, no microphone, camera or system audio) into the save folder, as "Recording <date>.mp4", stopped
// by the next press. It stands in for the full recorder model (start checks, sources, heads-up panel, hand-off
// to the editor) behind the same interface, so the tray, the status menu and the global shortcut drive real takes.
//
// Main thread.

#include "app/UI/RecorderControl.h"

#include "CaptureEngine/RecordingCoordinator.h"
#include "Platform/Iso8601.h"

#include <filesystem>
#include <functional>

namespace App {

class CoordinatorRecorder : public RecorderControl {
    Q_OBJECT

public:
    // `saveFolder` is asked at each start.
    explicit CoordinatorRecorder(std::function<std::filesystem::path()> saveFolder, QObject* parent = nullptr);
    ~CoordinatorRecorder() override;

    void toggleRecord() override;
    CaptureEngine::RecordingCoordinator::Phase phase() const override { return coordinator_.phase(); }
    void popoverDidOpen() override {}
    void popoverDidClose() override {}
    void openProject(const std::string&) override {}
    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }

    // "Recording " and the date in ISO 8601 with every colon a hyphen, ".mp4".
    static std::string fileName(Platform::Date date);

signals:
    // A take ended; `outcome` says how ("completed", "failed to start: …", …), for whoever watches.
    void takeEnded(const QString& outcome);

private:
    QCoro::Task<void> record();

    std::function<std::filesystem::path()> saveFolder_;
    CaptureEngine::RecordingCoordinator coordinator_;
    Callbacks callbacks_;
    bool starting_ = false;
    bool recording_ = false;
};

} // namespace App
