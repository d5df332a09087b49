#pragma once

// What the caption queue uses of the editor's coordinator: whether captions are on, whether the timeline holds a
// transcript, the caption targets whose transcript the timeline still lacks, a way to store one transcript, and the
// announcement that the coordinator is about to change. The coordinator implements it; the queue holds it weakly (a
// QPointer), so it is a QObject.

#include "Editor/Captions/CaptionTarget.h"

#include <QCoroTask>
#include <QObject>

#include <vector>

namespace Editor {

struct TimelineTranscript;

class CaptionCoordinating : public QObject {
public:
    using QObject::QObject;

    // The `on` flag of the timeline's captions; false when it has none. Main thread.
    virtual bool captionsOn() const = 0;
    // Whether the timeline's captions hold at least one transcript. Main thread.
    virtual bool hasTranscripts() const = 0;
    // The caption targets without a transcript in the timeline, in target order. Main thread; never throws.
    virtual QCoro::Task<std::vector<CaptionTarget>> missingCaptionTargets() = 0;
    // Stores a transcript in the timeline, replacing the one of the same source and track; no step of undo. Main
    // thread.
    virtual void storeTranscript(const TimelineTranscript& transcript) = 0;
    // Tells the coordinator's observers that it is about to change. Main thread.
    virtual void announceChange() = 0;
};

} // namespace Editor
