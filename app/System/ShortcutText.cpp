#include "app/System/ShortcutText.h"

namespace App::ShortcutText {

QStringList keycaps(const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) return {};
    QKeyCombination combination = shortcut[0];
    Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList caps;
    if (modifiers & Qt::ControlModifier) caps << QStringLiteral("Ctrl");
    if (modifiers & Qt::AltModifier) caps << QStringLiteral("Alt");
    if (modifiers & Qt::ShiftModifier) caps << QStringLiteral("Shift");
    if (modifiers & Qt::MetaModifier) caps << QStringLiteral("Super");
    // The portable text keeps the key's own name ("R", "5", "F5", "Space"), whatever the user's language.
    QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    if (!key.isEmpty()) caps << key;
    return caps;
}

QString text(const QKeySequence& shortcut) { return keycaps(shortcut).join(QLatin1Char('+')); }

} // namespace App::ShortcutText
