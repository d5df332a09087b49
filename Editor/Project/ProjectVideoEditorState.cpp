#include "Editor/Project/ProjectVideoEditorState.h"

#include <nlohmann/json.hpp>

namespace Editor {

const ProjectVideoEditorState& ProjectVideoEditorState::defaultState() {
    static const ProjectVideoEditorState state = [] {
        ProjectVideoEditorState result;
        result.background = BackgroundPresets::defaultStyle();
        result.insetColor = SerializableColor::fromHex("#276FAA", 1.0);
        result.cropSelection = VideoCropSelection::fullFrame();
        result.cursorOverlay = CursorOverlaySettings::defaultSettings();
        return result;
    }();
    return state;
}

ProjectVideoEditorState ProjectVideoEditorState::fromJson(const Platform::JsonReader& reader) {
    ProjectVideoEditorState state = defaultState();
    if (auto value = reader.optional("background")) state.background = BackgroundStyle::fromJson(*value);
    if (auto value = reader.optionalNumber("padding")) state.padding = *value;
    if (auto value = reader.optionalNumber("borderRadius")) state.borderRadius = *value;
    if (auto value = reader.optionalNumber("shadow")) state.shadow = *value;
    if (auto value = reader.optionalNumber("backgroundBlur")) state.backgroundBlur = *value;
    if (auto value = reader.optionalNumber("inset")) state.inset = *value;
    if (auto value = reader.optional("insetColor")) state.insetColor = SerializableColor::fromJson(*value);
    if (auto value = reader.optionalNumber("insetOpacity")) state.insetOpacity = *value;
    if (auto value = reader.optional("insetBalance")) state.insetBalance = VideoInsetBalance::fromJson(*value);
    state.insetBalance = state.insetBalance.clamped();
    if (auto value = reader.optional("cropSelection")) state.cropSelection = VideoCropSelection::fromJson(*value);
    if (auto value = reader.optional("cursorOverlay")) state.cursorOverlay = CursorOverlaySettings::fromJson(*value);
    state.cursorOverlay = state.cursorOverlay.clamped();
    if (auto value = reader.optional("facecamSettings")) state.facecamSettings = FacecamSettings::fromJson(*value);
    return state;
}

Platform::json ProjectVideoEditorState::toJson() const {
    Platform::json object = {{"background", background.toJson()},      {"padding", padding},
                             {"borderRadius", borderRadius},           {"shadow", shadow},
                             {"backgroundBlur", backgroundBlur},       {"inset", inset},
                             {"insetColor", insetColor.toJson()},      {"insetOpacity", insetOpacity},
                             {"insetBalance", insetBalance.toJson()},  {"cropSelection", cropSelection.toJson()},
                             {"cursorOverlay", cursorOverlay.toJson()}};
    if (facecamSettings) object["facecamSettings"] = facecamSettings->toJson();
    return object;
}

} // namespace Editor
