#pragma once

// The road from a Record press to the capture. A press stops a running take; while a start is being prepared it
// is ignored; otherwise what the checks read is read again (permissions, free space, the displays and windows)
// and the start checks apply in their fixed order (`StartRefusal::first`). A refusal is an alert. A start that
// passes first has the owner's windows step aside (`stepAside`), whatever asked for it, then goes on in area mode
// through the area overlay (the checks run again when the area is chosen), then the countdown when the countdown
// setting is on, then the capture request, which the coordinator records until the take ends. The take's outcome is
// handed to `TakeOutcomes`. A start that ends without a take (the area overlay or the countdown left with Escape, a
// later check that refuses, a capture that fails to start) has the owner's windows come back (`comeBack`) once the
// alert that says why, if any, has been answered.
//
// Main thread only.

// Qt's headers first: moc parses the standard library's concepts only after them.
#include <QObject>

#include <QCoroTask>
#include <QPointer>

#include "CaptureEngine/Coordinator/RecordingCoordinator.h"
#include "app/Recorder/RecorderControl.h"
#include "app/Recorder/RecorderServices.h"
#include "app/Recorder/StartRefusal.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace App {

class HUDLife;
class SourceChoice;

class TakeStart : public QObject {
    Q_OBJECT

public:
    using Request = CaptureEngine::RecordingCoordinator::Request;

    static constexpr double takeLimitSeconds = 86'400;
    static constexpr int countdownSeconds = 3;

    // `take` (whose phase the checks read), `choice` and `hud` outlive this.
    TakeStart(RecorderServices services, const RecorderControl& take, SourceChoice& choice, HUDLife& hud,
              QObject* parent = nullptr);

    // The first start check that refuses now; nothing when a start may go on. Reads, changes nothing.
    std::optional<StartRefusal> refusal() const;
    void press();
    // From the moment the capture is asked for until its outcome is handed on: a take is under way, even while the
    // coordinator is still starting it (its phase is then `idle`).
    bool captureUnderWay() const { return captureUnderWay_; }

    // Set by the owner, for the windows a start reads and hides without knowing them otherwise: whether the popover
    // shows, publishing what the checks read again, and stepping the owner's windows aside (the popovers, the
    // first-run window) once the checks let a start go on, resuming once the screen shows what lay beneath them, so
    // that neither the area overlay nor the take's first frame shows them.
    std::function<bool()> popoverOpen = [] { return false; };
    std::function<void()> publish = [] {};
    std::function<QCoro::Task<void>()> stepAside;
    // The windows that stepped aside for a start that ended without a take show again, as they were left; windows
    // that did not step aside are not touched.
    std::function<void()> comeBack = [] {};

private:
    // The steps of a start, from the press to the capture. Each holds this by a QPointer it checks after every
    // await; what it awaits on (the surfaces) it holds by value, so it outlives this. Each ends once the alert it
    // shows, if any, has been answered.
    static QCoro::Task<void> startAfterPress(QPointer<TakeStart> self);
    static QCoro::Task<void> refuseOrStart(QPointer<TakeStart> self);
    static QCoro::Task<void> refuse(QPointer<TakeStart> self, StartRefusal refusal);
    // A refusal once the windows have stepped aside: they come back once its alert has been answered.
    static QCoro::Task<void> refuseAndComeBack(QPointer<TakeStart> self, StartRefusal refusal);
    static QCoro::Task<void> beginAreaSelection(QPointer<TakeStart> self);
    static QCoro::Task<void> startInChosenArea(QPointer<TakeStart> self, std::shared_ptr<RecorderWindows> surfaces);
    static QCoro::Task<void> startRecording(QPointer<TakeStart> self);
    static QCoro::Task<void> launch(QPointer<TakeStart> self, uint32_t displayID,
                                    std::optional<CaptureEngine::CaptureArea> area, std::optional<uint32_t> windowID);
    static QCoro::Task<void> startAfterCountdown(QPointer<TakeStart> self, std::shared_ptr<RecorderWindows> surfaces,
                                                 uint32_t displayID, std::optional<CaptureEngine::CaptureArea> area,
                                                 std::optional<uint32_t> windowID);
    static QCoro::Task<void> recordTake(QPointer<TakeStart> self, Request request);

    QCoro::Task<void> prepareForStart();
    // Arranges for the windows to come back once the alert of a capture that failed to start has been answered.
    void comeBackAfterOutcome(const CaptureEngine::RecordingCoordinator::Outcome& outcome);
    void beginCapture(uint32_t displayID, std::optional<CaptureEngine::CaptureArea> area,
                      std::optional<uint32_t> windowID);
    Request captureRequest(uint32_t displayID, std::optional<CaptureEngine::CaptureArea> area,
                           std::optional<uint32_t> windowID) const;

    RecorderServices services_;
    const RecorderControl& take_;
    SourceChoice& choice_;
    HUDLife& hud_;
    bool startInFlight_ = false;
    bool areaOverlayOpen_ = false;
    bool countdownRunning_ = false;
    bool captureUnderWay_ = false;
};

} // namespace App
