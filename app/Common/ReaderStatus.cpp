#include "app/Common/ReaderStatus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace App::ReaderStatus {
namespace {

constexpr const char* statusMark = "pallimorReaderStatus";

class StatusReading : public QAccessibleWidget {
public:
    explicit StatusReading(QWidget* line) : QAccessibleWidget(line, QAccessible::Notification) {}
};

QAccessibleInterface* statusReading(const QString&, QObject* object) {
    auto* line = qobject_cast<QWidget*>(object);
    return line != nullptr && line->property(statusMark).toBool() ? new StatusReading(line) : nullptr;
}

} // namespace

void say(QWidget& line, const QString& words) {
    static const bool readingInstalled = [] {
        QAccessible::installFactory(statusReading);
        return true;
    }();
    (void)readingInstalled;
    if (!line.property(statusMark).toBool()) {
        line.setProperty(statusMark, true);
        // Qt keeps the first reading it made of a widget: one made before the mark reads the line as Qt's kind.
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&line);
        if (reading != nullptr && dynamic_cast<StatusReading*>(reading) == nullptr)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
    }
    line.setAccessibleName(words);
}

} // namespace App::ReaderStatus
