#include "app/Common/KeyedMenuItem.h"

#include <QAccessible>
#include <QMenu>
#include <QPointer>

namespace App {
namespace {

// The item as a screen reader meets it among the menu's items: Qt's reading of a menu item, but named by the title
// and telling the keys as its shortcut.
class KeyedItemReading : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit KeyedItemReading(KeyedMenuItem* item) : item_(item) {}

    bool isValid() const override { return item_ && menu() != nullptr; }
    QObject* object() const override { return item_; }
    QWindow* window() const override { return isValid() ? menu()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return isValid() ? QAccessible::queryAccessibleInterface(menu()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name) return item_->title();
        if (kind == QAccessible::Accelerator) return item_->keys();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect place = menu()->actionGeometry(item_);
        return {menu()->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        state.invisible = !menu()->isVisible() || !item_->isVisible();
        state.focused = menu()->activeAction() == item_;
        state.disabled = !item_->isEnabled();
        state.checkable = item_->isCheckable();
        state.checked = item_->isChecked();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !isValid() || !item_->isEnabled()) return;
        // Closed first, as a pick by the pointer closes it: what the item opens must not show under an open menu.
        for (QObject* shownIn : item_->associatedObjects())
            if (auto* shown = qobject_cast<QMenu*>(shownIn); shown != nullptr && shown->isVisible()) shown->close();
        item_->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction() || !isValid() || item_->keys().isEmpty()) return {};
        return {item_->keys()};
    }

private:
    QMenu* menu() const { return item_ ? qobject_cast<QMenu*>(item_->parent()) : nullptr; }

    QPointer<KeyedMenuItem> item_;
};

QAccessibleInterface* keyedItemReading(const QString&, QObject* object) {
    auto* item = dynamic_cast<KeyedMenuItem*>(object);
    return item != nullptr ? new KeyedItemReading(item) : nullptr;
}

} // namespace

KeyedMenuItem::KeyedMenuItem(const QString& title, const QString& keys, QMenu& menu)
    : QAction(keys.isEmpty() ? title : title + QLatin1Char('\t') + keys, &menu), title_(title), keys_(keys) {
    static const bool readingInstalled = [] {
        QAccessible::installFactory(keyedItemReading);
        return true;
    }();
    (void)readingInstalled;
}

KeyedMenuItem* KeyedMenuItem::add(QMenu& menu, const QString& title, const QString& keys) {
    auto* item = new KeyedMenuItem(title, keys, menu);
    menu.addAction(item);
    return item;
}

} // namespace App
