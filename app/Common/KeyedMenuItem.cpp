#include "app/Common/KeyedMenuItem.h"

#include "app/Common/MenuActionReading.h"

#include <QMenu>

namespace App {
namespace {

// The item as a screen reader meets it among the menu's items: Qt's reading of a menu item, but named by the title
// and telling the keys as its shortcut.
class KeyedItemReading : public MenuActionReading, public QAccessibleActionInterface {
public:
    explicit KeyedItemReading(KeyedMenuItem* item) : MenuActionReading(item) {}

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) return {};
        if (kind == QAccessible::Name) return item()->title();
        if (kind == QAccessible::Accelerator) return item()->keys();
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state = shownState();
        if (!isValid()) return state;
        state.focused = menu()->activeAction() == item();
        state.disabled = !item()->isEnabled();
        state.checkable = item()->isCheckable();
        state.checked = item()->isChecked();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction() || !isValid() || !item()->isEnabled()) return;
        // Closed first, as a pick by the pointer closes it: what the item opens must not show under an open menu.
        for (QObject* shownIn : item()->associatedObjects())
            if (auto* shown = qobject_cast<QMenu*>(shownIn); shown != nullptr && shown->isVisible()) shown->close();
        item()->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction() || !isValid() || item()->keys().isEmpty()) return {};
        return {item()->keys()};
    }

private:
    KeyedMenuItem* item() const { return static_cast<KeyedMenuItem*>(action()); }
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
