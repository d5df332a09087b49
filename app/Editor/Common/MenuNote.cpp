#include "app/Editor/Common/MenuNote.h"

#include "app/Common/MenuActionReading.h"

#include <QMenu>

namespace App {
namespace {

// The note as a screen reader meets it among the menu's items: its text in the menu's place for it, nothing inside
// and nothing to do.
class MenuNoteReading : public MenuActionReading {
public:
    explicit MenuNoteReading(MenuNote* note) : MenuActionReading(note) {}

    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name) return {};
        return action()->text();
    }
    QAccessible::Role role() const override {
        return isValid() && static_cast<MenuNote*>(action())->kind() == MenuNote::Kind::heading
                   ? QAccessible::Heading
                   : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State state = shownState();
        state.readOnly = true;
        return state;
    }
};

QAccessibleInterface* menuNoteReading(const QString&, QObject* object) {
    auto* note = dynamic_cast<MenuNote*>(object);
    return note != nullptr ? new MenuNoteReading(note) : nullptr;
}

} // namespace

MenuNote::MenuNote(const QString& text, Kind kind, QMenu& menu) : QAction(text, &menu), kind_(kind) {
    static const bool readingInstalled = [] {
        QAccessible::installFactory(menuNoteReading);
        return true;
    }();
    (void)readingInstalled;
    setEnabled(false);
}

MenuNote* MenuNote::add(QMenu& menu, const QString& text, Kind kind) {
    auto* note = new MenuNote(text, kind, menu);
    menu.addAction(note);
    return note;
}

} // namespace App
