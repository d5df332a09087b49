#include "Editor/Project/ProjectEditorState.h"

#include "Editor/Timeline/TimelineJsonReader.h"
#include "Editor/Timeline/TimelineJsonWriter.h"

#include <nlohmann/json.hpp>

namespace Editor {

using Platform::json;

ProjectEditorState ProjectEditorState::fromJson(const Platform::JsonReader& reader) {
    ProjectEditorState state;
    if (auto edits = reader.optional("timelineEdits")) state.timelineEdits = TimelineJson::readSnapshot(*edits);
    if (auto video = reader.optional("video")) state.video = ProjectVideoEditorState::fromJson(*video);
    return state;
}

json ProjectEditorState::toJson() const {
    json object = {{"timelineEdits", TimelineJson::writeSnapshot(timelineEdits)}};
    if (video) object["video"] = video->toJson();
    return object;
}

} // namespace Editor
