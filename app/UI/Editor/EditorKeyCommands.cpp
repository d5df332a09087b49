#include "app/UI/Editor/EditorKeyCommands.h"

#include "app/UI/Editor/EditorClipActions.h"
#include "app/UI/Editor/EditorViewModel.h"

#include <QKeyEvent>

namespace App {

namespace {

using Kind = EditorKeyCommand::Kind;

constexpr Qt::KeyboardModifiers shortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr double zoomStep = 1.5;

// The character a key types without modifiers, lower-cased; none for a key that types nothing. Letters, digits and
// the signs the map uses come from the key itself, because Ctrl (and Shift) change the text an event carries.
std::optional<QString> plainCharacter(int key, const QString& text) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar('0' + (key - Qt::Key_0)));
    switch (key) {
    case Qt::Key_Equal:
        return QStringLiteral("=");
    case Qt::Key_Plus:
        return QStringLiteral("+");
    case Qt::Key_Minus:
        return QStringLiteral("-");
    default:
        break;
    }
    if (text.isEmpty() || !text.at(0).isPrint()) return std::nullopt;
    return text.toLower();
}

EditorKeyCommand make(Kind kind, bool bySecond = false) { return EditorKeyCommand{kind, bySecond}; }

std::optional<EditorKeyCommand> arrow(Qt::KeyboardModifiers m, Kind step, Kind jump) {
    if (m == Qt::NoModifier) return make(step, false);
    if (m == Qt::ShiftModifier) return make(step, true);
    if (m == Qt::ControlModifier) return make(jump);
    return std::nullopt;
}

std::optional<EditorKeyCommand> unmodified(int key, const std::optional<QString>& c) {
    switch (key) {
    case Qt::Key_Space:
        return make(Kind::togglePlay);
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return make(Kind::deleteSelection);
    case Qt::Key_Home:
        return make(Kind::goToStart);
    case Qt::Key_End:
        return make(Kind::goToEnd);
    default:
        break;
    }
    if (c == QStringLiteral("t")) return make(Kind::split);
    if (c == QStringLiteral("z")) return make(Kind::addZoom);
    if (c == QStringLiteral("s")) return make(Kind::cycleSpeed);
    return std::nullopt;
}

std::optional<EditorKeyCommand> zoomKeys(Qt::KeyboardModifiers m, const QString& c) {
    if (c == QStringLiteral("=") || c == QStringLiteral("+")) return make(Kind::zoomIn);
    if (c == QStringLiteral("-") && m == Qt::ControlModifier) return make(Kind::zoomOut);
    if (c == QStringLiteral("0") && m == Qt::ControlModifier) return make(Kind::zoomReset);
    return std::nullopt;
}

} // namespace

std::optional<EditorKeyCommand> EditorKeyCommands::command(int key, const QString& text,
                                                           Qt::KeyboardModifiers modifiers, bool isTyping) {
    if (isTyping) return std::nullopt;
    const Qt::KeyboardModifiers m = modifiers & shortcutModifiers;
    const std::optional<QString> c = plainCharacter(key, text);
    const Qt::KeyboardModifiers commandShift = Qt::ControlModifier | Qt::ShiftModifier;
    if (m == Qt::ControlModifier && c == QStringLiteral("z")) return make(Kind::undo);
    if (m == Qt::ControlModifier && c == QStringLiteral("b")) return make(Kind::split);
    if (m == commandShift && c == QStringLiteral("z")) return make(Kind::redo);
    if (key == Qt::Key_Escape) return make(Kind::deselect);
    if ((m == Qt::ControlModifier || m == commandShift) && c) {
        if (auto zoom = zoomKeys(m, *c)) return zoom;
    }
    if (key == Qt::Key_Right) return arrow(m, Kind::stepForward, Kind::goToEnd);
    if (key == Qt::Key_Left) return arrow(m, Kind::stepBackward, Kind::goToStart);
    if (m != Qt::NoModifier) return std::nullopt;
    return unmodified(key, c);
}

std::optional<EditorKeyCommand> EditorKeyCommands::command(const QKeyEvent& event, bool isTyping) {
    return command(event.key(), event.text(), event.modifiers(), isTyping);
}

std::optional<EditorKeyCommand> EditorKeyCommands::command(const QKeySequence& keys, bool isTyping) {
    if (keys.isEmpty()) return std::nullopt;
    QKeyCombination first = keys[0];
    return command(first.key(), QString(), first.keyboardModifiers(), isTyping);
}

void EditorKeyCommands::perform(EditorViewModel& model, EditorKeyCommand command) {
    Editor::EditorCoordinator* coordinator = model.coordinator();
    const bool ready = model.phase() == EditorViewModel::LoadPhase::ready;
    switch (command.kind) {
    case Kind::stepBackward:
    case Kind::stepForward: {
        double step = command.bySecond ? 1.0 : (coordinator ? coordinator->frameDuration() : 1.0 / 30);
        model.stepPlayhead(command.kind == Kind::stepForward ? step : -step);
        return;
    }
    case Kind::togglePlay:
        model.togglePlay();
        return;
    case Kind::split:
        if (ready) EditorClipActions::splitAtPlayhead(model);
        return;
    case Kind::addZoom:
        if (ready && coordinator && coordinator->addManualZoom(model.currentTime())) model.afterEdit();
        return;
    case Kind::cycleSpeed:
        EditorClipActions::cycleClipSpeed(model);
        return;
    case Kind::undo:
        if (coordinator && coordinator->canUndo()) {
            coordinator->undo();
            model.afterEdit();
        }
        return;
    case Kind::redo:
        if (coordinator && coordinator->canRedo()) {
            coordinator->redo();
            model.afterEdit();
        }
        return;
    case Kind::deselect:
        EditorClipActions::deselect(model);
        return;
    case Kind::deleteSelection:
        EditorClipActions::deleteSelected(model);
        return;
    case Kind::goToStart:
        if (ready) model.seek(0);
        return;
    case Kind::goToEnd:
        if (ready) model.seek(model.timelineLength());
        return;
    case Kind::zoomIn:
        model.setTimelineZoom(model.timelineZoom() * zoomStep, std::nullopt);
        return;
    case Kind::zoomOut:
        model.setTimelineZoom(model.timelineZoom() / zoomStep, std::nullopt);
        return;
    case Kind::zoomReset:
        model.setTimelineZoom(1, std::nullopt);
        model.setTimelineStart(0);
        model.clampTimelineView();
        return;
    }
}

std::string EditorKeyCommands::name(EditorKeyCommand command) {
    static const char* const names[] = {"stepBackward", "stepForward", "togglePlay", "split",    "addZoom",
                                        "cycleSpeed",   "undo",        "redo",       "deselect", "deleteSelection",
                                        "goToStart",    "goToEnd",     "zoomIn",     "zoomOut",  "zoomReset"};
    std::string text = names[static_cast<int>(command.kind)];
    if (command.kind == Kind::stepBackward || command.kind == Kind::stepForward)
        text += command.bySecond ? "(bySecond: true)" : "(bySecond: false)";
    return text;
}

} // namespace App
