#include "app/Common/CloseKeys.h"

#include <QKeyEvent>

namespace App::CloseKeys {

namespace {
const QKeySequence controlW(Qt::CTRL | Qt::Key_W);
}

QList<QKeySequence> sequences() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    if (!keys.contains(controlW)) keys.append(controlW);
    return keys;
}

bool matches(const QKeyEvent& event) {
    return event.matches(QKeySequence::Close) || (event.key() == Qt::Key_W && event.modifiers() == Qt::ControlModifier);
}

} // namespace App::CloseKeys
