#pragma once

// A side panel's scroll area: no frame, the content as wide as the area (so no horizontal bar), and nothing of
// its own painted, so the panel's background shows through behind the content.
//
// Main thread.

class QScrollArea;
class QString;
class QWidget;

namespace App {

// Takes `content` into a new area under `parent`, named `objectName` for tests.
QScrollArea* makePanelScrollArea(QWidget* content, const QString& objectName, QWidget* parent);

} // namespace App
