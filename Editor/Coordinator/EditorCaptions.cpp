#include "Editor/Coordinator/EditorCaptions.h"

#include "Editor/Captions/CaptionLayout.h"
#include "Editor/Captions/CaptionTargets.h"
#include "Editor/Captions/CaptionsNotReady.h"
#include "Editor/Captions/ShareCaptions.h"
#include "Editor/Captions/TranscriptCut.h"
#include "Editor/Captions/TranscriptDocument.h"
#include "Editor/Captions/TranscriptSpeakers.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Foundation/CaptionTime.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"
#include "Platform/foundation/Async.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace Editor {

namespace {

constexpr const char* nothingToRestore = "Nothing to restore.";

// The event that puts the removed words back; none when they no longer map to a transcript or no recording of
// positive length is loaded.
std::optional<TimelineEditEvent> restoreEvent(const EditorTimeline& timeline, const TranscriptRemovedItem& removed) {
    const TimelineEditSnapshot& snapshot = timeline.snapshot();
    const auto& recording = timeline.recording();
    if (!snapshot.captions || !recording || !(recording->duration > 0)) return std::nullopt;
    const auto& transcripts = snapshot.captions->transcripts;
    if (removed.transcript < 0 || std::size_t(removed.transcript) >= transcripts.size()) return std::nullopt;
    const std::string& source = transcripts[std::size_t(removed.transcript)].source;
    for (const TimelineAudioSource& audio : snapshot.audioSources)
        if (audio.id == source)
            return TimelineEditEvent::RestoreVoiceGap{source, removed.sourceStart, removed.sourceEnd,
                                                      recording->duration};
    std::optional<std::string> video;
    if (source != ProjectSourceFiles::primaryKey) video = source;
    return TimelineEditEvent::RestoreVideoGap{video, removed.sourceStart, removed.sourceEnd,
                                              timeline.sourceLimit(video), recording->duration};
}

} // namespace

EditorCaptions::EditorCaptions(EditorTimeline& timeline) : timeline_(timeline) {}

bool EditorCaptions::captionsOn() const {
    const auto& captions = timeline_.driver().state().snapshot.captions;
    return captions && captions->on;
}

TimelineCaptionStyle EditorCaptions::captionStyle() const {
    const auto& captions = timeline_.driver().state().snapshot.captions;
    return captions ? captions->style : TimelineCaptionStyle::box;
}

std::vector<CaptionBlock> EditorCaptions::captionBlocks() const {
    const TimelineEditSnapshot& snapshot = timeline_.driver().state().snapshot;
    if (!timeline_.recording() || !snapshot.captions) return {};
    return CaptionLayout::blocks(snapshot, timeline_.currentPlan());
}

void EditorCaptions::setCaptionsOn(bool on) { timeline_.announceAndSend(TimelineEditEvent::SetCaptionsOn{on}); }

void EditorCaptions::setCaptionStyle(TimelineCaptionStyle style) {
    timeline_.announceAndSend(TimelineEditEvent::SetCaptionStyle{style});
}

void EditorCaptions::editCaption(const CaptionBlock& block, const std::string& text) {
    timeline_.announceAndSend(TimelineEditEvent::ReplaceCaptionWords{
        block.transcriptIndex, {block.wordRange.lower, block.wordRange.upper}, text});
}

QCoro::Task<std::vector<CaptionTarget>> EditorCaptions::captionTargets() {
    if (!timeline_.recording()) co_return std::vector<CaptionTarget>{};
    auto listing = [primary = timeline_.recording()->screenVideo, duration = timeline_.recording()->duration,
                    snapshot = timeline_.driver().state().snapshot] {
        return CaptionTargets::list(primary, duration, snapshot);
    };
    auto listed = Platform::runInPool(std::move(listing));
    std::vector<CaptionTarget> targets = co_await std::move(listed);
    co_return targets;
}

QCoro::Task<std::vector<CaptionTarget>> EditorCaptions::missingCaptionTargets() {
    std::optional<TimelineCaptions> captions = timeline_.driver().state().snapshot.captions;
    auto listing = captionTargets();
    std::vector<CaptionTarget> targets = co_await std::move(listing);
    co_return CaptionTargets::missing(targets, captions);
}

QCoro::Task<void> EditorCaptions::requireCaptionsReady() {
    if (!captionsOn()) co_return;
    auto listing = missingCaptionTargets();
    std::vector<CaptionTarget> missing = co_await std::move(listing);
    if (!missing.empty()) throw CaptionsNotReady(missing.front().name);
}

