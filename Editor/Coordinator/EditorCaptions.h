#pragma once

// The coordinator's captions part: the captions' switch, style and blocks, the audio tracks that need transcripts,
// the refusal of an export while one is missing, the captions of a shared link, and editing by transcript
// (deleting selected words with the silence around them, putting removed words back, retyping a word). Each edit
// is one undoable step through the timeline part; a preview transcript is none.
//
// Main thread only. The coroutines read the timeline before they suspend and touch nothing of the part after.

#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Captions/CaptionTarget.h"
#include "Editor/Captions/TranscriptItem.h"
#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Timeline/TimelineCaptions.h"

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Editor {

class EditorTimeline;

class EditorCaptions {
public:
    explicit EditorCaptions(EditorTimeline& timeline);

    bool captionsOn() const;
    TimelineCaptionStyle captionStyle() const;
    std::vector<CaptionBlock> captionBlocks() const;
    void setCaptionsOn(bool on);
    void setCaptionStyle(TimelineCaptionStyle style);
    void editCaption(const CaptionBlock& block, const std::string& text);
    QCoro::Task<std::vector<CaptionTarget>> captionTargets();
    QCoro::Task<std::vector<CaptionTarget>> missingCaptionTargets();
    QCoro::Task<void> requireCaptionsReady();
    QCoro::Task<std::optional<std::string>> writeShareCaptions(std::filesystem::path url);
    void previewTranscript(const std::vector<CoordinatorValues::PreviewWord>& words);
    void storeTranscript(const TimelineTranscript& transcript);

    bool hasTranscripts() const;
    CoordinatorValues::TranscriptView transcript(const std::set<std::string>& pending) const;
    std::vector<TranscriptParagraph> transcriptParagraphs() const;
    std::string transcriptSpeaker(const TranscriptParagraph& paragraph) const;
    TranscriptSpan transcriptCut(TranscriptSpan selection, const std::vector<TranscriptParagraph>& paragraphs) const;
    void deleteTranscriptSelection(TranscriptSpan selection, const std::vector<TranscriptParagraph>& paragraphs);
    std::optional<std::string> restoreRefusal(const TranscriptRemovedItem& removed) const;
    void restore(const TranscriptRemovedItem& removed);
    void fixTranscriptWord(int64_t transcript, int64_t word, const std::string& text);

private:
    EditorTimeline& timeline_;
};

} // namespace Editor
