#include "app/Editor/Common/MenuNote.h"

#include <QAccessible>
#include <QMenu>
#include <QPointer>

namespace App {
namespace {

// The note as a screen reader meets it among the menu's items: its text in the menu's place for it, nothing inside
// and nothing to do.
class MenuNoteReading : public QAccessibleInterface {
public:
    explicit MenuNoteReading(MenuNote* note) : note_(note) {}

    bool isValid() const override { return note_ && menu() != nullptr; }
    QObject* object() const override { return note_; }
    QWindow* window() const override { return isValid() ? menu()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return isValid() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name) return {};
        return note_->text();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect place = menu()->actionGeometry(note_);
        return {menu()->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override {
        return isValid() && note_->kind() == MenuNote::Kind::heading ? QAccessible::Heading : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!isValid() || !menu()->isVisible() || !note_->isVisible()) state.invisible = true;
        return state;
    }

private:
    QMenu* menu() const { return note_ ? qobject_cast<QMenu*>(note_->parent()) : nullptr; }

    QPointer<MenuNote> note_;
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
