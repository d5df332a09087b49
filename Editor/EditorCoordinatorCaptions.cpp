// Captions on the coordinator: their switch, style and blocks, the tracks that need transcripts, the refusal of an
// export while one is missing, the captions of a shared link and a preview transcript for the render tools.

#include "Editor/EditorCoordinator.h"

#include "Editor/Captions/CaptionLayout.h"
#include "Editor/Captions/CaptionTargets.h"
#include "Editor/Captions/CaptionsNotReady.h"
#include "Editor/Captions/ShareCaptions.h"
#include "Editor/Foundation/CaptionTime.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Timeline/TimelineExportEditPlan.h"
#include "Platform/Async.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace Editor {

bool EditorCoordinator::captionsOn() const {
    const auto& captions = driver_->state().snapshot.captions;
    return captions && captions->on;
}

TimelineCaptionStyle EditorCoordinator::captionStyle() const {
    const auto& captions = driver_->state().snapshot.captions;
    return captions ? captions->style : TimelineCaptionStyle::box;
}

std::vector<CaptionBlock> EditorCoordinator::captionBlocks() const {
    const TimelineEditSnapshot& snapshot = driver_->state().snapshot;
    if (!recording_ || !snapshot.captions) return {};
    return CaptionLayout::blocks(snapshot, TimelineExportEditPlan::build(recording_->duration, snapshot));
}

void EditorCoordinator::setCaptionsOn(bool on) { announceAndSend(TimelineEditEvent::SetCaptionsOn{on}); }

void EditorCoordinator::setCaptionStyle(TimelineCaptionStyle style) {
    announceAndSend(TimelineEditEvent::SetCaptionStyle{style});
}

void EditorCoordinator::editCaption(const CaptionBlock& block, const std::string& text) {
    announceAndSend(TimelineEditEvent::ReplaceCaptionWords{
        block.transcriptIndex, {block.wordRange.lower, block.wordRange.upper}, text});
}

QCoro::Task<std::vector<CaptionTarget>> EditorCoordinator::captionTargets() {
    if (!recording_) co_return std::vector<CaptionTarget>{};
    auto listing = [primary = recording_->screenVideo, duration = recording_->duration,
                    snapshot = driver_->state().snapshot] { return CaptionTargets::list(primary, duration, snapshot); };
    auto listed = Platform::runInPool(std::move(listing));
    std::vector<CaptionTarget> targets = co_await std::move(listed);
    co_return targets;
}

QCoro::Task<std::vector<CaptionTarget>> EditorCoordinator::missingCaptionTargets() {
    std::optional<TimelineCaptions> captions = driver_->state().snapshot.captions;
    auto listing = captionTargets();
    std::vector<CaptionTarget> targets = co_await std::move(listing);
    co_return CaptionTargets::missing(targets, captions);
}

QCoro::Task<void> EditorCoordinator::requireCaptionsReady() {
    if (!captionsOn()) co_return;
    auto listing = missingCaptionTargets();
    std::vector<CaptionTarget> missing = co_await std::move(listing);
    if (!missing.empty()) throw CaptionsNotReady(missing.front().name);
}

QCoro::Task<std::optional<std::string>> EditorCoordinator::writeShareCaptions(std::filesystem::path url) {
    const auto& captions = driver_->state().snapshot.captions;
    if (!captions || !captions->on) co_return std::nullopt;
    std::vector<CaptionBlock> blocks = captionBlocks();
    if (blocks.empty()) co_return std::nullopt;
    auto writing = [url, blocks = std::move(blocks), captions = *captions] {
        return ShareCaptions::write(url, blocks, captions);
    };
    auto written = Platform::runInPool(std::move(writing));
    std::optional<std::string> language = co_await std::move(written);
    co_return language;
}

void EditorCoordinator::previewTranscript(const std::vector<PreviewWord>& words) {
    std::vector<TimelineCaptionWord> rounded;
    for (const PreviewWord& word : words) {
        if (!std::isfinite(word.start) || !std::isfinite(word.end)) continue; // no time the timeline could hold
        double start = CaptionTime::roundedToMilliseconds(word.start);
        double end = CaptionTime::roundedToMilliseconds(std::max(word.start, word.end));
        rounded.push_back({start, end, word.text});
    }
    TimelineTranscript transcript{std::string(ProjectSourceFiles::primaryKey), TimelineTranscriptTrack::mic, "en-US",
                                  std::move(rounded)};
    emit objectWillChange();
    driver_->setTranscript(transcript);
}

void EditorCoordinator::announceChange() { emit objectWillChange(); }

} // namespace Editor
