#pragma once

// What the transcript panel shows: the paragraphs of the transcript as far as it shows them, the selection, the muted
// sources, and whether transcribing goes on.

#include "Editor/Captions/TranscriptItem.h"
#include "Editor/Media/EditorTimelineData.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace App {

class EditorTranscriptModel;

struct TranscriptPanelState {
    // The most items (words, pauses, removed runs, placeholders) the panel makes a widget for, some five hours of
    // talk: each is a widget of its own that every layout pass measures, and a long transcript played by many clips
    // would make a million. The items past it stay in the model (and the document) and are not shown; the log says
    // so.
    static constexpr std::size_t builtItems = 50'000;

    struct Paragraph {
        std::string id;
        // "Clip 2 · Demo take" for a paragraph that opens a clip; empty otherwise.
        QString label;
        std::vector<Editor::TranscriptItem> items;
        bool operator==(const Paragraph&) const = default;
    };

    std::vector<Paragraph> paragraphs;
    // The selectable items (words and pauses) of all paragraphs in order; the selection indexes into them, going on
    // into those left out past them.
    std::vector<Editor::TranscriptItem> items;
    std::optional<std::pair<int, int>> selection;
    std::vector<QString> muted;
    // Whether any source is still being transcribed (or about to be).
    bool transcribing = false;
    // Whether every transcription has ended and not one word was heard.
    bool noSpeech = false;
    // The transcript's items past those held here, which the panel does not show.
    std::size_t itemsLeftOut = 0;

    // The model's transcript as far as the panel shows it: its first `builtItems` items, with the
    // paragraphs holding them.
    static TranscriptPanelState make(const EditorTranscriptModel& model);
    // What the panel says while it has no paragraph to show.
    QString emptyText() const;
    // Whether both show the same paragraphs (by id, each with or without a label) holding the same items (by id):
    // then only texts and the selection differ, which the panel changes in place. Without paragraphs, whether both
    // say the same in their place.
    bool sameShape(const TranscriptPanelState& other) const;
    // The label of the clip a paragraph starting at `time` opens: the last clip starting no later than 0.01 s
    // after it; empty when there is none.
    static QString clipLabel(const std::vector<Editor::EditorClip>& clips, double time,
                             const std::string& fallbackName);
    bool operator==(const TranscriptPanelState&) const = default;
};

} // namespace App
