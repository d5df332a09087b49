#include "Editor/Ported/Models/ProjectEditorState.h"

namespace Editor {

using Platform::json;

const json& ProjectEditorState::emptyTimelineEdits() {
    static const json empty = {{"zoomRegions", json::array()},       {"trimRegions", json::array()},
                               {"annotationRegions", json::array()}, {"clipSplitTimes", json::array()},
                               {"cameraClips", json::array()},       {"clipSpeeds", json::object()}};
    return empty;
}

ProjectEditorState ProjectEditorState::fromJson(const Platform::JsonReader& reader) {
    ProjectEditorState state;
    if (auto edits = reader.optional("timelineEdits")) {
        if (!edits->isObject()) edits->fail(Platform::JsonError::Kind::wrongType, "expected an object");
        state.timelineEdits = edits->raw();
    }
    if (auto video = reader.optional("video")) state.video = ProjectVideoEditorState::fromJson(*video);
    return state;
}

json ProjectEditorState::toJson() const {
    json object = {{"timelineEdits", timelineEdits}};
    if (video) object["video"] = video->toJson();
    return object;
}

} // namespace Editor
