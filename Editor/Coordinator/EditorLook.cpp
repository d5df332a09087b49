#include "Editor/Coordinator/EditorLook.h"

#include "Editor/Coordinator/EditorError.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/CursorTelemetry/CursorMotionSmoothing.h"
#include "Editor/Look/BackgroundPresets.h"
#include "Editor/Look/CursorStyleRegistry.h"
#include "Editor/Project/ProjectVideoEditorState.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Editor {

namespace {

constexpr const char* fallbackCursorStyle = "system.white";
constexpr const char* fallbackAnchor = "bottom-right";
constexpr const char* fallbackShape = "circle";
constexpr const char* noBackground = "none";
// "rounded" and "square" set their corner radius; "circle" draws no corners and leaves it.
constexpr double roundedCornerRadius = 24;
constexpr double squareCornerRadius = 0;

FacecamSettings shownFacecam(const std::optional<FacecamSettings>& settings) {
    return settings.value_or(FacecamSettings{}).clamped();
}

const GradientPreset* gradientNamed(const std::string& name) {
    const auto& gradients = BackgroundPresets::gradients();
    auto found =
        std::find_if(gradients.begin(), gradients.end(), [&](const auto& preset) { return preset.id == name; });
    return found == gradients.end() ? nullptr : &*found;
}

} // namespace

EditorLook::EditorLook(const EditorTimeline& timeline, CameraShows anyCamera)
    : timeline_(timeline), anyCamera_(std::move(anyCamera)) {}

std::vector<CoordinatorValues::CursorStyleName> EditorLook::cursorStyleNames() {
    std::vector<CoordinatorValues::CursorStyleName> names;
    for (const auto& style : CursorStyleRegistry::styles()) names.push_back({style.id, style.title});
    return names;
}

void EditorLook::setCursorVisible(bool visible) {
    timeline_.announce();
    cursorOverlay_.isVisible = visible;
}

void EditorLook::setCursorStyle(const std::string& name) {
    timeline_.announce();
    cursorOverlay_.styleID = CursorStyleRegistry::definition(name) ? name : fallbackCursorStyle;
    cursorOverlay_.isVisible = true;
}

void EditorLook::setCursorSize(double size) {
    timeline_.announce();
    cursorOverlay_.size = std::isnan(size) ? 1 : std::clamp(size, 1.0, 8.0);
}

std::vector<std::string> EditorLook::cursorSmoothingNames() {
    std::vector<std::string> names;
    for (auto level : allCursorSmoothingLevels) names.push_back(displayName(level));
    return names;
}

std::string EditorLook::cursorSmoothingName() const {
    return displayName(nearestCursorSmoothingLevel(cursorOverlay_.smoothing));
}

void EditorLook::setCursorSmoothing(const std::string& name) {
    for (auto level : allCursorSmoothingLevels) {
        if (displayName(level) != name) continue;
        timeline_.announce();
        cursorOverlay_.smoothing = strength(level);
        return;
    }
}

void EditorLook::applyInitialCursorDefaults(bool visible, bool highlightClicks) {
    timeline_.announce();
    cursorOverlay_ = visible ? CursorOverlaySettings::defaultSettings() : CursorOverlaySettings::hidden();
    cursorOverlay_.clickEffect = highlightClicks ? CursorClickEffect::subtleRing : CursorClickEffect::none;
}

std::vector<std::string> EditorLook::facecamAnchorNames() {
    std::vector<std::string> names;
    for (const auto& [anchor, name] : RawValues<FacecamAnchor>::table) names.emplace_back(name);
    return names;
}

std::vector<std::string> EditorLook::facecamShapeNames() { return {"circle", "rounded", "square"}; }

bool EditorLook::hasFacecam() const {
    const auto& recording = timeline_.recording();
    return recording && recording->facecam;
}

std::string EditorLook::facecamAnchor() const { return shownFacecam(facecamSettings_).anchor; }
std::string EditorLook::facecamShape() const { return shownFacecam(facecamSettings_).shape; }
double EditorLook::facecamSizePercent() const { return shownFacecam(facecamSettings_).size; }
double EditorLook::facecamEdgeOffsetPercent() const { return shownFacecam(facecamSettings_).margin; }

void EditorLook::changeFacecam(const std::function<void(FacecamSettings&)>& change) {
    if (!anyCamera_()) return;
    timeline_.announce();
    FacecamSettings settings = facecamSettings_.value_or(FacecamSettings{});
    change(settings);
    facecamSettings_ = settings.clamped();
}

void EditorLook::setFacecamAnchor(const std::string& anchor) {
    std::string known = fromRawValue<FacecamAnchor>(anchor) ? anchor : fallbackAnchor;
    changeFacecam([&](FacecamSettings& settings) { settings.anchor = known; });
}

void EditorLook::setFacecamShape(const std::string& shape) {
    auto names = facecamShapeNames();
    std::string known = std::find(names.begin(), names.end(), shape) != names.end() ? shape : fallbackShape;
    changeFacecam([&](FacecamSettings& settings) {
        settings.shape = known;
        if (known == "rounded") settings.cornerRadius = roundedCornerRadius;
        if (known == "square") settings.cornerRadius = squareCornerRadius;
    });
}

