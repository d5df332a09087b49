#include "app/Overlays/FacecamBubbleModel.h"

namespace App {

void FacecamBubbleModel::setMirrored(bool mirrored) {
    if (mirrored == mirrored_) return;
    mirrored_ = mirrored;
    emit changed();
}

void FacecamBubbleModel::setCameraProblem(std::string problem) {
    if (problem == cameraProblem_) return;
    cameraProblem_ = std::move(problem);
    emit changed();
}

void FacecamBubbleModel::choose(FacecamBubbleSize size) {
    if (size != size_) {
        size_ = size;
        emit changed();
    }
    if (onResize) onResize(size);
}

} // namespace App
