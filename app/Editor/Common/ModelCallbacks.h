#pragma once

// How the callbacks of the editor's regions reach the window's models. Each region's bindings (beside the feature
// they serve: EditorTimelineBindings, EditorInspectorBindings, …) build the region's actions record from these, so
// that every callback holds its model weakly; an edit of the coordinator is bound with `readyEdit`
// (app/Editor/Model/ReadyEdit.h), which ends it in the after-edit step.
//
// Main thread only.

#include <QPointer>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

namespace App::ModelCallbacks {

// A callback that reaches the model only while it exists: a region may outlive its window's model for a moment
// (a queued click, a timer), and then the click does nothing.
template <typename Model, typename Body>
auto whileModelLives(Model& model, Body body) {
    return [self = QPointer<Model>(&model), body = std::move(body)](auto&&... args) {
        if (self) std::invoke(body, *self, std::forward<decltype(args)>(args)...);
    };
}

// A number from a control enters an edit only when it is finite.
inline bool allFinite(std::initializer_list<double> values) {
    for (double value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

} // namespace App::ModelCallbacks