void EditorLook::setFacecamSizePercent(double percent) {
    changeFacecam([&](FacecamSettings& settings) { settings.size = percent; });
}

void EditorLook::setFacecamEdgeOffsetPercent(double percent) {
    changeFacecam([&](FacecamSettings& settings) { settings.margin = percent; });
}

Rect EditorLook::cropRect() const { return cropSelection_ ? cropSelection_->normalizedRect : Rect{0, 0, 1, 1}; }

bool EditorLook::hasCrop() const {
    if (!cropSelection_) return false;
    return !cropSelection_->coversWholeFrame();
}

void EditorLook::applyCrop(const Rect& normalizedRect) {
    timeline_.announce();
    VideoCropSelection selection;
    selection.normalizedRect = VideoCropSelection::clampedNormalizedRect(normalizedRect);
    selection.sizing = VideoCropSizing::preset(VideoExportResolution::source);
    cropSelection_ = selection;
}

void EditorLook::clearCrop() {
    timeline_.announce();
    cropSelection_.reset();
}

std::string EditorLook::currentBackgroundName() const {
    if (!background_) return "none";
    if (const auto* gradient = std::get_if<GradientPreset>(&background_->value)) return gradient->id;
    return "custom";
}

std::vector<std::string> EditorLook::backgroundNames() {
    std::vector<std::string> names;
    for (const auto& preset : BackgroundPresets::gradients()) names.push_back(preset.id);
    names.emplace_back(noBackground);
    return names;
}

std::optional<CoordinatorValues::BackgroundSwatch> EditorLook::backgroundSwatch(const std::string& name) {
    const auto* preset = gradientNamed(name);
    if (!preset) return std::nullopt;
    const Rect unit{0, 0, 1, 1};
    auto [start, end] = preset->endpoints(unit);
    auto stops = preset->stops;
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.position < b.position; });

    CoordinatorValues::BackgroundSwatch swatch;
    for (const auto& stop : stops)
        swatch.stops.push_back({stop.color.red, stop.color.green, stop.color.blue, stop.color.alpha, stop.position});
    // A swatch is painted in view coordinates, whose y runs opposite to that of the preset's endpoints.
    swatch.start = {start.x, 1 - start.y};
    swatch.end = {end.x, 1 - end.y};
    swatch.isRadial = std::holds_alternative<GradientKind::Radial>(preset->kind.value);
    swatch.radius = swatch.isRadial ? preset->radialRadius(unit) : 0;
    return swatch;
}

void EditorLook::applyBackground(const std::string& name) {
    if (name == noBackground) {
        background_.reset();
        return;
    }
    const auto* preset = gradientNamed(name);
    if (!preset) throw EditorError::unknownBackground(name, backgroundNames());
    background_ = BackgroundStyle::gradient(*preset);
}

void EditorLook::resetFacecam(bool hasFacecam) {
    facecamSettings_ = hasFacecam ? std::optional<FacecamSettings>(FacecamSettings{}) : std::nullopt;
}

ProjectVideoEditorState EditorLook::savedState() const {
    ProjectVideoEditorState video;
    video.background = background_.value_or(BackgroundStyle::transparent());
    video.padding = 18;
    video.borderRadius = 12;
    video.shadow = 0.35;
    video.backgroundBlur = 0;
    video.inset = 0;
    video.insetColor = SerializableColor{39 / 255.0, 111 / 255.0, 170 / 255.0, 1};
    video.insetOpacity = 1;
    video.insetBalance = VideoInsetBalance{0.5, 0.5};
    video.cropSelection = cropSelection_.value_or(VideoCropSelection::fullFrame());
    video.cursorOverlay = cursorOverlay_.clamped();
    video.facecamSettings = facecamSettings_;
    return video;
}

void EditorLook::applySaved(const std::optional<ProjectVideoEditorState>& video) {
    if (!video) {
        background_.reset();
        cursorOverlay_ = CursorOverlaySettings::hidden();
        cropSelection_.reset();
        return;
    }
    background_ = std::holds_alternative<BackgroundStyle::Transparent>(video->background.value)
                      ? std::nullopt
                      : std::optional(video->background);
    cursorOverlay_ = video->cursorOverlay;
    cropSelection_ = video->cropSelection.coversWholeFrame() ? std::nullopt : std::optional(video->cropSelection);
    if (video->facecamSettings) {
        auto facecam = *video->facecamSettings;
        facecam.enabled = true;
        facecamSettings_ = facecam;
    }
}

void EditorLook::addFingerprint(Platform::json& content) const {
    if (background_) content["background"] = background_->toJson();
    content["cursorOverlay"] = cursorOverlay_.toJson();
    if (cropSelection_) content["crop"] = cropSelection_->toJson();
    if (facecamSettings_) content["facecam"] = facecamSettings_->toJson();
}

} // namespace Editor
