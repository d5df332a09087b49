#pragma once

// The editor window's keyboard map: one pure function turns a key press into at most one editor command, and
// `perform` carries a command out on the view model. The window's key handling asks for every key press of its
// own window; a press that gives a command is swallowed, any other goes on to the window as usual.
//
// Keys are Qt's, with Command as Ctrl, Control as Meta and Option as Alt, as Linux desktops place them. Letter and sign
// commands go by the character the key types without modifiers (so they follow the keyboard layout, and caps lock
// does not matter); the arrows, Space, Backspace, Delete, Home, End and Escape go by the key itself.
//
// `command` is pure and safe anywhere; `perform` runs on the main thread.

#include <QKeySequence>
#include <Qt>

#include <optional>
#include <string>

class QKeyEvent;

namespace App {

class EditorViewModel;

struct EditorKeyCommand {
    enum class Kind {
        stepBackward, // by a frame of the recording, or a second with `bySecond`
        stepForward,
        togglePlay,
        split,
        addZoom,
        cycleSpeed,
        undo,
        redo,
        deselect,
        deleteSelection,
        goToStart,
        goToEnd,
        zoomIn,
        zoomOut,
        zoomReset,
    };
    Kind kind = Kind::togglePlay;
    bool bySecond = false; // the two steps only

    bool operator==(const EditorKeyCommand&) const = default;
};

struct EditorKeyCommands {
    // The command of a key press: the key (a `Qt::Key`), the text it typed (used only where the key itself names no
    // character), its modifiers, and whether a text field of the window is being edited (then nothing is a command,
    // not even Escape).
    static std::optional<EditorKeyCommand> command(int key, const QString& text, Qt::KeyboardModifiers modifiers,
                                                   bool isTyping);
    static std::optional<EditorKeyCommand> command(const QKeyEvent& event, bool isTyping);
    // The first key of a sequence such as "Ctrl+Shift+Z", as a press without typed text.
    static std::optional<EditorKeyCommand> command(const QKeySequence& keys, bool isTyping);

    // Carries the command out: playback, the playhead, the timeline's zoom, and the edits (each followed by the
    // view model's after-edit step). Edits that need a ready editor do nothing before it is ready.
    static void perform(EditorViewModel& model, EditorKeyCommand command);

    // "stepForward(bySecond: true)", "togglePlay", …: for logs and test tables.
    static std::string name(EditorKeyCommand command);
};

} // namespace App
