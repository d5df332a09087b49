#pragma once

// What the ways of adding media ask of their window's models: the timeline's drops and add menus (a file from this
// computer, the recording picker, the music library, a voiceover), the recording picker sheet and the notices an
// addition leaves. Each callback holds its model weakly; an import started here runs on the main thread's event loop
// and holds the model weakly too (see EditorMediaActions).
//
// The open panels show over the window of the widget given as `over` (the root view), modal to that window only.
//
// Main thread only.

#include "app/Editor/Media/LibraryPickerRecording.h"
#include "app/Editor/Media/LibraryPickerSheet.h"
#include "app/Editor/Timeline/EditorTimelineActions.h"

#include <QCoroTask>

#include <functional>
#include <vector>

class QWidget;

namespace App {

class EditorViewModel;

struct EditorMediaBindings {
    // Fills the timeline's ways to add media into `actions`.
    static void bindAdditions(EditorTimelineActions& actions, EditorViewModel& model, QWidget* over);
    static LibraryPickerActions libraryPicker(EditorViewModel& model);
    // The recordings the picker offers: the current scope's library less this project's own recording, read off
    // the main thread. The root asks each time the sheet shows.
    static QCoro::Task<std::vector<LibraryPickerRecording>> libraryRecordings(EditorViewModel& model);
    // The root's own dismissals: the recording picker and the music library sheet closed by any means ("Done",
    // Escape, the window), and the "That couldn't be added" alert.
    static std::function<void()> closeLibraryPicker(EditorViewModel& model);
    static std::function<void()> closeMusicLibrary(EditorViewModel& model);
    static std::function<void()> dismissAddClipError(EditorViewModel& model);
};

} // namespace App
