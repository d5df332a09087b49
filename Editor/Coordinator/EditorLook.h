#pragma once

// The coordinator's look part: the settings of the picture that are not part of the timeline (background, drawn
// cursor, crop, facecam). Its setters announce and assign, and are no step of undo; the background is assigned
// without announcing. The facecam settings change only while some clip has a camera, which the coordinator tells
// through the callback it hands in.
//
// Main thread only.

#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Look/BackgroundStyle.h"
#include "Editor/Look/CursorOverlaySettings.h"
#include "Editor/Look/FacecamSettings.h"
#include "Editor/Look/VideoCropSelection.h"
#include "Platform/foundation/Json.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Editor {

class EditorTimeline;
struct ProjectVideoEditorState;

class EditorLook {
public:
    // Whether some clip that plays has a camera.
    using CameraShows = std::function<bool()>;

    EditorLook(const EditorTimeline& timeline, CameraShows anyCamera);

    static std::vector<CoordinatorValues::CursorStyleName> cursorStyleNames();
    bool cursorVisible() const { return cursorOverlay_.isVisible; }
    std::string currentCursorStyle() const { return cursorOverlay_.styleID; }
    double cursorSize() const { return cursorOverlay_.size; }
    // The setters announce and assign; they are no step of undo.
    void setCursorVisible(bool visible);
    // An unknown style is "system.white"; either way the cursor becomes visible.
    void setCursorStyle(const std::string& name);
    // Held within 1 … 8 (a value that is not a number gives 1).
    void setCursorSize(double size);
    // "Off", "Low", "Medium", "High".
    static std::vector<std::string> cursorSmoothingNames();
    std::string cursorSmoothingName() const;
    // Exactly one of the names above; any other changes nothing.
    void setCursorSmoothing(const std::string& name);
    // The stock visible or hidden cursor, with the click ring or no click effect.
    void applyInitialCursorDefaults(bool visible, bool highlightClicks);

    static std::vector<std::string> facecamAnchorNames();
    // "circle", "rounded", "square".
    static std::vector<std::string> facecamShapeNames();
    bool hasFacecam() const;
    std::string facecamAnchor() const;
    std::string facecamShape() const;
    double facecamSizePercent() const;
    double facecamEdgeOffsetPercent() const;
    // These do nothing while no clip has a camera; unknown names fall back to "bottom-right" and "circle".
    void setFacecamAnchor(const std::string& anchor);
    void setFacecamShape(const std::string& shape);
    void setFacecamSizePercent(double percent);
    void setFacecamEdgeOffsetPercent(double percent);

    // The whole frame without a crop.
    Rect cropRect() const;
    bool hasCrop() const;
    // Held within the frame (a rectangle holding a number that is not finite is the whole frame), at the source's
    // size.
    void applyCrop(const Rect& normalizedRect);
    void clearCrop();

    // The gradient ids in table order, then "none".
    static std::vector<std::string> backgroundNames();
    // How to paint a small sample of the gradient of that id; none for a name that is no gradient's id ("none"
    // included).
    static std::optional<CoordinatorValues::BackgroundSwatch> backgroundSwatch(const std::string& name);
    // Sets the gradient of that id, or no background for "none"; no announcement, no undo.
    // Throws EditorError(unknownBackground).
    void applyBackground(const std::string& name);
    // A gradient's id, "none", or "custom" for any other background.
    std::string currentBackgroundName() const;

    // The stored settings, for the export's options.
    const std::optional<BackgroundStyle>& background() const { return background_; }
    const CursorOverlaySettings& cursorOverlay() const { return cursorOverlay_; }
    const std::optional<VideoCropSelection>& cropSelection() const { return cropSelection_; }
    const std::optional<FacecamSettings>& facecamSettings() const { return facecamSettings_; }

    // A freshly loaded recording: the default bubble when it has a facecam, none otherwise. Announces nothing.
    void resetFacecam(bool hasFacecam);
    // The look as a project stores it (fixed padding, corners, shadow and inset; a missing background as
    // transparent, a missing crop as the whole frame, the cursor clamped).
    ProjectVideoEditorState savedState() const;
    // Takes a stored look back; none resets background, cursor and crop and keeps the facecam. Announces nothing.
    void applySaved(const std::optional<ProjectVideoEditorState>& video);
    // The look's share of the edit fingerprint, as keys of `content`. Throws when a setting cannot be written.
    void addFingerprint(Platform::json& content) const;

private:
    // Announces, changes the settings (the default bubble when there are none) and stores them clamped; nothing
    // while no clip has a camera.
    void changeFacecam(const std::function<void(FacecamSettings&)>& change);

    const EditorTimeline& timeline_;
    CameraShows anyCamera_;
    std::optional<BackgroundStyle> background_;
    CursorOverlaySettings cursorOverlay_ = CursorOverlaySettings::hidden();
    std::optional<VideoCropSelection> cropSelection_;
    std::optional<FacecamSettings> facecamSettings_;
};

} // namespace Editor
