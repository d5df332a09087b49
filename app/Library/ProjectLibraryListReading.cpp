#include "app/Library/ProjectLibraryListReading.h"

#include "app/Library/ProjectLibraryList.h"
#include "app/Library/ProjectLibraryRowView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

#include <optional>

namespace App {
namespace {

// The list a row view stands in: its parent is the list's viewport.
ProjectLibraryList* listOf(const QWidget* row) {
    QWidget* viewport = row->parentWidget();
    return viewport ? dynamic_cast<ProjectLibraryList*>(viewport->parentWidget()) : nullptr;
}

class ListReading : public QAccessibleWidget {
public:
    explicit ListReading(ProjectLibraryList* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override { return int(list()->rowCount()); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || size_t(index) >= list()->rowCount()) return nullptr;
        return QAccessible::queryAccessibleInterface(list()->rowViewAt(size_t(index)));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = child ? dynamic_cast<const ProjectLibraryRowView*>(child->object()) : nullptr;
        std::optional<size_t> index = row ? list()->rowIndex(*row) : std::nullopt;
        return index ? int(*index) : -1;
    }

    // Only the rows under the point are asked for: Qt's own search would make every row.
    QAccessibleInterface* childAt(int x, int y) const override {
        std::optional<size_t> index = list()->rowAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index ? child(int(*index)) : nullptr;
    }

private:
    ProjectLibraryList* list() const { return static_cast<ProjectLibraryList*>(widget()); }
};

class RowReading : public QAccessibleWidget {
public:
    explicit RowReading(ProjectLibraryRowView* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    QAccessibleInterface* parent() const override {
        ProjectLibraryList* list = listOf(widget());
        return list ? QAccessible::queryAccessibleInterface(list) : QAccessibleWidget::parent();
    }

    // A row out of view is hidden, or shown beyond the viewport while it holds the focus: either way it is listed, and
    // off screen.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        std::optional<size_t> index = this->index();
        if (!index) return state;
        ProjectLibraryList* list = listOf(widget());
        state.invisible = !list->isVisible();
        state.offscreen = !list->rowOnScreen(*index);
        state.focusable = true;
        return state;
    }

    QRect rect() const override {
        std::optional<size_t> index = this->index();
        if (!index) return QAccessibleWidget::rect();
        ProjectLibraryList* list = listOf(widget());
        QRect place = list->rowPlace(*index);
        return QRect(list->viewport()->mapToGlobal(place.topLeft()), place.size());
    }

    // A reader's first action on a listed project opens it, as Return on its row does; SetFocus only moves to it.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (!index()) return names;
        names.removeAll(pressAction());
        names.removeAll(setFocusAction());
        return QStringList{pressAction(), setFocusAction()} + names;
    }

    void doAction(const QString& name) override {
        std::optional<size_t> index = this->index();
        if (!index) return QAccessibleWidget::doAction(name);
        if (name == pressAction()) return static_cast<ProjectLibraryRowView*>(widget())->openButton()->click();
        if (name == setFocusAction()) return listOf(widget())->focusRow(*index);
        QAccessibleWidget::doAction(name);
    }

private:
    std::optional<size_t> index() const {
        ProjectLibraryList* list = listOf(widget());
        return list ? list->rowIndex(*static_cast<const ProjectLibraryRowView*>(widget())) : std::nullopt;
    }
};

QAccessibleInterface* listReading(const QString&, QObject* object) {
    if (auto* list = dynamic_cast<ProjectLibraryList*>(object)) return new ListReading(list);
    if (auto* row = dynamic_cast<ProjectLibraryRowView*>(object)) return new RowReading(row);
    return nullptr;
}

} // namespace

void ProjectLibraryListReading::install() {
    static const bool installed = [] {
        QAccessible::installFactory(listReading);
        return true;
    }();
    (void)installed;
}

} // namespace App
