#pragma once

// The transcript's word flow as a layout: its items wrap like text, and its height follows the width it is given.
//
// A long transcript's paragraph grows by batches of thousands of items, each batch laying the flow out again, and
// a pass that measured, arranged and placed every item would make the batches quadratic. So the layout keeps the
// sizes it measured, the rows it arranged for the two widths last asked and the frames it last set: a pass measures
// every item's cached size hint, then arranges and places only from the first item appended or changed since.
//
// GUI thread only.

#include "app/Editor/Captions/TranscriptFlow.h"

#include <QLayout>

#include <array>
#include <cstddef>
#include <vector>

namespace App {

class TranscriptFlowLayout : public QLayout {
public:
    TranscriptFlowLayout(TranscriptFlow flow, QWidget* parent);
    ~TranscriptFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // Appends a child of the layout's widget. Unlike `addWidget`, posts nothing for it: a batch of thousands would
    // post as many events to show widgets that the panel shows at once.
    void appendWidget(QWidget* widget);
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    // An item that changed its size invalidates its layout: the next pass measures the items again.
    void invalidate() override;

private:
    // The rows for one width; those ending before `validItems` stand.
    struct Arrangement {
        int width = -1;
        std::vector<TranscriptFlow::Row> rows;
        std::size_t validItems = 0;
    };
    // What the passes kept; filled in by the const members that Qt asks.
    struct Kept {
        bool measured = false;
        std::vector<QSize> hints; // each item's ideal size
        bool minimumStale = true;
        QSize minimum;
        std::array<Arrangement, 2> arrangements; // the one asked last first
        QRect placedIn;                          // the rectangle the items were last placed in
        std::size_t placedItems = 0;             // the items whose frames set there still stand
    };

    // Takes each item's size hint again, marking what stood on a changed one stale.
    void measure() const;
    // Marks the rows and frames of the items from `index` on stale.
    void changedFrom(std::size_t index) const;
    const Arrangement& arrangement(int width) const;
    QSizeF itemSize(std::size_t index, std::optional<double> proposedWidth) const;

    TranscriptFlow flow_;
    std::vector<QLayoutItem*> items_;
    mutable Kept kept_;
};

} // namespace App
