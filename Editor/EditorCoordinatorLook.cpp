#include "Editor/EditorCoordinator.h"

#include "Editor/CursorTelemetry/CursorMotionSmoothing.h"
#include "Editor/Look/CursorStyleRegistry.h"

#include <algorithm>
#include <cmath>

namespace Editor {

namespace {

constexpr const char* fallbackCursorStyle = "system.white";
constexpr const char* fallbackAnchor = "bottom-right";
constexpr const char* fallbackShape = "circle";
// "rounded" and "square" set their corner radius; "circle" draws no corners and leaves it.
constexpr double roundedCornerRadius = 24;
constexpr double squareCornerRadius = 0;

FacecamSettings shownFacecam(const std::optional<FacecamSettings>& settings) {
    return settings.value_or(FacecamSettings{}).clamped();
}

} // namespace

std::vector<EditorCoordinator::CursorStyleName> EditorCoordinator::cursorStyleNames() {
    std::vector<CursorStyleName> names;
    for (const auto& style : CursorStyleRegistry::styles()) names.push_back({style.id, style.title});
    return names;
}

bool EditorCoordinator::cursorVisible() const { return cursorOverlay_.isVisible; }
std::string EditorCoordinator::currentCursorStyle() const { return cursorOverlay_.styleID; }
double EditorCoordinator::cursorSize() const { return cursorOverlay_.size; }

void EditorCoordinator::setCursorVisible(bool visible) {
    emit objectWillChange();
    cursorOverlay_.isVisible = visible;
}

void EditorCoordinator::setCursorStyle(const std::string& name) {
    emit objectWillChange();
    cursorOverlay_.styleID = CursorStyleRegistry::definition(name) ? name : fallbackCursorStyle;
    cursorOverlay_.isVisible = true;
}

void EditorCoordinator::setCursorSize(double size) {
    emit objectWillChange();
    cursorOverlay_.size = std::isnan(size) ? 1 : std::clamp(size, 1.0, 8.0);
}

std::vector<std::string> EditorCoordinator::cursorSmoothingNames() {
    std::vector<std::string> names;
    for (auto level : allCursorSmoothingLevels) names.push_back(displayName(level));
    return names;
}

std::string EditorCoordinator::cursorSmoothingName() const {
    return displayName(nearestCursorSmoothingLevel(cursorOverlay_.smoothing));
}

void EditorCoordinator::setCursorSmoothing(const std::string& name) {
    for (auto level : allCursorSmoothingLevels) {
        if (displayName(level) != name) continue;
        emit objectWillChange();
        cursorOverlay_.smoothing = strength(level);
        return;
    }
}

void EditorCoordinator::applyInitialCursorDefaults(bool visible, bool highlightClicks) {
    emit objectWillChange();
    cursorOverlay_ = visible ? CursorOverlaySettings::defaultSettings() : CursorOverlaySettings::hidden();
    cursorOverlay_.clickEffect = highlightClicks ? CursorClickEffect::subtleRing : CursorClickEffect::none;
}

std::vector<std::string> EditorCoordinator::facecamAnchorNames() {
    std::vector<std::string> names;
    for (const auto& [anchor, name] : RawValues<FacecamAnchor>::table) names.emplace_back(name);
    return names;
}

std::vector<std::string> EditorCoordinator::facecamShapeNames() { return {"circle", "rounded", "square"}; }

bool EditorCoordinator::hasFacecam() const { return recording_ && recording_->facecam; }

bool EditorCoordinator::hasAnyCamera() const {
    auto all = clips();
    return std::any_of(all.begin(), all.end(), [](const EditorClip& clip) { return clip.hasCamera; });
}

std::string EditorCoordinator::facecamAnchor() const { return shownFacecam(facecamSettings_).anchor; }
std::string EditorCoordinator::facecamShape() const { return shownFacecam(facecamSettings_).shape; }
double EditorCoordinator::facecamSizePercent() const { return shownFacecam(facecamSettings_).size; }
double EditorCoordinator::facecamEdgeOffsetPercent() const { return shownFacecam(facecamSettings_).margin; }

void EditorCoordinator::changeFacecam(const std::function<void(FacecamSettings&)>& change) {
    if (!hasAnyCamera()) return;
    emit objectWillChange();
    FacecamSettings settings = facecamSettings_.value_or(FacecamSettings{});
    change(settings);
    facecamSettings_ = settings.clamped();
}

void EditorCoordinator::setFacecamAnchor(const std::string& anchor) {
    std::string known = fromRawValue<FacecamAnchor>(anchor) ? anchor : fallbackAnchor;
    changeFacecam([&](FacecamSettings& settings) { settings.anchor = known; });
}

void EditorCoordinator::setFacecamShape(const std::string& shape) {
    auto names = facecamShapeNames();
    std::string known = std::find(names.begin(), names.end(), shape) != names.end() ? shape : fallbackShape;
    changeFacecam([&](FacecamSettings& settings) {
        settings.shape = known;
        if (known == "rounded") settings.cornerRadius = roundedCornerRadius;
        if (known == "square") settings.cornerRadius = squareCornerRadius;
    });
}

void EditorCoordinator::setFacecamSizePercent(double percent) {
    changeFacecam([&](FacecamSettings& settings) { settings.size = percent; });
}

void EditorCoordinator::setFacecamEdgeOffsetPercent(double percent) {
    changeFacecam([&](FacecamSettings& settings) { settings.margin = percent; });
}

void EditorCoordinator::setClipCameraLayout(const QUuid& clipID, TimelineCameraLayout layout) {
    announceAndSend(TimelineEditEvent::SetClipCameraLayout{clipID, layout, recordingDuration()});
}

Rect EditorCoordinator::cropRect() const { return cropSelection_ ? cropSelection_->normalizedRect : Rect{0, 0, 1, 1}; }

bool EditorCoordinator::hasCrop() const {
    if (!cropSelection_) return false;
    return !cropSelection_->coversWholeFrame();
}

void EditorCoordinator::applyCrop(const Rect& normalizedRect) {
    emit objectWillChange();
    VideoCropSelection selection;
    selection.normalizedRect = VideoCropSelection::clampedNormalizedRect(normalizedRect);
    selection.sizing = VideoCropSizing::preset(VideoExportResolution::source);
    cropSelection_ = selection;
}

void EditorCoordinator::clearCrop() {
    emit objectWillChange();
    cropSelection_.reset();
}

std::string EditorCoordinator::currentBackgroundName() const {
    if (!background_) return "none";
    if (const auto* gradient = std::get_if<GradientPreset>(&background_->value)) return gradient->id;
    return "custom";
}

} // namespace Editor
