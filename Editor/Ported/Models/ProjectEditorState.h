#pragma once

// What the editor saves: the timeline edits and, once the user has a look, the video look. The autosave compares
// states with == to skip saving one equal to the last saved.

#include "Editor/Ported/Models/ProjectVideoEditorState.h"
#include "Platform/Json.h"

#include <optional>

namespace Editor {

struct ProjectEditorState {
    // The timeline snapshot, carried as its JSON object until the timeline model reads it.
    Platform::json timelineEdits = emptyTimelineEdits();
    std::optional<ProjectVideoEditorState> video;

    // The snapshot of a timeline without edits.
    static const Platform::json& emptyTimelineEdits();

    // "timelineEdits" absent or null gives the empty snapshot (present, it must be an object); "video" absent or
    // null gives no look.
    static ProjectEditorState fromJson(const Platform::JsonReader& reader);
    // "timelineEdits" always, "video" only when there is a look.
    Platform::json toJson() const;

    bool operator==(const ProjectEditorState&) const = default;
};

} // namespace Editor
