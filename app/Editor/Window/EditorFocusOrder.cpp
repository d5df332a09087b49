#include "app/Editor/Window/EditorFocusOrder.h"

#include "app/Common/FocusOrder.h"

#include <QApplication>
#include <QChildEvent>
#include <QWidget>

#include <utility>

namespace App {

EditorFocusOrder::EditorFocusOrder(QWidget& view, QList<QWidget*> parts, std::function<void()> controlsCame)
    : QObject(&view), view_(view), parts_(std::move(parts)), controlsCame_(std::move(controlsCame)) {
    qApp->installEventFilter(this);
}

EditorFocusOrder::~EditorFocusOrder() { qApp->removeEventFilter(this); }

void EditorFocusOrder::orderIfChanged() {
    if (!changed_) return;
    changed_ = false;
    FocusOrder::chainParts(parts_);
}

bool EditorFocusOrder::eventFilter(QObject* watched, QEvent* event) {
    // Once noticed, nothing more is looked at until the chain is ordered: a batch of a thousand words costs one check.
    if (changed_ || event->type() != QEvent::ChildAdded) return false;
    auto* parent = qobject_cast<QWidget*>(watched);
    if (!parent || !static_cast<QChildEvent*>(event)->child()->isWidgetType()) return false;
    if (parent != &view_ && !view_.isAncestorOf(parent)) return false;
    changed_ = true;
    if (controlsCame_) controlsCame_();
    return false;
}

} // namespace App
