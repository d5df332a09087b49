#include "Editor/EditorCoordinator.h"

#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/Json.h"
#include "Platform/TextFormat.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <system_error>

namespace Editor {

namespace {

bool fileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

ProjectEditorState EditorCoordinator::exportEditorState() const {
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
    return {driver_->state().snapshot, std::move(video)};
}

void EditorCoordinator::apply(const ProjectEditorState& editorState) {
    emit objectWillChange();
    auto edits = editorState.timelineEdits;
    const auto& video = editorState.video;
    bool hideCameras = video && video->facecamSettings && !video->facecamSettings->enabled;

    std::set<std::string> recordingSources;
    for (const auto& source : edits.sources) {
        if (source.kind == TimelineSource::Kind::recording) recordingSources.insert(source.id);
    }
    auto hasCamera = [&](const std::optional<std::string>& sourceID) {
        if (!recording_) return false;
        if (!sourceID) return recording_->facecam.has_value();
        if (!recordingSources.contains(*sourceID)) return false;
        // Ids come from the document: a name that is not the source's own gives no camera.
        auto movie = ProjectSourceFiles::facecamMovie(recording_->screenVideo, *sourceID);
        return movie && fileExists(*movie);
    };
    edits.migrateLegacySettings(recordingDuration(), hideCameras, hasCamera);
    driver_->applySnapshot(edits);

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

std::string EditorCoordinator::editFingerprint() const {
    Platform::json content;
    try {
        content["snapshot"] = driver_->state().snapshot.contentOnly().toJson();
        if (background_) content["background"] = background_->toJson();
        content["cursorOverlay"] = cursorOverlay_.toJson();
        if (cropSelection_) content["crop"] = cropSelection_->toJson();
        if (facecamSettings_) content["facecam"] = facecamSettings_->toJson();
        // `json` keeps its keys sorted, and the compact writer refuses a number that is not finite.
        auto text = Platform::dumpCompact(content);
        auto digest = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
        return digest.toHex().toStdString();
    } catch (const std::exception&) {
        // A fixed text would let two unwritable edits look equal, and so unchanged; a fresh id never matches.
        return "unhashable-" + Platform::newUuidString();
    }
}

} // namespace Editor
