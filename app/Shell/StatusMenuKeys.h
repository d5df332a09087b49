#pragma once

// The keys the status menu shows beside its rows ("Library…" Ctrl+L, "Settings…" Ctrl+Comma, "Quit Pallimor"
// Ctrl+Q), taken wherever the application has the keyboard: in any of its windows, and in the status menu while it
// is open. An application-wide event filter, so that no window's own shortcut or text field takes them first. The
// first row's key is the global record shortcut, which the desktop delivers on its own: it is left to that grab,
// or a press in a Pallimor window would toggle the take twice. The Settings window's shortcut control, while it
// records, gets every key.
//
// Main thread.

#include "app/Shell/StatusMenu.h"

#include <QKeyCombination>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QEvent;

namespace App {

class StatusMenuKeys : public QObject {
public:
    // `rows` are the menu's rows, whose keys are taken; `perform` runs a row's action.
    StatusMenuKeys(std::vector<StatusMenu::Row> rows, std::function<void(StatusMenu::Action)> perform,
                   QObject* parent = nullptr);

    // The row action a key press stands for, or nothing.
    std::optional<StatusMenu::Action> actionFor(const QKeyCombination& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<StatusMenu::Row> rows_;
    std::function<void(StatusMenu::Action)> perform_;
};

} // namespace App
