#pragma once

// The status menu of the tray icon: its rows, rebuilt each time it opens, so the first row always names what
// the Record press will do now.

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace App {

struct StatusMenu {
    enum class Action { toggleRecord, showLibrary, showSettings, showOnboarding, showAbout, quit };

    struct Row {
        bool separator = false;
        QString title;
        Action action = Action::toggleRecord;
        QKeySequence shortcut;

        bool operator==(const Row&) const = default;
    };

    // `recording`: a take is recording or paused. `recordShortcut`: the global record shortcut, shown on the
    // first row.
    static std::vector<Row> rows(bool recording, const QKeySequence& recordShortcut);

    // A menu of the rows whose items call `perform`; it deletes itself when it closes. The rows' keys are shown,
    // and taken by StatusMenuKeys.
    static QMenu* make(const std::vector<Row>& rows, std::function<void(Action)> perform, QWidget* parent = nullptr);
};

} // namespace App
