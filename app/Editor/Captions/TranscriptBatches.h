#pragma once

// Makes the transcript panel's item widgets for one shape of its state: a view per paragraph (its label, if any, over
// a flow of its items) under the panel's transcript view, the items made in batches of `batchItems`, the first at once
// and each further one in a later turn of the event loop, appended in order, up to `builtItems` in all. Tens of
// thousands made and laid out in one go would hold the window for seconds. Starting again drops every widget made and
// the batches still to come.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Editor/Captions/TranscriptPanelState.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

namespace App {

class TranscriptBatches : public QObject {
public:
    static constexpr std::size_t builtItems = TranscriptPanelState::builtItems;
    // The most item widgets made in one turn of the event loop.
    static constexpr std::size_t batchItems = 500;

    struct Calls {
        // Makes the widget of an item, in its paragraph's flow.
        std::function<QWidget*(const Editor::TranscriptItem& item, QWidget* flow)> makeItem;
        // After each batch: the widgets of the items from the `from`th on were made and laid out.
        std::function<void(std::size_t from)> made;
    };

    // `paragraphs`: the panel's, read at each batch (a state of the same shape may replace them between batches).
    TranscriptBatches(QWidget& transcriptView, const std::vector<TranscriptPanelState::Paragraph>& paragraphs,
                      const PMPalette& palette, Calls calls, QObject* parent);

    // Drops every widget made (and the batches still to come).
    void clear();
    // Drops what was made and makes the first batch of the paragraphs as they are now; without any, shows
    // `whenEmpty` in their place.
    void start(const QString& whenEmpty);
    // Whether item widgets are still to be made in later turns of the event loop.
    bool isBuilding() const { return at_.has_value(); }

    // Every item's widget made so far, and every paragraph's label opened so far (null without one), in order.
    const std::vector<QWidget*>& items() const { return items_; }
    const std::vector<QLabel*>& labels() const { return labels_; }

private:
    void makeBatch();
    // Opens the view of a paragraph, its label and an empty flow for its items.
    void openParagraph(const TranscriptPanelState::Paragraph& paragraph);

    QWidget& transcriptView_;
    const std::vector<TranscriptPanelState::Paragraph>& paragraphs_;
    const PMPalette& palette_;
    Calls calls_;
    std::vector<QWidget*> items_;
    std::vector<QLabel*> labels_;
    // The paragraph and item next made and the flow taking them, while batches are to come.
    struct Position {
        std::size_t paragraph = 0;
        std::size_t item = 0;
        QWidget* flow = nullptr;
    };
    std::optional<Position> at_;
    // Raised at each start: a batch of an earlier one stops.
    int run_ = 0;
};

} // namespace App
