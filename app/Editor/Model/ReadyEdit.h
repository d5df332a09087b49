#pragma once

// The one door through which an edit of the coordinator passes: bound once the project is ready, and ended in the
// after-edit step, which runs nowhere else for a synchronous edit (see app/Editor/Common/ModelCallbacks.h for how the
// regions' callbacks reach their models). Every edit passes here, so here a number that is not finite is refused,
// for every binding at once: a control's value can be NaN or infinite (a slider over an empty range, a drag past
// the end of a view), and no edit of the project takes one. The edit's meaning lives in a command of the
// coordinator's parts, which hands back what the window needs (`EditOutcome`: the playhead, the selection).
// The window's model hands everyone else a read-only coordinator: the changeable one is reached only here, so an
// edit around the door does not compile.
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
#include <optional>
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

template <typename Change>
auto readyEdit(EditorViewModel& model, Change change);
template <typename Change>
auto readyEditAtPlayhead(EditorViewModel& model, Change change);
template <typename Start>
auto readyImport(EditorViewModel& model, Start start);
template <typename Step>
auto importStep(EditorViewModel& model, Step step);
template <typename Change>
bool changeSelection(EditorViewModel& model, Change change);
void landEdit(EditorViewModel& model);

// The door itself: the one holder of the changeable coordinator, which it hands only to the entrances below.
class EditDoor {
    static Editor::EditorCoordinator* held(EditorViewModel& self) { return self.coordinator_.get(); }

    // The coordinator while the project takes edits with every argument finite; none otherwise.
    template <typename... Args>
    static Editor::EditorCoordinator* open(EditorViewModel& self, const Args&... args) {
        return self.isReady() && (finiteArgument(args) && ...) ? held(self) : nullptr;
    }

    // What the window does with an edit's outcome: an edit that changed nothing is not followed; one that left an
    // item selected shows it as a click on it does, one that moved the playhead places it, and every change ends in
    // the after-edit step.
    static void land(EditorViewModel& self, bool changed) {
        if (changed) self.afterEdit();
    }

    static void land(EditorViewModel& self, const Editor::CoordinatorValues::EditOutcome& outcome) {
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

    template <typename Change>
    friend auto readyEdit(EditorViewModel& model, Change change);
    template <typename Change>
    friend auto readyEditAtPlayhead(EditorViewModel& model, Change change);
    template <typename Start>
    friend auto readyImport(EditorViewModel& model, Start start);
    template <typename Step>
    friend auto importStep(EditorViewModel& model, Step step);
    template <typename Change>
    friend bool changeSelection(EditorViewModel& model, Change change);
    friend void landEdit(EditorViewModel& model);
};

// `change` edits the coordinator and returns whether it changed anything (false: nothing follows), or the edit's
// `EditOutcome`. It is not called while the project is not ready, nor with a number that is not finite.
template <typename Change>
auto readyEdit(EditorViewModel& model, Change change) {
    return whileModelLives(model, [change = std::move(change)](EditorViewModel& self, const auto&... args) {
        if (auto* coordinator = EditDoor::open(self, args...)) EditDoor::land(self, change(*coordinator, args...));
    });
}

// The same for an edit at the playhead: `change` takes the playhead's time after the coordinator, read when the
// edit is made (also while playing).
template <typename Change>
auto readyEditAtPlayhead(EditorViewModel& model, Change change) {
    return whileModelLives(model, [change = std::move(change)](EditorViewModel& self, const auto&... args) {
        auto* coordinator = EditDoor::open(self, args...);
        if (!coordinator) return;
        EditDoor::land(self, change(*coordinator, self.playback().currentTime(), args...));
    });
}

// An edit that first waits (an import asks for a file, copies it; fitting the music measures songs): `start` takes
// the window's model and begins it, on the same conditions as `readyEdit`; the edit itself is made by
// `importStep` once its waits are over, and lands through `landEdit` below.
template <typename Start>
auto readyImport(EditorViewModel& model, Start start) {
    return whileModelLives(model, [start = std::move(start)](EditorViewModel& self, const auto&... args) {
        if (EditDoor::open(self, args...)) start(self, args...);
    });
}

// An import's own work on the coordinator (adding the copied file, taking it back when the window closed): `step`
// gets the coordinator while the project takes edits and what it hands back comes back; none otherwise.
template <typename Step>
auto importStep(EditorViewModel& model, Step step) {
    using Result = std::invoke_result_t<Step, Editor::EditorCoordinator&>;
    auto* coordinator = EditDoor::open(model);
    return coordinator ? std::optional<Result>(step(*coordinator)) : std::nullopt;
}

// A selection is no edit (no step of undo, nothing to save): `change` gets the coordinator whenever the model has
// one, and no after-edit step follows. Whether it was called.
template <typename Change>
bool changeSelection(EditorViewModel& model, Change change) {
    auto* coordinator = EditDoor::held(model);
    if (!coordinator) return false;
    change(*coordinator);
    return true;
}

// Where an edit begun by `readyImport` lands after its waits: the after-edit step, while the project is still ready.
inline void landEdit(EditorViewModel& model) {
    if (EditDoor::open(model)) EditDoor::land(model, true);
}

} // namespace App::ModelCallbacks
