#pragma once

// The keys that close a window of ours: the desktop's Close keys, and Ctrl+W wherever the desktop names others, as
// the editor, Settings, the voiceover panel and the library all close by it.
//
// GUI thread only.

#include <QKeySequence>
#include <QList>

class QKeyEvent;

namespace App::CloseKeys {

// For a shortcut that closes a window.
QList<QKeySequence> sequences();
// Whether a key press is one of them.
bool matches(const QKeyEvent& event);

} // namespace App::CloseKeys
