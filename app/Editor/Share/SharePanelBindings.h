#pragma once

// What the share panel asks of the window's export model and its share controller: close it, sign in, share,
// share again, retry, copy or open the link, reveal a file, switch to saving a file and pick the quality. Each
// callback holds the model weakly; the share controller's long runs are started and left to run.
//
// Main thread only.

#include "app/Editor/Share/SharePanel.h"

namespace App {

class EditorExportModel;

struct SharePanelBindings {
    static SharePanelActions actions(EditorExportModel& model);
};

} // namespace App
