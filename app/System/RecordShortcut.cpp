#include "app/System/RecordShortcut.h"

namespace App::RecordShortcut {

const QKeySequence& defaultShortcut() {
    static const QKeySequence shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
    return shortcut;
}

const std::vector<QKeySequence>& suggestionCandidates() {
    static const std::vector<QKeySequence> list = {
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_5), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_6),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_8),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
    };
    return list;
}

std::optional<QKeySequence> suggestFree(const ShortcutAvailability& availability) {
    for (const QKeySequence& candidate : suggestionCandidates())
        if (!availability.isTaken(candidate)) return candidate;
    return std::nullopt;
}

} // namespace App::RecordShortcut
