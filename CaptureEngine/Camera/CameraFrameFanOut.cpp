#include "CaptureEngine/Camera/CameraFrameFanOut.h"

#include <algorithm>

namespace CaptureEngine {

void CameraFrameFanOut::setRecorderSink(CameraFrameSink sink) {
    auto replacement = sink ? std::make_shared<const CameraFrameSink>(std::move(sink)) : nullptr;
    std::lock_guard guard(lock_);
    recorder_ = std::move(replacement);
}

bool CameraFrameFanOut::hasRecorderSink() const {
    std::lock_guard guard(lock_);
    return recorder_ != nullptr;
}

void CameraFrameFanOut::addPreview(std::shared_ptr<CameraPreviewSink> preview) {
    if (!preview) return;
    std::lock_guard guard(lock_);
    if (std::find(previews_->begin(), previews_->end(), preview) != previews_->end()) return;
    auto grown = std::make_shared<Previews>(*previews_);
    grown->push_back(std::move(preview));
    previews_ = std::move(grown);
}

void CameraFrameFanOut::removePreview(const std::shared_ptr<CameraPreviewSink>& preview) {
    std::lock_guard guard(lock_);
    auto shrunk = std::make_shared<Previews>(*previews_);
    shrunk->erase(std::remove(shrunk->begin(), shrunk->end(), preview), shrunk->end());
    previews_ = std::move(shrunk);
}

std::size_t CameraFrameFanOut::previewCount() const {
    std::lock_guard guard(lock_);
    return previews_->size();
}

void CameraFrameFanOut::deliver(const Platform::CameraFrame& frame) const {
    std::shared_ptr<const CameraFrameSink> recorder;
    std::shared_ptr<const Previews> previews;
    {
        std::lock_guard guard(lock_);
        recorder = recorder_;
        previews = previews_;
    }
    // The recorder first: its frames end up in the movie, a preview's only on screen.
    if (recorder) (*recorder)(frame);
    for (const auto& preview : *previews) preview->cameraPreviewFrame(frame);
}

} // namespace CaptureEngine
