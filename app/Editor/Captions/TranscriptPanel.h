#pragma once

// The transcript panel: what was said in the edited video, as paragraphs of words and pauses that wrap like
// text, with the runs the edits removed shown where they were (a click puts them back). A click on a word or
// pause selects it and moves the playhead there, a shift-click extends the selection, a drag selects from one
// item to another; a double-click fixes a word's text in place (Return keeps the draft, Escape drops it).
//
// Every word and pause reports its frame in the panel's "transcript" space (the transcript view that holds all
// paragraphs); the panel hit-tests a point against those frames, so a press between words or beyond a line's end
// still lands on the nearest word of that line. Besides the frames, the word being fixed and its draft are the
// panel's only state; everything else is the `TranscriptPanelState` it is built from.
//
// The word widgets are made again only when the transcript's shape changes (an item or paragraph more or less, a
// word being fixed or no longer); a selection, a word's text or a label changes the widgets in place. They are made
// in batches of `batchItems`, the first at once and each further one in a later turn of the event loop, appended in
// order: tens of thousands made and laid out in one go would hold the window for seconds. A newer shape drops the
// batches still to come of the older one, and while they come the transcript keeps the scroll position it had. A click
// or a drag changes the selection while the pointer is held, so the widget holding the drag and the scroll area with
// its position outlive it.
//
// GUI thread only.

#include "Editor/Captions/TranscriptItem.h"
#include "Editor/Media/EditorTimelineData.h"
#include "app/Common/PMPalette.h"
#include "app/Editor/Captions/TranscriptFlow.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace App {

class EditorTranscriptModel;

struct TranscriptPanelState {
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
    // Whether any source is still being transcribed.
    bool transcribing = false;
    // The transcript's items past those held here, which the panel does not show.
    std::size_t itemsLeftOut = 0;

    // The model's transcript as far as the panel shows it: its first `TranscriptPanel::builtItems` items, with the
    // paragraphs holding them.
    static TranscriptPanelState make(const EditorTranscriptModel& model);
    // Whether both show the same paragraphs (by id, each with or without a label) holding the same items (by id):
    // then only texts and the selection differ, which the panel changes in place.
    bool sameShape(const TranscriptPanelState& other) const;
    // The label of the clip a paragraph starting at `time` opens: the last clip starting no later than 0.01 s
    // after it; empty when there is none.
    static QString clipLabel(const std::vector<Editor::EditorClip>& clips, double time,
                             const std::string& fallbackName);
    bool operator==(const TranscriptPanelState&) const = default;
};

struct TranscriptPanelActions {
    std::function<void(const Editor::TranscriptItem&, bool extend)> click;
    std::function<void(const Editor::TranscriptItem& from, const Editor::TranscriptItem& to)> drag;
    std::function<void(const Editor::TranscriptRemovedItem&)> restore;
    std::function<void(const Editor::TranscriptWordItem&, const std::string& text)> fixWord;
};

class TranscriptPanel : public QWidget {
public:
    // The most items (words, pauses, removed runs, placeholders) the panel makes a widget for, some five hours of
    // talk: each is a widget of its own that every layout pass measures, and a long transcript played by many clips
    // would make a million. The items past it stay in the state (and the document) and are not shown; the log says
    // so.
    static constexpr std::size_t builtItems = 50'000;
    // The most item widgets made in one turn of the event loop.
    static constexpr std::size_t batchItems = 500;

    // `scrolls`: the transcript scrolls inside the panel (the window); the still render shows it unscrolled.
    TranscriptPanel(TranscriptPanelState state, TranscriptPanelActions actions, bool scrolls, const PMPalette& palette,
                    QWidget* parent = nullptr);

    void setState(TranscriptPanelState state);
    const TranscriptPanelState& state() const { return state_; }

    // The word and pause frames as last reported, in the "transcript" space.
    const TranscriptFrames& frames() const { return frames_; }
    // The item under a point of the "transcript" space (see `nearestTranscriptFrame`); none without frames.
    std::optional<Editor::TranscriptItem> item(QPointF point) const;
    static std::optional<Editor::TranscriptItem> item(const TranscriptFrames& frames,
                                                      const std::vector<Editor::TranscriptItem>& items, QPointF point);
    // The "transcript" space: the view holding every paragraph.
    QWidget* transcriptView() const { return transcriptView_; }

    const std::optional<Editor::TranscriptWordItem>& editing() const { return editing_; }
    const QString& draft() const { return draft_; }
    void beginEditing(const Editor::TranscriptWordItem& word);
    // Hands a changed draft to `fixWord`, then stops editing.
    void commitDraft();
    void cancelEditing();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The scroll area the transcript scrolls in; none in the still render.
    QScrollArea* scrollArea() const { return scroll_; }
    // Whether item widgets of the state are still to be made in later turns of the event loop.
    bool isBuilding() const { return building_.has_value(); }
    // The item widgets made so far (words, pauses, removed runs, placeholders, the word editor), in order.
    std::size_t builtCount() const { return shownItems_.size(); }

private:
    void buildFrame();
    // Makes the word widgets anew, for another shape: the first batch now, the rest in later turns.
    void rebuild();
    // Makes the next batch of item widgets; schedules the one after while any are left.
    void buildBatch();
    void finishBuilding();
    // Changes the shown widgets from the `from`th on to the state of the same shape.
    void showValues(std::size_t from = 0);
    void showMuted();
    // Opens the view of a paragraph, its label and an empty flow for its items.
    void openParagraph(const TranscriptPanelState::Paragraph& paragraph);
    QWidget* itemView(const Editor::TranscriptItem& item, QWidget* parent);
    void reportFrames();
    bool handlePress(QPointF point, Qt::KeyboardModifiers modifiers);
    void handleDrag(QPointF point);
    void handleDoubleClick(QPointF point);

    TranscriptPanelState state_;
    TranscriptPanelActions actions_;
    bool scrolls_;
    const PMPalette& palette_;
    QWidget* mutedBox_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* transcriptView_ = nullptr;
    QLineEdit* editor_ = nullptr;
    // Item views by id, for the frame reports.
    std::vector<std::pair<std::string, QWidget*>> itemViews_;
    // Every item's view (or the word editor) and every paragraph's label (null without one), in the state's order.
    std::vector<QWidget*> shownItems_;
    std::vector<QLabel*> paragraphLabels_;
    std::size_t itemsLeftOut_ = 0; // by the last rebuild, past `builtItems`
    // Where the batches of a rebuild stand: the paragraph and item next made and the flow taking them. Raised at each
    // rebuild, `buildRun_` tells a stale batch to stop.
    struct Building {
        std::size_t paragraph = 0;
        std::size_t item = 0;
        QWidget* flow = nullptr;
    };
    std::optional<Building> building_;
    int buildRun_ = 0;
    // The scroll position a rebuild keeps while its batches come, until the user scrolls.
    std::optional<int> keptScroll_;
    TranscriptFrames frames_;
    std::optional<Editor::TranscriptWordItem> editing_;
    QString draft_;
    // Raised whenever editing starts or ends: a late commit of an earlier session does nothing.
    int editSession_ = 0;
    std::optional<Editor::TranscriptItem> dragStart_;
    std::optional<std::string> dragLast_;
};

} // namespace App
