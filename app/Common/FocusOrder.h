#pragma once

// The order Tab takes through a window's controls. Qt chains a window's widgets in the order they were made, so a
// part made again (a panel rebuilt for a new state) moves to the end of the window's chain, wherever it shows; these
// put the chain back in the screen's reading order, part by part.
//
// GUI thread only.

#include <QList>

class QWidget;

namespace App::FocusOrder {

// `root` and the widgets under it that Tab reaches, in their window's focus chain's order (hidden ones included: Tab
// skips them while they are hidden).
QList<QWidget*> reachable(const QWidget& root);

// Chains the reachable widgets of each part in turn, `parts` in their order, each part's own in its present order (a
// widget under two parts counts under the nearer); widgets of the window under none of them stay where they were.
// Changes nothing when the chain already runs so.
void chainParts(const QList<QWidget*>& parts);

} // namespace App::FocusOrder
