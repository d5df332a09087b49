#pragma once

// What the export panel asks of the window's export model: close it, pick the quality, choose a destination and
// export there, cancel, reveal the movie and try again. Each callback holds the model weakly.
//
// The save panel shows over the window of the widget given as `over` (the root view), modal to that window only,
// and runs no event loop of its own: the export starts once it is answered, if the window is still there. It
// proposes a file that does not exist yet and that no other save panel proposes (EditorExportProposal, worked out on
// the pool), kept from the others until the export ends or the panel is cancelled, so that accepting it as it stands
// writes a new movie.
//
// Main thread only.

#include "app/Editor/Export/EditorExportPanel.h"

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace App {

class EditorExportModel;

struct EditorExportBindings {
    static EditorExportPanelActions actions(EditorExportModel& model, QWidget* over);

    // The save panel the export asks for its destination over `over`'s window, opening in the proposed file's folder
    // with its name filled in; none when cancelled or when the window went first. Tests replace it.
    static std::function<QCoro::Task<std::optional<std::filesystem::path>>(QWidget* over,
                                                                           std::filesystem::path proposed)>
        chooseDestination;
};

} // namespace App
