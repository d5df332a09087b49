#include "app/Shell/StatusMenu.h"

#include "app/Common/KeyedMenuItem.h"
#include "app/System/ShortcutText.h"

#include <QMenu>

namespace App {

std::vector<StatusMenu::Row> StatusMenu::rows(bool recording, const QKeySequence& recordShortcut) {
    auto item = [](const char* title, Action action, QKeySequence shortcut = {}) {
        return Row{false, QString::fromUtf8(title), action, std::move(shortcut)};
    };
    const Row separator{true, {}, Action::toggleRecord, {}};
    return {
        item(recording ? "Stop Recording" : "Start Recording", Action::toggleRecord, recordShortcut),
        separator,
        item("Library\u2026", Action::showLibrary, QKeySequence(Qt::CTRL | Qt::Key_L)),
        item("Settings\u2026", Action::showSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma)),
        item("Show Onboarding\u2026", Action::showOnboarding),
        separator,
        item("About Pallimor", Action::showAbout),
        separator,
        item("Quit Pallimor", Action::quit, QKeySequence(Qt::CTRL | Qt::Key_Q)),
    };
}

QMenu* StatusMenu::make(const std::vector<Row>& rows, std::function<void(Action)> perform, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("statusMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& row : rows) {
        if (row.separator) {
            menu->addSeparator();
            continue;
        }
        // The keys are shown beside the rows, in the same words as everywhere else. StatusMenuKeys takes them, in
        // the open menu as in every window.
        QAction* action = KeyedMenuItem::add(*menu, row.title, ShortcutText::text(row.shortcut));
        QObject::connect(action, &QAction::triggered, menu, [perform, which = row.action] { perform(which); });
    }
    return menu;
}

} // namespace App
