#pragma once

// The transcript panel: what was said in the edited video, as paragraphs of words and pauses that wrap like
// text, with the runs the edits removed shown where they were (a click puts them back). A click on a word or
// pause selects it and moves the playhead there, a shift-click extends the selection, a drag selects from one
// item to another; a double-click fixes a word's text in place (Return keeps the draft, Escape drops it). With nothing
// to show it says why: the sound is being transcribed, or it was and no speech was heard.
//
// Every word and pause reports its frame in the panel's "transcript" space (the transcript view that holds all
// paragraphs); the panel hit-tests a point against those frames, so a press between words or beyond a line's end
// still lands on the nearest word of that line. Besides the frames, the word being fixed and its draft are the
// panel's only state; everything else is the `TranscriptPanelState` it is built from.
//
// The word widgets are made again only when the transcript's shape changes (an item or paragraph more or less, a
// word being fixed or no longer); a selection, a word's text or a label changes the widgets in place. They are made
// in batches of `batchItems` across turns of the event loop (`TranscriptBatches`). A newer shape drops the batches
// still to come of the older one, and while they come the transcript keeps the scroll position it had. A click
// or a drag changes the selection while the pointer is held, so the widget holding the drag and the scroll area with
// its position outlive it.
//
// GUI thread only.

#include "Editor/Captions/TranscriptItem.h"
#include "app/Common/PMPalette.h"
#include "app/Editor/Captions/TranscriptBatches.h"
#include "app/Editor/Captions/TranscriptFlow.h"
#include "app/Editor/Captions/TranscriptPanelState.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QScrollArea;

namespace App {

struct TranscriptPanelActions {
    std::function<void(const Editor::TranscriptItem&, bool extend)> click;
    std::function<void(const Editor::TranscriptItem& from, const Editor::TranscriptItem& to)> drag;
    std::function<void(const Editor::TranscriptRemovedItem&)> restore;
    std::function<void(const Editor::TranscriptWordItem&, const std::string& text)> fixWord;
};

class TranscriptPanel : public QWidget {
public:
    // The most items the panel makes a widget for, and the most it makes in one turn of the event loop.
    static constexpr std::size_t builtItems = TranscriptBatches::builtItems;
    static constexpr std::size_t batchItems = TranscriptBatches::batchItems;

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
    bool isBuilding() const;
    // The item widgets made so far (words, pauses, removed runs, placeholders, the word editor), in order.
    std::size_t builtCount() const;

private:
    void buildFrame();
    // Makes the word widgets anew, for another shape: the first batch now, the rest in later turns.
    void rebuild();
    // After a batch: the items from the `from`th on take their values.
    void madeItems(std::size_t from);
    // Changes the shown widgets from the `from`th on to the state of the same shape.
    void showValues(std::size_t from = 0);
    void showMuted();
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
    TranscriptBatches* batches_ = nullptr;
    std::size_t itemsLeftOut_ = 0; // by the last rebuild, past `builtItems`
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
