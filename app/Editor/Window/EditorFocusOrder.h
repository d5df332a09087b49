#pragma once

// Keeps Tab in the editor view's reading order: header, rail, transcript, canvas, transport, timeline, then the
// right-hand column. A region that makes a control anew puts it at the end of the window's focus chain, wherever it
// shows, so the chain is put back in order after controls came under the view; and only then: a window showing a
// long transcript holds tens of thousands of widgets, and a walk of its chain at each tick of the playhead would hold
// the window for the length of a frame or more.
//
// It notices a control coming as its parent is told of a new child (an application-wide filter: a region's widgets
// are made at any depth under the view). It says so once, through `controlsCame`, until the chain is ordered again.
//
// GUI thread only.

#include <QList>
#include <QObject>

#include <functional>

class QWidget;

namespace App {

class EditorFocusOrder : public QObject {
public:
    // `parts`: the view's regions in reading order, each under `view` for as long as this lasts. `controlsCame`:
    // called when a widget first came under `view` since the chain was last ordered.
    EditorFocusOrder(QWidget& view, QList<QWidget*> parts, std::function<void()> controlsCame);
    ~EditorFocusOrder() override;

    // Orders the chain when widgets came under the view since it was last ordered (or never was); otherwise leaves
    // the chain as it stands without walking it.
    void orderIfChanged();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& view_;
    QList<QWidget*> parts_;
    std::function<void()> controlsCame_;
    bool changed_ = true;
};

} // namespace App
