#pragma once

// What the caption queue uses of the editor's coordinator: whether captions are on, the caption targets whose
// transcript the timeline still lacks, the timeline driver that stores a transcript, and the announcement that
// the coordinator is about to change. The coordinator implements it; the queue holds it weakly (a QPointer), so
// it is a QObject.

#include "Editor/Captions/CaptionTarget.h"

#include <QCoroTask>
#include <QObject>

#include <vector>

namespace Editor {

class TimelineEditDriver;

class CaptionCoordinating : public QObject {
public:
    using QObject::QObject;

    // The `on` flag of the timeline's captions; false when it has none. Main thread.
    virtual bool captionsOn() const = 0;
    // The caption targets without a transcript in the timeline, in target order. Main thread; never throws.
    virtual QCoro::Task<std::vector<CaptionTarget>> missingCaptionTargets() = 0;
    // The timeline's driver; the queue reads its state and stores transcripts through it. Main thread.
    virtual TimelineEditDriver& driver() = 0;
    // Tells the coordinator's observers that it is about to change. Main thread.
    virtual void announceChange() = 0;
};

} // namespace Editor