QCoro::Task<std::optional<std::string>> EditorCaptions::writeShareCaptions(std::filesystem::path url) {
    const auto& captions = timeline_.driver().state().snapshot.captions;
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

void EditorCaptions::previewTranscript(const std::vector<CoordinatorValues::PreviewWord>& words) {
    std::vector<TimelineCaptionWord> rounded;
    for (const CoordinatorValues::PreviewWord& word : words) {
        if (!std::isfinite(word.start) || !std::isfinite(word.end)) continue; // no time the timeline could hold
        double start = CaptionTime::roundedToMilliseconds(word.start);
        double end = CaptionTime::roundedToMilliseconds(std::max(word.start, word.end));
        rounded.push_back({start, end, word.text});
    }
    TimelineTranscript transcript{std::string(ProjectSourceFiles::primaryKey), TimelineTranscriptTrack::mic, "en-US",
                                  std::move(rounded)};
    timeline_.announce();
    timeline_.driver().setTranscript(transcript);
}

void EditorCaptions::storeTranscript(const TimelineTranscript& transcript) {
    timeline_.driver().setTranscript(transcript);
}

bool EditorCaptions::hasTranscripts() const {
    const auto& captions = timeline_.driver().state().snapshot.captions;
    return captions && captions->transcripts.size() > 0;
}

bool EditorCaptions::transcriptsHoldNoWords() const {
    const auto& captions = timeline_.driver().state().snapshot.captions;
    if (!captions || captions->transcripts.empty()) return false;
    return std::all_of(captions->transcripts.begin(), captions->transcripts.end(),
                       [](const TimelineTranscript& transcript) { return transcript.words.empty(); });
}

CoordinatorValues::TranscriptView EditorCaptions::transcript(const std::set<std::string>& pending) const {
    if (!timeline_.recording()) return {};
    return transcriptView(timeline_.driver().state().snapshot, timeline_.currentPlan(), timeline_.recording()->duration,
                          pending);
}

QCoro::Task<CoordinatorValues::TranscriptView> EditorCaptions::transcriptInPool(std::set<std::string> pending) const {
    if (!timeline_.recording()) co_return CoordinatorValues::TranscriptView{};
    // The snapshot's lists share their elements and the plan is held, so the pool reads what the call saw however
    // the timeline changes meanwhile.
    auto building = [snapshot = timeline_.driver().state().snapshot, plan = timeline_.sharedPlan(),
                     duration = timeline_.recording()->duration,
                     pending = std::move(pending)] { return transcriptView(snapshot, *plan, duration, pending); };
    auto built = Platform::runInPool(std::move(building));
    CoordinatorValues::TranscriptView view = co_await std::move(built);
    co_return view;
}

CoordinatorValues::TranscriptView EditorCaptions::transcriptView(const TimelineEditSnapshot& snapshot,
                                                                 const TimelineExportEditPlan& plan, double duration,
                                                                 const std::set<std::string>& pending) {
    TranscriptDocument::Document document = TranscriptDocument::document(snapshot, plan, duration, pending);
    std::vector<std::string> muted = TranscriptSpeakers::muted(snapshot, document);
    return {std::move(document.paragraphs), std::move(muted)};
}

std::vector<TranscriptParagraph> EditorCaptions::transcriptParagraphs() const { return transcript({}).paragraphs; }

std::string EditorCaptions::transcriptSpeaker(const TranscriptParagraph& paragraph) const {
    return TranscriptSpeakers::name(timeline_.driver().state().snapshot, paragraph.source, paragraph.track);
}

TranscriptSpan EditorCaptions::transcriptCut(TranscriptSpan selection,
                                             const std::vector<TranscriptParagraph>& paragraphs) const {
    return TranscriptDocument::cut(selection, TranscriptDocument::spokenSpans(paragraphs), timeline_.outputDuration());
}

CoordinatorValues::EditOutcome
EditorCaptions::deleteTranscriptSelection(TranscriptSpan selection,
                                          const std::vector<TranscriptParagraph>& paragraphs) {
    TranscriptSpan span = transcriptCut(selection, paragraphs);
    if (span.upper - span.lower > TranscriptDocument::cutTolerance) timeline_.deleteOutputSpan(span.lower, span.upper);
    return {true, std::min(span.lower, timeline_.outputDuration()), std::nullopt};
}

std::optional<std::string> EditorCaptions::restoreRefusal(const TranscriptRemovedItem& removed) const {
    auto event = restoreEvent(timeline_, removed);
    if (!event) return nothingToRestore;
    return timeline_.driver().restoreRefusal(*event);
}

void EditorCaptions::restore(const TranscriptRemovedItem& removed) {
    if (auto event = restoreEvent(timeline_, removed)) timeline_.announceAndSend(*event);
}

void EditorCaptions::fixTranscriptWord(int64_t transcript, int64_t word, const std::string& text) {
    std::string trimmed = QString::fromStdString(text).trimmed().toStdString();
    if (trimmed.empty()) return;
    timeline_.announceAndSend(TimelineEditEvent::ReplaceCaptionWords{transcript, {word, word}, trimmed});
}

} // namespace Editor
