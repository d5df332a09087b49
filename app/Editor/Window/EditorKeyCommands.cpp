#include "app/Editor/Window/EditorKeyCommands.h"

#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Model/ReadyEdit.h"
#include "app/Editor/Timeline/EditorClipActions.h"

#include <QKeyEvent>

namespace App {

namespace {

using KeyKind = EditorKeyCommand::Kind;

constexpr Qt::KeyboardModifiers editorShortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr double keyZoomStep = 1.5;

// The character a key types without modifiers, lower-cased; none for a key that types nothing. Letters, digits and
// the signs the map uses come from the key itself, because Ctrl (and Shift) change the text an event carries.
std::optional<QString> plainKeyCharacter(int key, const QString& text) {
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

EditorKeyCommand keyCommand(KeyKind kind, bool bySecond = false) { return EditorKeyCommand{kind, bySecond}; }

std::optional<EditorKeyCommand> arrowKeyCommand(Qt::KeyboardModifiers m, KeyKind step, KeyKind jump) {
    if (m == Qt::NoModifier) return keyCommand(step, false);
    if (m == Qt::ShiftModifier) return keyCommand(step, true);
    if (m == Qt::ControlModifier) return keyCommand(jump);
    return std::nullopt;
}

std::optional<EditorKeyCommand> unmodifiedKeyCommand(int key, const std::optional<QString>& c) {
    switch (key) {
    case Qt::Key_Space:
        return keyCommand(KeyKind::togglePlay);
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return keyCommand(KeyKind::deleteSelection);
    case Qt::Key_Home:
        return keyCommand(KeyKind::goToStart);
    case Qt::Key_End:
        return keyCommand(KeyKind::goToEnd);
    default:
        break;
    }
    if (c == QStringLiteral("t")) return keyCommand(KeyKind::split);
    if (c == QStringLiteral("z")) return keyCommand(KeyKind::addZoom);
    if (c == QStringLiteral("s")) return keyCommand(KeyKind::cycleSpeed);
    return std::nullopt;
}

std::optional<EditorKeyCommand> zoomKeyCommand(Qt::KeyboardModifiers m, const QString& c) {
    if (c == QStringLiteral("=") || c == QStringLiteral("+")) return keyCommand(KeyKind::zoomIn);
    if (c == QStringLiteral("-") && m == Qt::ControlModifier) return keyCommand(KeyKind::zoomOut);
    if (c == QStringLiteral("0") && m == Qt::ControlModifier) return keyCommand(KeyKind::zoomReset);
    return std::nullopt;
}

} // namespace

std::optional<EditorKeyCommand> EditorKeyCommands::command(int key, const QString& text,
                                                           Qt::KeyboardModifiers modifiers, bool isTyping) {
    if (isTyping) return std::nullopt;
    const Qt::KeyboardModifiers m = modifiers & editorShortcutModifiers;
    const std::optional<QString> c = plainKeyCharacter(key, text);
    const Qt::KeyboardModifiers commandShift = Qt::ControlModifier | Qt::ShiftModifier;
    if (m == Qt::ControlModifier && c == QStringLiteral("z")) return keyCommand(KeyKind::undo);
    if (m == Qt::ControlModifier && c == QStringLiteral("b")) return keyCommand(KeyKind::split);
    if (m == commandShift && c == QStringLiteral("z")) return keyCommand(KeyKind::redo);
    if (key == Qt::Key_Escape) return keyCommand(KeyKind::deselect);
    if ((m == Qt::ControlModifier || m == commandShift) && c) {
        if (auto zoom = zoomKeyCommand(m, *c)) return zoom;
    }
    if (key == Qt::Key_Right) return arrowKeyCommand(m, KeyKind::stepForward, KeyKind::goToEnd);
    if (key == Qt::Key_Left) return arrowKeyCommand(m, KeyKind::stepBackward, KeyKind::goToStart);
    if (m != Qt::NoModifier) return std::nullopt;
    return unmodifiedKeyCommand(key, c);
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
    const Editor::EditorCoordinator* coordinator = model.coordinator();
    const bool ready = model.phase() == EditorViewModel::LoadPhase::ready;
    switch (command.kind) {
    case KeyKind::stepBackward:
    case KeyKind::stepForward: {
        double step = command.bySecond ? 1.0 : (coordinator ? coordinator->clips().frameDuration() : 1.0 / 30);
        model.playback().stepPlayhead(command.kind == KeyKind::stepForward ? step : -step);
        return;
    }
    case KeyKind::togglePlay:
        model.playback().togglePlay();
        return;
    case KeyKind::split:
        if (ready) EditorClipActions::splitAtPlayhead(model);
        return;
    case KeyKind::addZoom:
        ModelCallbacks::readyEditAtPlayhead(model, &EditorClipActions::addZoom)();
        return;
    case KeyKind::cycleSpeed:
        EditorClipActions::cycleClipSpeed(model);
        return;
    case KeyKind::undo:
        EditorClipActions::undo(model);
        return;
    case KeyKind::redo:
        EditorClipActions::redo(model);
        return;
    case KeyKind::deselect:
        EditorClipActions::deselect(model);
        return;
    case KeyKind::deleteSelection:
        EditorClipActions::deleteSelected(model);
        return;
    case KeyKind::goToStart:
        if (ready) model.playback().seek(0);
        return;
    case KeyKind::goToEnd:
        if (ready) model.playback().seek(model.timelineLength());
        return;
    case KeyKind::zoomIn:
        model.timelineView().setZoom(model.timelineView().zoom() * keyZoomStep, std::nullopt);
        return;
    case KeyKind::zoomOut:
        model.timelineView().setZoom(model.timelineView().zoom() / keyZoomStep, std::nullopt);
        return;
    case KeyKind::zoomReset:
        model.timelineView().setZoom(1, std::nullopt);
        model.timelineView().setStart(0);
        model.timelineView().clamp();
        return;
    }
}

std::string EditorKeyCommands::name(EditorKeyCommand command) {
    static const char* const names[] = {"stepBackward", "stepForward", "togglePlay", "split",    "addZoom",
                                        "cycleSpeed",   "undo",        "redo",       "deselect", "deleteSelection",
                                        "goToStart",    "goToEnd",     "zoomIn",     "zoomOut",  "zoomReset"};
    std::string text = names[static_cast<int>(command.kind)];
    if (command.kind == KeyKind::stepBackward || command.kind == KeyKind::stepForward)
        text += command.bySecond ? "(bySecond: true)" : "(bySecond: false)";
    return text;
}

} // namespace App
