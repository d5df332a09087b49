#pragma once

// The one door through which an edit of the coordinator passes: bound once the project is ready, and ended in the
// after-edit step, which runs nowhere else for a synchronous edit (see app/Editor/Common/ModelCallbacks.h for how the
// regions' callbacks reach their models). Every edit passes here, so here a number that is not finite is refused,
// for every binding at once: a control's value can be NaN or infinite (a slider over an empty range, a drag past
// the end of a view), and no edit of the project takes one. The edit's meaning lives in a command of the
// coordinator's parts, which hands back what the window needs (`EditOutcome`: the playhead, the selection).
//
// Main thread only.

#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Foundation/Geometry.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/EditorExportModel.h"
#include "app/Editor/Model/EditorPlaybackModel.h"
#include "app/Editor/Model/EditorTranscriptModel.h"
#include "app/Editor/Model/EditorValueTypes.h"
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

namespace detail {

// What the window does with an edit's outcome: an edit that changed nothing is not followed; one that left an item
// selected shows it as a click on it does, one that moved the playhead places it, and every change ends in the
// after-edit step.
inline void landEdit(EditorViewModel& self, bool changed) {
    if (changed) self.afterEdit();
}

inline void landEdit(EditorViewModel& self, const Editor::CoordinatorValues::EditOutcome& outcome) {
    if (!outcome.changed) return;
    if (outcome.selected) {
        self.transcript().clearSelection();
        if (outcome.selected->kind == Editor::TimelineSelectedItem::Kind::zoom) {
            self.exportModel().hidePanels();
            self.setActiveTab(EditorInspectorTab::zoom);
        }
    }
    if (outcome.playhead) self.playback().placePlayhead(*outcome.playhead);
    self.afterEdit();
}

// The door itself: an edit goes in only while the project is ready and with every argument finite.
template <typename... Args>
bool mayEdit(const EditorViewModel& self, const Args&... args) {
    return self.phase() == EditorViewModel::LoadPhase::ready && self.coordinator() && (finiteArgument(args) && ...);
}

} // namespace detail

// `change` edits the coordinator and returns whether it changed anything (false: nothing follows), or the edit's
// `EditOutcome`. It is not called while the project is not ready, nor with a number that is not finite.
template <typename Change>
auto readyEdit(EditorViewModel& model, Change change) {
    return whileModelLives(model, [change = std::move(change)](EditorViewModel& self, const auto&... args) {
        if (detail::mayEdit(self, args...)) detail::landEdit(self, change(*self.coordinator(), args...));
    });
}

// The same for an edit at the playhead: `change` takes the playhead's time after the coordinator, read when the
// edit is made (also while playing).
template <typename Change>
auto readyEditAtPlayhead(EditorViewModel& model, Change change) {
    return whileModelLives(model, [change = std::move(change)](EditorViewModel& self, const auto&... args) {
        if (!detail::mayEdit(self, args...)) return;
        detail::landEdit(self, change(*self.coordinator(), self.playback().currentTime(), args...));
    });
}

// An edit that first waits (an import copies files, fitting the music measures songs): `start` takes the window's
// model and begins it, on the same conditions as `readyEdit`, and the edit lands through `landEdit` below once made.
template <typename Start>
auto readyImport(EditorViewModel& model, Start start) {
    return whileModelLives(model, [start = std::move(start)](EditorViewModel& self, const auto&... args) {
        if (detail::mayEdit(self, args...)) start(self, args...);
    });
}

// Where an edit begun by `readyImport` lands after its waits: the after-edit step, while the project is still ready.
inline void landEdit(EditorViewModel& model) {
    if (detail::mayEdit(model)) detail::landEdit(model, true);
}

} // namespace App::ModelCallbacks
