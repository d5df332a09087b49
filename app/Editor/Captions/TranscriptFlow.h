#pragma once

// The transcript panel's line-wrapping layout: word and pause items in reading order, wrapped like text. Rows are
// computed from each item's measured size alone, so the same numbers drive the widget layout and the tests; the
// items of a row share its top edge (nothing is centred in a taller row).
//
// `TranscriptFrames` is what every placed item reports, its frame keyed by the transcript item's id, in the
// panel's "transcript" coordinate space; the panel hit-tests against it. A report merged later replaces an earlier
// frame of the same id.
//
// Pure values and functions; GUI thread only because measuring a widget is.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct TranscriptFlow {
    double spacing = 0;     // between neighbouring items of a row
    double lineSpacing = 0; // between rows

    // One item's size: its ideal size when no width is proposed, else its size within the proposed width.
    using Subview = std::function<QSizeF(std::optional<double> proposedWidth)>;
    // The size of the item at an index, as a `Subview` gives it.
    using Measure = std::function<QSizeF(std::size_t index, std::optional<double> proposedWidth)>;

    struct Item {
        int index = 0; // into the subviews
        double x = 0;  // left edge from the layout's leading edge
        QSizeF size;   // what to propose to the item
        bool operator==(const Item&) const = default;
    };
    struct Row {
        double y = 0;      // top edge from the layout's top
        double height = 0; // the tallest item's
        double width = 0;  // the right edge of the last item
        std::vector<Item> items;
        bool operator==(const Row&) const = default;
    };
    struct Placement {
        int index = 0;
        QRectF frame;
        bool operator==(const Placement&) const = default;
    };

    // The rows for `width`. An item wider than the width is measured again with the width proposed.
    std::vector<Row> arrange(double width, const std::vector<Subview>& subviews) const;
    // Arranges `count` items again from the `from`th on, into rows arranged before for the same width: the rows
    // ending before it stand, the one holding it (or the last, which may take more) is made again. The rows are then
    // those `arrange` gives, as long as the items before `from` measure as they did.
    void arrangeFrom(std::vector<Row>& rows, double width, std::size_t count, const Measure& measure,
                     std::size_t from) const;
    // The proposed width (or the widest row without one) and the height down to the last row's bottom.
    QSizeF sizeThatFits(std::optional<double> proposedWidth, const std::vector<Subview>& subviews) const;
    // Each item's frame inside `bounds`, rows from the bounds' top-left corner; the bounds' height plays no part.
    std::vector<Placement> place(const QRectF& bounds, const std::vector<Subview>& subviews) const;
};

// Item id → frame in the "transcript" coordinate space.
using TranscriptFrames = std::map<std::string, QRectF>;

// Merges the next report into the frames so far: a later frame of the same id wins.
void mergeTranscriptFrames(TranscriptFrames& frames, const TranscriptFrames& next);

// The id of the frame a point in the "transcript" space belongs to: among the frames on the point's line (its
// vertical extent widened by 2 points each way), or all frames when none is, the nearest by dx² + 4·dy², the first
// visited winning a tie; none for no frames.
std::optional<std::string> nearestTranscriptFrame(const TranscriptFrames& frames, QPointF point);

} // namespace App
