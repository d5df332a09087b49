#include "app/Editor/Window/EditorKeyCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using App::EditorKeyCommands;

struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;  // what the press typed, as Qt reports it
    const char* wants; // the command's name, or "" for none
};

std::string named(const std::optional<App::EditorKeyCommand>& command) {
    return command ? EditorKeyCommands::name(*command) : std::string();
}

// The whole map and the presses next to it that must give nothing.
TEST(EditorKeyCommands, EachPressGivesItsCommandOrNone) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier, meta = Qt::MetaModifier;
    const KeyCase cases[] = {
        {Qt::Key_Space, none, " ", "togglePlay"},
        {Qt::Key_Left, none, "", "stepBackward(bySecond: false)"},
        {Qt::Key_Right, none, "", "stepForward(bySecond: false)"},
        {Qt::Key_Left, shift, "", "stepBackward(bySecond: true)"},
        {Qt::Key_Right, shift, "", "stepForward(bySecond: true)"},
        {Qt::Key_Left, ctrl, "", "goToStart"},
        {Qt::Key_Home, none, "", "goToStart"},
        {Qt::Key_Right, ctrl, "", "goToEnd"},
        {Qt::Key_End, none, "", "goToEnd"},
        {Qt::Key_T, none, "t", "split"},
        {Qt::Key_T, none, "T", "split"}, // caps lock
        {Qt::Key_B, ctrl, "\x02", "split"},
        {Qt::Key_Z, none, "z", "addZoom"},
        {Qt::Key_S, none, "s", "cycleSpeed"},
        {Qt::Key_Z, ctrl, "\x1a", "undo"},
        {Qt::Key_Z, ctrl | shift, "\x1a", "redo"},
        {Qt::Key_Escape, none, "\x1b", "deselect"},
        {Qt::Key_Escape, ctrl, "\x1b", "deselect"},
        {Qt::Key_Backspace, none, "\b", "deleteSelection"},
        {Qt::Key_Delete, none, "\x7f", "deleteSelection"},
        {Qt::Key_Equal, ctrl, "=", "zoomIn"},
        {Qt::Key_Plus, ctrl, "+", "zoomIn"},
        {Qt::Key_Plus, ctrl | shift, "+", "zoomIn"},
        {Qt::Key_Equal, ctrl | shift, "=", "zoomIn"},
        {Qt::Key_Minus, ctrl, "-", "zoomOut"},
        {Qt::Key_0, ctrl, "0", "zoomReset"},
        // Presses that must give nothing.
        {Qt::Key_Z, shift, "Z", ""},
        {Qt::Key_Z, alt, "z", ""},
        {Qt::Key_Z, meta, "z", ""},
        {Qt::Key_Z, ctrl | alt, "z", ""},
        {Qt::Key_Minus, ctrl | shift, "_", ""},
        {Qt::Key_0, ctrl | shift, ")", ""},
        {Qt::Key_Left, alt, "", ""},
        {Qt::Key_Home, shift, "", ""},
        {Qt::Key_Q, none, "q", ""},
        {Qt::Key_T, ctrl, "\x14", ""},
        // Modifiers outside the map do not count.
        {Qt::Key_Left, Qt::KeypadModifier, "", "stepBackward(bySecond: false)"},
    };
    for (const auto& press : cases)
        EXPECT_EQ(named(EditorKeyCommands::command(press.key, QString::fromLatin1(press.text), press.modifiers, false)),
                  press.wants)
            << "key " << press.key << " modifiers " << press.modifiers.toInt();
}

TEST(EditorKeyCommands, NothingIsACommandWhileTextIsBeingTyped) {
    for (const char* keys : {"Space", "Esc", "Ctrl+Z", "T", "Left", "Del"})
        EXPECT_FALSE(EditorKeyCommands::command(QKeySequence(QString::fromLatin1(keys)), true)) << keys;
}

// A press that carries no text still gives the key commands, but no letter command needs text either: letters are
// read from the key, so a layout that sends no text for Ctrl combinations still splits and undoes.
TEST(EditorKeyCommands, KeySequencesWithoutTextGiveTheirCommands) {
    EXPECT_EQ(named(EditorKeyCommands::command(QKeySequence("Ctrl+Shift+Z"), false)), "redo");
    EXPECT_EQ(named(EditorKeyCommands::command(QKeySequence("Del"), false)), "deleteSelection");
    EXPECT_EQ(named(EditorKeyCommands::command(QKeySequence("Shift+Right"), false)), "stepForward(bySecond: true)");
    EXPECT_EQ(named(EditorKeyCommands::command(Qt::Key_unknown, QString(), Qt::NoModifier, false)), "");
}

} // namespace
