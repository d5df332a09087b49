#include "app/Common/PlainTextAlert.h"

#include <QChildEvent>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QObject>
#include <QString>

namespace App {

namespace {

// Qt makes a new label for the informative text each time that text goes from empty to not empty, as rich-text
// capable as any new label: every label that joins the box is made plain as it joins.
class PlainLabels : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            if (auto* label = qobject_cast<QLabel*>(static_cast<QChildEvent*>(event)->child()))
                label->setTextFormat(Qt::PlainText);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void showAsPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    const QString filterName = QStringLiteral("plainTextLabels");
    if (box.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly) != nullptr) return;
    auto* filter = new PlainLabels(&box);
    filter->setObjectName(filterName);
    box.installEventFilter(filter);
}

} // namespace App
