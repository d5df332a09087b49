#include "Editor/Coordinator/EditorCoordinator.h"

#include "Editor/Project/ProjectVideoEditorState.h"
#include "Editor/Timeline/TimelineJsonWriter.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Platform/foundation/Json.h"
#include "Platform/foundation/TextFormat.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace Editor {

EditorCoordinator::EditorCoordinator(QObject* parent)
    : CaptionCoordinating(parent), timeline_(std::make_unique<EditorTimeline>([this] { emit objectWillChange(); })),
      clips_(std::make_unique<EditorClips>(*timeline_)),
      look_(std::make_unique<EditorLook>(*timeline_, [clips = clips_.get()] { return clips->hasAnyCamera(); })),
      zooms_(std::make_unique<EditorZooms>(*timeline_)), audio_(std::make_unique<EditorAudio>(*timeline_, *clips_)),
      voiceover_(std::make_unique<EditorVoiceover>(*timeline_)),
      captions_(std::make_unique<EditorCaptions>(*timeline_)),
      exporter_(std::make_unique<EditorExport>(
          *timeline_, *look_, [captions = captions_.get()] { return captions->requireCaptionsReady(); })),
      preview_(std::make_unique<EditorPreview>(*timeline_, *exporter_)) {}

EditorCoordinator::~EditorCoordinator() = default;

QCoro::Task<EditorCoordinator::Recording> EditorCoordinator::load(std::filesystem::path screenVideo,
                                                                  std::optional<int> facecamOffsetMs) {
    QPointer<EditorCoordinator> self(this);
    auto opening = EditorTimeline::open(std::move(screenVideo), facecamOffsetMs);
    Recording loaded = co_await std::move(opening);
    if (!self) co_return loaded;
    look_->resetFacecam(loaded.facecam.has_value());
    timeline_->reset(loaded);
    co_return loaded;
}

ProjectEditorState EditorCoordinator::exportEditorState() const { return {timeline_->snapshot(), look_->savedState()}; }

void EditorCoordinator::apply(const ProjectEditorState& editorState, const EditorTimeline::SourceLengths& lengths) {
    emit objectWillChange();
    const auto& video = editorState.video;
    bool hideCameras = video && video->facecamSettings && !video->facecamSettings->enabled;
    timeline_->applySaved(editorState.timelineEdits, hideCameras, lengths);
    look_->applySaved(video);
}

QCoro::Task<void> EditorCoordinator::restore(ProjectEditorState editorState) {
    QPointer<EditorCoordinator> self(this);
    std::filesystem::path screenVideo = timeline_->recording() ? timeline_->recording()->screenVideo : "";
    auto measuring = EditorTimeline::measureSources(screenVideo, editorState.timelineEdits);
    EditorTimeline::SourceLengths lengths = co_await std::move(measuring);
    if (!self) co_return;
    apply(editorState, lengths);
}

namespace {

// The selected voice or music clip, when the selection holds one that is still on its row.
std::optional<QUuid> selectedAudioClip(const EditorAudio& audio) {
    const auto id = audio.selectedAudioClipID();
    if (!id) return std::nullopt;
    for (const auto& row : {audio.audioClips(), audio.musicClips()})
        for (const auto& clip : row)
            if (clip.id == *id) return id;
    return std::nullopt;
}

CoordinatorValues::EditOutcome placingPlayhead(std::optional<double> playhead) {
    if (!playhead) return {};
    return {true, playhead, std::nullopt};
}

} // namespace

CoordinatorValues::EditOutcome EditorCoordinator::setSelectionSpeed(double speed, double playhead) {
    if (auto audio = selectedAudioClip(*audio_)) {
        audio_->setAudioClipSpeed(*audio, speed);
        return {true, std::nullopt, std::nullopt};
    }
    return placingPlayhead(clips_->setClipSpeed(speed, playhead));
}

CoordinatorValues::EditOutcome EditorCoordinator::cycleSelectionSpeed(double playhead) {
    if (auto audio = selectedAudioClip(*audio_)) {
        audio_->cycleAudioClipSpeed(*audio);
        return {true, std::nullopt, std::nullopt};
    }
    return placingPlayhead(clips_->cycleClipSpeed(playhead));
}

std::string EditorCoordinator::editFingerprint() const {
    Platform::json content;
    try {
        content["snapshot"] = TimelineJson::writeSnapshot(timeline_->snapshot().contentOnly());
        look_->addFingerprint(content);
        // `json` keeps its keys sorted, and the compact writer refuses a number that is not finite.
        auto text = Platform::dumpCompact(content);
        auto digest = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
        return digest.toHex().toStdString();
    } catch (const std::exception&) {
        // A fixed text would let two unwritable edits look equal, and so unchanged; a fresh id never matches.
        return "unhashable-" + Platform::newUuidString();
    }
}

QObject* EditorCoordinator::lifetime() { return this; }
std::optional<VoiceCleanupProject::Recording> EditorCoordinator::voiceCleanupRecording() const {
    const auto& recording = timeline_->recording();
    if (!recording) return std::nullopt;
    return VoiceCleanupProject::Recording{recording->screenVideo, recording->duration};
}
TimelineEditSnapshot EditorCoordinator::voiceCleanupSnapshot() const { return timeline_->snapshot(); }
bool EditorCoordinator::captionsOn() const { return captions_->captionsOn(); }
QCoro::Task<std::vector<CaptionTarget>> EditorCoordinator::missingCaptionTargets() {
    return captions_->missingCaptionTargets();
}
void EditorCoordinator::storeTranscript(const TimelineTranscript& transcript) {
    captions_->storeTranscript(transcript);
}
void EditorCoordinator::announceChange() { emit objectWillChange(); }
bool EditorCoordinator::hasTranscripts() const { return captions_->hasTranscripts(); }

} // namespace Editor
