#pragma once

// The look of the video on its background, as a project saves it. The numbers padding … insetOpacity are the
// editor's styling values and are stored and returned unchanged.

#include "Editor/Look/BackgroundPresets.h"
#include "Editor/Look/BackgroundStyle.h"
#include "Editor/Look/CursorOverlaySettings.h"
#include "Editor/Look/FacecamSettings.h"
#include "Editor/Look/SerializableColor.h"
#include "Editor/Look/VideoCropSelection.h"
#include "Editor/Look/VideoInsetBalance.h"
#include "Platform/foundation/Json.h"

#include <optional>

namespace Editor {

// A default-constructed value equals `defaultState()`.
struct ProjectVideoEditorState {
    BackgroundStyle background = BackgroundPresets::defaultStyle();
    double padding = 18;
    double borderRadius = 12;
    double shadow = 0.35;
    double backgroundBlur = 0;
    double inset = 0;
    SerializableColor insetColor{39 / 255.0, 111 / 255.0, 170 / 255.0, 1}; // "#276FAA"
    double insetOpacity = 1;
    VideoInsetBalance insetBalance;
    VideoCropSelection cropSelection;
    CursorOverlaySettings cursorOverlay;
    std::optional<FacecamSettings> facecamSettings; // carried as read: not clamped here

    // The look for absent keys: the default wallpaper, insetColor "#276FAA", the full-frame crop and the default
    // cursor overlay, among the numbers above; built once.
    static const ProjectVideoEditorState& defaultState();

    // Every key may be absent (it takes the default) but a present key of the wrong type throws. The inset
    // balance is pulled into 0 … 1 and the cursor overlay clamped; the facecam settings are read strictly.
    static ProjectVideoEditorState fromJson(const Platform::JsonReader& reader);
    // Every key, except "facecamSettings" when there are none.
    Platform::json toJson() const;

    bool operator==(const ProjectVideoEditorState&) const = default;
};

} // namespace Editor
