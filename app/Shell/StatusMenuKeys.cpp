#include "app/Shell/StatusMenuKeys.h"

#include "app/Settings/ShortcutRecorder.h"

#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace App {

StatusMenuKeys::StatusMenuKeys(std::vector<StatusMenu::Row> rows, std::function<void(StatusMenu::Action)> perform,
                               QObject* parent)
    : QObject(parent), rows_(std::move(rows)), perform_(std::move(perform)) {}

std::optional<StatusMenu::Action> StatusMenuKeys::actionFor(const QKeyCombination& key) const {
    for (const auto& row : rows_) {
        if (row.separator || row.action == StatusMenu::Action::toggleRecord || row.shortcut.count() != 1) continue;
        if (row.shortcut[0] == key) return row.action;
    }
    return std::nullopt;
}

bool StatusMenuKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    if (!watched->isWidgetType()) return false;
    // While the shortcut control records, every key is the one being chosen.
    if (auto* recorder = dynamic_cast<ShortcutRecorder*>(watched); recorder && recorder->isRecording()) return false;
    auto action = actionFor(static_cast<QKeyEvent*>(event)->keyCombination());
    if (!action) return false;
    // Claimed at the override, so no widget's shortcut runs on it; acted on at the press, once.
    event->accept();
    if (event->type() != QEvent::KeyPress) return true;
    // A key taken in the open menu closes it, as choosing the row would.
    if (auto* menu = qobject_cast<QMenu*>(watched)) menu->close();
    perform_(*action);
    return true;
}

} // namespace App
