// Editing by transcript on the coordinator: the transcript document with its speakers, deleting selected words with
// the silence around them, putting removed words back and retyping a word, each as one undoable edit.

#include "Editor/EditorCoordinator.h"

#include "Editor/Captions/TranscriptCut.h"
#include "Editor/Captions/TranscriptSpeakers.h"
#include "Editor/Project/ProjectSourceFiles.h"

#include <QString>

namespace Editor {
namespace {

constexpr const char* nothingToRestore = "Nothing to restore.";

// The event that puts the removed words back; none when they no longer map to a transcript or no recording of
// positive length is loaded.
std::optional<TimelineEditEvent> restoreEvent(const EditorCoordinator& coordinator,
                                              const TranscriptRemovedItem& removed) {
    const TimelineEditSnapshot& snapshot = coordinator.driver().state().snapshot;
    const auto& recording = coordinator.recording();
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
                                              coordinator.sourceLimit(video), recording->duration};
}

} // namespace

bool EditorCoordinator::hasTranscripts() const {
    const auto& captions = driver_->state().snapshot.captions;
    return captions && captions->transcripts.size() > 0;
}

EditorCoordinator::TranscriptView EditorCoordinator::transcript(const std::set<std::string>& pending) const {
    if (!recording_) return {};
    const TimelineEditSnapshot& snapshot = driver_->state().snapshot;
    TranscriptDocument::Document document = TranscriptDocument::document(snapshot, recording_->duration, pending);
    std::vector<std::string> muted = TranscriptSpeakers::muted(snapshot, document);
    return {std::move(document.paragraphs), std::move(muted)};
}

std::vector<TranscriptParagraph> EditorCoordinator::transcriptParagraphs() const { return transcript({}).paragraphs; }

std::string EditorCoordinator::transcriptSpeaker(const TranscriptParagraph& paragraph) const {
    return TranscriptSpeakers::name(driver_->state().snapshot, paragraph.source, paragraph.track);
}

TranscriptSpan EditorCoordinator::transcriptCut(TranscriptSpan selection,
                                                const std::vector<TranscriptParagraph>& paragraphs) const {
    return TranscriptDocument::cut(selection, TranscriptDocument::spokenSpans(paragraphs), outputDuration());
}

void EditorCoordinator::deleteTranscriptSelection(TranscriptSpan selection,
                                                  const std::vector<TranscriptParagraph>& paragraphs) {
    TranscriptSpan span = transcriptCut(selection, paragraphs);
    if (!(span.upper - span.lower > TranscriptDocument::cutTolerance)) return;
    deleteOutputSpan(span.lower, span.upper);
}

std::optional<std::string> EditorCoordinator::restoreRefusal(const TranscriptRemovedItem& removed) const {
    auto event = restoreEvent(*this, removed);
    if (!event) return nothingToRestore;
    return driver_->restoreRefusal(*event);
}

void EditorCoordinator::restore(const TranscriptRemovedItem& removed) {
    if (auto event = restoreEvent(*this, removed)) announceAndSend(*event);
}

void EditorCoordinator::fixTranscriptWord(int64_t transcript, int64_t word, const std::string& text) {
    std::string trimmed = QString::fromStdString(text).trimmed().toStdString();
    if (trimmed.empty()) return;
    announceAndSend(TimelineEditEvent::ReplaceCaptionWords{transcript, {word, word}, trimmed});
}

} // namespace Editor
