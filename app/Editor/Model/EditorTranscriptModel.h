#pragma once

// The editor window's transcript: whether its panel shows, the paragraphs as the coordinator reads them (words,
// pauses, removed runs and pending sources), the muted speakers, the selectable items (words and pauses only) and
// the selection over them. It announces its own changes on `changed`; the transcript panel and the tool rail's
// switch draw it.
//
// The selection is a closed range of indexes into the selectable items, and the anchor the fixed end of a
// shift-click. `refresh` reads the coordinator again and keeps the selection and the anchor on the same items by
// id; a selection whose end went is cleared. The editor's own updates go through `refreshIfShown`: the document is
// built from every placed word, which a long transcript played by many clips makes cost seconds, so it is built on
// the pool while the panel shows (the newest build wins; `changed` announces its arrival), and while the panel is
// hidden it is only marked out of date and built when the panel shows. What changes the timeline (cutting the
// selection, restoring a run, fixing a word) is `EditorTranscriptActions`', which goes through the coordinator and the
// editor's after-edit step.
//
// Main thread only.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QObject>

#include "Editor/Captions/CaptionJobs.h"
#include "Editor/Coordinator/EditorCoordinator.h"

#include <QCoroTask>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace App {

class EditorTranscriptModel : public QObject {
    Q_OBJECT

public:
    // What the caption queue tells of the transcript besides its paragraphs: a transcription under way (or about to
    // be), every transcription ended without one word heard, or neither.
    enum class Hearing { other, transcribing, noSpeech };

    // `coordinator` (none for a window that could not open its recording) and `captionJobs` outlive the model.
    EditorTranscriptModel(Editor::EditorCoordinator* coordinator, Editor::CaptionJobs& captionJobs,
                          std::string sourceName, QObject* parent = nullptr);

    bool showsTranscript() const { return showsTranscript_; }
    const std::vector<Editor::TranscriptParagraph>& paragraphs() const { return paragraphs_; }
    const std::vector<std::string>& muted() const { return muted_; }
    const std::vector<Editor::TranscriptItem>& items() const { return items_; }
    const std::optional<std::pair<int, int>>& selection() const { return selection_; }
    // As the queue and the timeline stand now; `changed` announces each change.
    Hearing hearing() const;
    std::optional<int> anchor() const { return anchor_; }
    const Editor::EditorCoordinator* coordinator() const { return coordinator_; }
    // The recording's name, for the paragraphs of its clips.
    const std::string& sourceName() const { return sourceName_; }
    // The project was renamed.
    void setSourceName(std::string name);

    // Opening the panel the first time starts transcription, also while captions are off; showing it starts the
    // build of what went out of date while it was hidden, and announces at once (the build announces again).
    void setShowsTranscript(bool shows);
    // Rebuilds the paragraphs, the muted speakers and the selectable items here and now (for the render tools, whose
    // pictures are taken at once); the selection and the anchor follow their items by id, and a selection whose end
    // went is cleared. A build under way on the pool is dropped.
    void refresh();
    // While the panel shows, the same built on the pool, taken when it arrives; otherwise marks the transcript out of
    // date until it shows.
    void refreshIfShown();
    // Whether the paragraphs and items are as the coordinator reads them now: false while a build is under way.
    bool isCurrent() const { return !outOfDate_; }
    std::optional<int> indexOf(const Editor::TranscriptItem& item) const;
    // A word or a pause among the current items.
    bool canSelect(const Editor::TranscriptItem& item) const;
    // Selects one item and makes it the anchor; false for an item that is not selectable here.
    bool selectOne(const Editor::TranscriptItem& item);
    // From the anchor (or the selection's start) to the item; false without either.
    bool extendSelection(const Editor::TranscriptItem& item);
    // From one item to the other, the first the anchor.
    void selectSpan(const Editor::TranscriptItem& from, const Editor::TranscriptItem& to);
    void clearSelection();
    // The output seconds the selection's words and pauses span.
    std::optional<Editor::TranscriptSpan> selectedRange() const;
    // "Clip 2 · <source name>" for the clip a paragraph starting at `time` opens; empty without clips.
    std::string clipLabel(double time) const;

signals:
    void changed();

private:
    // The ids of the selection's ends and of the anchor.
    struct Ends {
        std::optional<std::string> lower, upper, anchor;
        bool operator==(const Ends&) const = default;
    };
    // A built transcript with its selectable items, and the indexes among them of the `ends` it was matched with
    // (-1 for an end that is gone or was none).
    struct Prepared {
        Editor::EditorCoordinator::TranscriptView view;
        std::vector<Editor::TranscriptItem> items;
        Ends ends;
        int lower = -1, upper = -1, anchor = -1;
    };

    static QCoro::Task<void> buildInPool(QPointer<EditorTranscriptModel> self);
    Ends endIds() const;
    // Any thread: finds `ends` among the prepared items.
    static void matchEnds(Prepared& prepared, const Ends& ends);
    // Any thread.
    static Prepared prepare(Editor::EditorCoordinator::TranscriptView view, const Ends& ends);
    // Takes a built transcript: the selection and the anchor follow their items by id.
    void take(Prepared prepared);
    // Announces a change of `hearing`, and nothing else: the queue reports its progress many times a second.
    void followHearing();

    Editor::EditorCoordinator* coordinator_;
    Editor::CaptionJobs& captionJobs_;
    std::string sourceName_;
    bool showsTranscript_ = false;
    bool outOfDate_ = false;
    bool building_ = false;         // a build is under way on the pool
    std::uint64_t latestBuild_ = 0; // the number of the newest build, on the pool or here
    std::vector<Editor::TranscriptParagraph> paragraphs_;
    std::vector<std::string> muted_;
    std::vector<Editor::TranscriptItem> items_;
    std::optional<std::pair<int, int>> selection_; // first and last selected item
    std::optional<int> anchor_;
    Hearing hearing_ = Hearing::other; // as last announced
};

} // namespace App
