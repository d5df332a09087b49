#pragma once

// A region's edit of the coordinator, bound once the project is ready and ended in the after-edit step (see
// app/Editor/Common/ModelCallbacks.h for how the regions' callbacks reach their models). Every edit passes here, so
// here a number that is not finite is refused, for every binding at once: a control's value can be NaN or infinite
// (a slider over an empty range, a drag past the end of a view), and no edit of the project takes one.
//
// Main thread only.

#include "Editor/Foundation/Geometry.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/EditorViewModel.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace App::ModelCallbacks {

// Whether an argument may enter an edit: a number, or a rectangle of numbers, only when finite; any other value
// (an id, a name, a switch, an index) as it is.
template <typename Value>
bool finiteArgument(const Value& value) {
    if constexpr (std::is_floating_point_v<Value>) {
        return std::isfinite(value);
    } else if constexpr (std::is_same_v<Value, Editor::Rect>) {
        return allFinite({value.x, value.y, value.width, value.height});
    } else {
        return true;
    }
}

// `change` edits the coordinator and returns false when it refused its input, and then nothing follows. It is not
// called while the project is not ready, nor with a number that is not finite.
template <typename Change>
auto readyEdit(EditorViewModel& model, Change change) {
    return whileModelLives(model, [change = std::move(change)](EditorViewModel& self, auto&&... args) {
        if (self.phase() != EditorViewModel::LoadPhase::ready || !self.coordinator()) return;
        if (!(finiteArgument(args) && ...)) return;
        if (change(*self.coordinator(), std::forward<decltype(args)>(args)...)) self.afterEdit();
    });
}

} // namespace App::ModelCallbacks
