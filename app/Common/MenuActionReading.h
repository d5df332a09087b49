#pragma once

// A screen reader's view of one action among its menu's items, for an action that reads otherwise than Qt reads a menu
// item (a note that is text, an item named apart from the keys it shows): where it stands in its menu and on screen,
// with nothing inside it. A subclass gives its name, role and state, and what a reader may do with it.
//
// GUI thread only.

#include <QAccessible>
#include <QPointer>

class QAction;
class QMenu;

namespace App {

class MenuActionReading : public QAccessibleInterface {
public:
    // `action` stands in the menu that is its parent.
    explicit MenuActionReading(QAction* action);

    bool isValid() const override { return menu() != nullptr; }
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;

protected:
    QAction* action() const { return action_; }
    // The action's menu; none once either has gone.
    QMenu* menu() const;
    // Invisible while the menu or the action is hidden; the rest for the subclass.
    QAccessible::State shownState() const;

private:
    QPointer<QAction> action_;
};

} // namespace App
