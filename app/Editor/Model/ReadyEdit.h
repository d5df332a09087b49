#pragma once

// A region's edit of the coordinator, bound once the project is ready and ended in the after-edit step (see
// app/Editor/Common/ModelCallbacks.h for how the regions' callbacks reach their models).
//
// Main thread only.

#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/EditorViewModel.h"

#include <utility>

namespace App::ModelCallbacks {

// `change` edits the coordinator and returns false when it refused its input, and then nothing follows.
template <typename Change>
auto readyEdit(EditorViewModel& model, Change change) {
    return whileModelLives(model, [change = std::move(change)](EditorViewModel& self, auto&&... args) {
        if (self.phase() != EditorViewModel::LoadPhase::ready || !self.coordinator()) return;
        if (change(*self.coordinator(), std::forward<decltype(args)>(args)...)) self.afterEdit();
    });
}

} // namespace App::ModelCallbacks
