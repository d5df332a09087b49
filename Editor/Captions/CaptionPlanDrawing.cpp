#include "Editor/Captions/CaptionPlanDrawing.h"

#include "Editor/Captions/CaptionLayout.h"
#include "Editor/Captions/CaptionRenderer.h"

namespace Editor {

std::shared_ptr<const CaptionDrawing> CaptionPlanDrawing::make(CaptionRenderPlan plan) {
    if (plan.blocks.empty()) return nullptr;
    return std::make_shared<const CaptionPlanDrawing>(std::move(plan));
}

std::shared_ptr<const CaptionDrawing> CaptionPlanDrawing::forEdits(const TimelineEditSnapshot& edits,
                                                                   const TimelineExportEditPlan& plan) {
    if (!edits.captions || !edits.captions->on) return nullptr;
    return make({CaptionLayout::blocks(edits, plan), edits.captions->style});
}

void CaptionPlanDrawing::draw(QPainter& painter, double outputTime, QSize renderSize) const {
    CaptionRenderer::shared().paint(painter, plan_, outputTime, QSizeF(renderSize));
}

QRect CaptionPlanDrawing::area(double outputTime, QSize renderSize) const {
    // The image is kept, so the drawing that follows finds it again.
    auto caption = CaptionRenderer::shared().image(plan_, outputTime, QSizeF(renderSize));
    if (!caption) return {};
    // A pixel more all round: the image may be placed between pixels.
    return QRectF(caption->topLeft, caption->image.deviceIndependentSize()).toAlignedRect().adjusted(-1, -1, 1, 1);
}

} // namespace Editor
