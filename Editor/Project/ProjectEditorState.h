#pragma once

// What the editor saves: the timeline edits and, once the user has a look, the video look. The autosave compares
// states with == to skip saving one equal to the last saved.

#include "Editor/Project/ProjectVideoEditorState.h"
#include "Editor/Timeline/TimelineEditSnapshot.h"
#include "Platform/foundation/Json.h"

#include <optional>

namespace Editor {

struct ProjectEditorState {
    TimelineEditSnapshot timelineEdits;
    std::optional<ProjectVideoEditorState> video;

    // "timelineEdits" absent or null gives the empty snapshot; present, it must read as a snapshot or the whole
    // state fails. "video" absent or null gives no look.
    static ProjectEditorState fromJson(const Platform::JsonReader& reader);
    // "timelineEdits" always, "video" only when there is a look.
    Platform::json toJson() const;

    bool operator==(const ProjectEditorState&) const = default;
};

} // namespace Editor
