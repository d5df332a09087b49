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
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Editor/TimelinePlan/TimelineExportEditPlan.h"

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

    // The captions' `on` flag; false when the timeline has no captions.
    bool captionsOn() const;
    // `box` when the timeline has no captions.
    TimelineCaptionStyle captionStyle() const;
    // The caption blocks in output time, whether captions are on or not; none without a recording or captions.
    std::vector<CaptionBlock> captionBlocks() const;
    // Each announces, then sends one undoable event.
    void setCaptionsOn(bool on);
    void setCaptionStyle(TimelineCaptionStyle style);
    void editCaption(const CaptionBlock& block, const std::string& text);
    // Every audio track the captions need (CaptionTargets), read on the pool; none without a recording.
    QCoro::Task<std::vector<CaptionTarget>> captionTargets();
    // The targets without a transcript in the timeline as it was when the call began. Never throws.
    QCoro::Task<std::vector<CaptionTarget>> missingCaptionTargets();
    // For an export: when captions are on and a target is still missing, throws CaptionsNotReady naming the first
    // one, whether or not the export burns the captions in. Call it before anything is rendered.
    QCoro::Task<void> requireCaptionsReady();
    // Writes the WebVTT captions of a shared link to the file (atomically, on the pool) and returns their language;
    // none, and no file, when captions are off or there are no blocks. Throws Platform::FileError.
    QCoro::Task<std::optional<std::string>> writeShareCaptions(std::filesystem::path url);
    // Replaces the recording's microphone transcript with these words (times rounded to whole milliseconds, an end
    // before its start raised to it) without an undo step; for the render tools.
    void previewTranscript(const std::vector<CoordinatorValues::PreviewWord>& words);
    // Stores a finished transcript in the timeline without an undo step and without announcing; the caption queue
    // announces first.
    void storeTranscript(const TimelineTranscript& transcript);

    // Whether the timeline holds any transcript.
    bool hasTranscripts() const;
    // Whether it holds transcripts and not one word in them: what was transcribed had no speech.
    bool transcriptsHoldNoWords() const;
    // The transcript document with placeholders for the `pending` sources; empty without a recording.
    CoordinatorValues::TranscriptView transcript(const std::set<std::string>& pending) const;
    // The same built on the pool from the timeline as it is at the call: a long transcript played by many clips takes
    // seconds to place. Touches nothing of the part after it suspends.
    QCoro::Task<CoordinatorValues::TranscriptView> transcriptInPool(std::set<std::string> pending) const;
    std::vector<TranscriptParagraph> transcriptParagraphs() const;
    std::string transcriptSpeaker(const TranscriptParagraph& paragraph) const;
    // The output range that deleting the selected words removes (TranscriptDocument::cut over the paragraphs'
    // words and the output length).
    TranscriptSpan transcriptCut(TranscriptSpan selection, const std::vector<TranscriptParagraph>& paragraphs) const;
    // Deletes that range as one undoable edit; a cut of 0.001 s or less changes nothing. The playhead goes to where
    // the cut began (also after a cut too short to change anything, where the words were).
    CoordinatorValues::EditOutcome deleteTranscriptSelection(TranscriptSpan selection,
                                                             const std::vector<TranscriptParagraph>& paragraphs);
    // Why the removed words cannot be put back ("Nothing to restore." or the timeline's own refusal); none when
    // they can.
    std::optional<std::string> restoreRefusal(const TranscriptRemovedItem& removed) const;
    // Puts the removed words back as one undoable edit; nothing when there is nothing to restore.
    void restore(const TranscriptRemovedItem& removed);
    // Retypes one word (white space and line breaks trimmed from both ends) as one undoable edit; a text that is
    // empty once trimmed changes nothing.
    void fixTranscriptWord(int64_t transcript, int64_t word, const std::string& text);

private:
    // Any thread: reads only its arguments.
    static CoordinatorValues::TranscriptView transcriptView(const TimelineEditSnapshot& snapshot,
                                                            const TimelineExportEditPlan& plan, double duration,
                                                            const std::set<std::string>& pending);

    EditorTimeline& timeline_;
};

} // namespace Editor
