#pragma once

// The captions of one composition as the frame compositor draws them: the render plan, handed to the shared
// caption renderer for every frame. The composition builder puts one on the compositor instruction while
// captions are on.

#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Compositor/CaptionDrawing.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

#include <memory>

namespace Editor {

class CaptionPlanDrawing final : public CaptionDrawing {
public:
    explicit CaptionPlanDrawing(CaptionRenderPlan plan) : plan_(std::move(plan)) {}

    // The instruction's captions for a plan; null when the plan has no blocks, so nothing is asked per frame.
    static std::shared_ptr<const CaptionDrawing> make(CaptionRenderPlan plan);
    // The captions of an edit placed through its plan, in the captions' style; null while captions are absent or
    // off.
    static std::shared_ptr<const CaptionDrawing> forEdits(const TimelineEditSnapshot& edits,
                                                          const TimelineExportEditPlan& plan);

    const CaptionRenderPlan& plan() const { return plan_; }

    // Any thread; the plan is never changed after construction.
    void draw(QPainter& painter, double outputTime, QSize renderSize) const override;
    QRect area(double outputTime, QSize renderSize) const override;

private:
    const CaptionRenderPlan plan_;
};

} // namespace Editor
