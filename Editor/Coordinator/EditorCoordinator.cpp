#include "Editor/Coordinator/EditorCoordinator.h"

#include "Editor/Audio/VoiceoverTakes.h"
#include "Editor/Coordinator/EditorAudio.h"
#include "Editor/Coordinator/EditorCaptions.h"
#include "Editor/Coordinator/EditorClips.h"
#include "Editor/Coordinator/EditorExport.h"
#include "Editor/Coordinator/EditorLook.h"
#include "Editor/Coordinator/EditorPreview.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Coordinator/EditorVoiceover.h"
#include "Editor/Coordinator/EditorZooms.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/AudioTrackPlayback.h"
#include "Editor/Media/EditorPlaybackComposition.h"
#include "Editor/Project/ProjectVideoEditorState.h"
#include "Editor/Project/RecordingAudioTracks.h"
#include "Editor/Timeline/TimelineEditDriver.h"
#include "Platform/Json.h"
#include "Platform/TextFormat.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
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

TimelineEditDriver& EditorCoordinator::driver() { return timeline_->driver(); }
const TimelineEditDriver& EditorCoordinator::driver() const { return timeline_->driver(); }
const std::optional<EditorCoordinator::Recording>& EditorCoordinator::recording() const {
    return timeline_->recording();
}
const std::shared_ptr<VideoExportCancellationToken>& EditorCoordinator::activeExportToken() const {
    return exporter_->activeExportToken();
}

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

QCoro::Task<std::optional<std::filesystem::path>> EditorCoordinator::fileWithVideo(std::filesystem::path file) {
    return EditorTimeline::fileWithVideo(std::move(file));
}

double EditorCoordinator::sourceDuration() const { return timeline_->recordingDuration(); }

void EditorCoordinator::announceChange() { emit objectWillChange(); }

ProjectEditorState EditorCoordinator::exportEditorState() const { return {timeline_->snapshot(), look_->savedState()}; }

void EditorCoordinator::apply(const ProjectEditorState& editorState) {
    emit objectWillChange();
    const auto& video = editorState.video;
    bool hideCameras = video && video->facecamSettings && !video->facecamSettings->enabled;
    timeline_->applySaved(editorState.timelineEdits, hideCameras);
    look_->applySaved(video);
}

std::string EditorCoordinator::editFingerprint() const {
    Platform::json content;
    try {
        content["snapshot"] = timeline_->snapshot().contentOnly().toJson();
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

double EditorCoordinator::outputDuration() const { return timeline_->outputDuration(); }
double EditorCoordinator::sourceLimit(const std::optional<std::string>& sourceID) const {
    return timeline_->sourceLimit(sourceID);
}
void EditorCoordinator::deleteOutputSpan(double lower, double upper) { timeline_->deleteOutputSpan(lower, upper); }
std::vector<std::string> EditorCoordinator::zoomPresetNames() { return EditorZooms::zoomPresetNames(); }
int EditorCoordinator::generateAutoZooms(const std::string& presetName) {
    return zooms_->generateAutoZooms(presetName);
}
bool EditorCoordinator::autoZoomsOn() const { return zooms_->autoZoomsOn(); }
void EditorCoordinator::setAutoZoomsOn(bool on) { zooms_->setAutoZoomsOn(on); }
int EditorCoordinator::autoZoomCount() const { return zooms_->autoZoomCount(); }
int EditorCoordinator::zoomRegionCount() const { return zooms_->zoomRegionCount(); }
std::optional<AutoZoomTelemetryProblem> EditorCoordinator::autoZoomTelemetryProblem() const {
    return zooms_->autoZoomTelemetryProblem();
}
std::vector<EditorCoordinator::ClipSourceRange> EditorCoordinator::clipSourceRanges() const {
    return timeline_->clipSourceRanges();
}
double EditorCoordinator::editedDuration() const { return timeline_->editedDuration(); }
void EditorCoordinator::removeSection(double from, double to) { timeline_->removeSection(from, to); }
std::vector<std::string> EditorCoordinator::backgroundNames() { return EditorLook::backgroundNames(); }
std::optional<EditorCoordinator::BackgroundSwatch> EditorCoordinator::backgroundSwatch(const std::string& name) {
    return EditorLook::backgroundSwatch(name);
}
void EditorCoordinator::applyBackground(const std::string& name) { look_->applyBackground(name); }
VideoExportOptions EditorCoordinator::makeVisualOptions() const { return exporter_->makeVisualOptions(); }
QCoro::Task<VideoExportResult> EditorCoordinator::exportMP4(std::filesystem::path url, EditorExportQuality quality,
                                                            bool burnsCaptions, ExportProgressHandler progressHandler) {
    return exporter_->exportMP4(std::move(url), quality, burnsCaptions, std::move(progressHandler));
}
void EditorCoordinator::cancelExport() { exporter_->cancelExport(); }
QCoro::Task<EditorCoordinator::PixelSize> EditorCoordinator::outputPixelSize(EditorExportQuality quality) {
    return exporter_->outputPixelSize(quality);
}
QCoro::Task<QImage> EditorCoordinator::compositedFrame(double outputTime) {
    return exporter_->compositedFrame(outputTime);
}
QCoro::Task<bool> EditorCoordinator::writeSharePoster(std::filesystem::path url, double maxWidth) {
    return exporter_->writeSharePoster(std::move(url), maxWidth);
}
std::optional<QImage> EditorCoordinator::downscale(const QImage& image, double maxWidth) {
    return EditorExport::downscale(image, maxWidth);
}
bool EditorCoordinator::writeJPEG(const QImage& image, const std::filesystem::path& url, double quality) {
    return EditorExport::writeJPEG(image, url, quality);
}
const std::vector<double>& EditorCoordinator::clipSpeedValues() { return EditorClips::clipSpeedValues(); }
std::string EditorCoordinator::clipSpeedLabel(double speed) { return EditorClips::clipSpeedLabel(speed); }
std::vector<EditorClip> EditorCoordinator::clips() const { return clips_->clips(); }
bool EditorCoordinator::hasCamera(const std::optional<std::string>& source) const { return clips_->hasCamera(source); }
double EditorCoordinator::frameDuration() const { return clips_->frameDuration(); }
bool EditorCoordinator::canUndo() const { return timeline_->canUndo(); }
bool EditorCoordinator::canRedo() const { return timeline_->canRedo(); }
double EditorCoordinator::sourceTime(double outputTime) const { return timeline_->sourceTime(outputTime); }
EditorTimeMapping::SourcePosition EditorCoordinator::sourcePosition(double outputTime) const {
    return timeline_->sourcePosition(outputTime);
}
std::optional<double> EditorCoordinator::clipSpeed(double outputTime) const { return clips_->clipSpeed(outputTime); }
std::optional<int> EditorCoordinator::selectedClipIndex() const { return clips_->selectedClipIndex(); }
bool EditorCoordinator::canDeleteSelectedClip() const { return clips_->canDeleteSelectedClip(); }
bool EditorCoordinator::canSplitSelected(double outputTime) const { return clips_->canSplitSelected(outputTime); }
std::vector<TimelineSelectedItem> EditorCoordinator::selectedItems() const { return clips_->selectedItems(); }
std::optional<std::filesystem::path> EditorCoordinator::screenVideoURL() const { return clips_->screenVideoURL(); }
std::vector<std::string> EditorCoordinator::addedSourceIDs() const { return clips_->addedSourceIDs(); }
void EditorCoordinator::selectClip(int index) { clips_->selectClip(index); }
std::optional<int> EditorCoordinator::selectClipAtOutputTime(double outputTime) {
    return clips_->selectClipAtOutputTime(outputTime);
}
void EditorCoordinator::toggleSelected(const TimelineSelectedItem& item) { clips_->toggleSelected(item); }
void EditorCoordinator::splitAtOutputTime(double outputTime) { clips_->splitAtOutputTime(outputTime); }
void EditorCoordinator::splitSelected(double outputTime) { clips_->splitSelected(outputTime); }
std::optional<double> EditorCoordinator::deleteSelectedClip() { return clips_->deleteSelectedClip(); }
void EditorCoordinator::deleteSelectedItems() { clips_->deleteSelectedItems(); }
void EditorCoordinator::trimStart(double outputTime) { clips_->trimStart(outputTime); }
void EditorCoordinator::trimEnd(double outputTime) { clips_->trimEnd(outputTime); }
void EditorCoordinator::trimClip(int index, bool leadingEdge, double outputTime) {
    clips_->trimClip(index, leadingEdge, outputTime);
}
void EditorCoordinator::moveClip(int index, int toIndex) { clips_->moveClip(index, toIndex); }
std::optional<double> EditorCoordinator::setClipSpeed(double speed, double outputTime) {
    return clips_->setClipSpeed(speed, outputTime);
}
std::optional<double> EditorCoordinator::cycleClipSpeed(double outputTime) {
    return clips_->cycleClipSpeed(outputTime);
}
QCoro::Task<std::optional<QUuid>> EditorCoordinator::addClip(std::filesystem::path from, AddedClipKind kind,
                                                             std::string displayName,
                                                             std::optional<std::filesystem::path> facecam,
                                                             std::optional<int64_t> facecamOffsetMs,
                                                             std::optional<std::filesystem::path> cursor,
                                                             int64_t diskFloorBytes, std::optional<int64_t> index) {
    return clips_->addClip(std::move(from), kind, std::move(displayName), std::move(facecam),
                           std::move(facecamOffsetMs), std::move(cursor), diskFloorBytes, std::move(index));
}
void EditorCoordinator::undo() { timeline_->undo(); }
void EditorCoordinator::redo() { timeline_->redo(); }
std::vector<EditorZoomPill> EditorCoordinator::zoomPills() const { return zooms_->zoomPills(); }
std::optional<EditorZoomInspector> EditorCoordinator::selectedZoom() const { return zooms_->selectedZoom(); }
void EditorCoordinator::selectZoom(const QUuid& id) { zooms_->selectZoom(id); }
void EditorCoordinator::clearZoomSelection() { zooms_->clearZoomSelection(); }
void EditorCoordinator::setSelectedZoomAmount(double amount) { zooms_->setSelectedZoomAmount(amount); }
void EditorCoordinator::setSelectedZoomSoftness(double softness) { zooms_->setSelectedZoomSoftness(softness); }
void EditorCoordinator::setSelectedZoomEasing(bool smooth) { zooms_->setSelectedZoomEasing(smooth); }
void EditorCoordinator::setSelectedZoomFollowsCursor(bool follows) { zooms_->setSelectedZoomFollowsCursor(follows); }
void EditorCoordinator::softenSelectedZoom() { zooms_->softenSelectedZoom(); }
void EditorCoordinator::setSelectedZoomSpan(double startOutputTime, double endOutputTime) {
    zooms_->setSelectedZoomSpan(startOutputTime, endOutputTime);
}
void EditorCoordinator::removeSelectedZoom() { zooms_->removeSelectedZoom(); }
std::optional<QUuid> EditorCoordinator::addManualZoom(double outputTime) { return zooms_->addManualZoom(outputTime); }
QCoro::Task<EditorPlaybackComposition::Result> EditorCoordinator::makePlaybackItem(bool includeAudio) {
    return preview_->makePlaybackItem(includeAudio);
}
QCoro::Task<std::vector<double>> EditorCoordinator::loadWaveformSamples(std::optional<int> targetCount) {
    return preview_->loadWaveformSamples(std::move(targetCount));
}
std::vector<double> EditorCoordinator::waveformHeights(const std::vector<double>& levels) {
    return EditorPreview::waveformHeights(levels);
}
QCoro::Task<std::optional<QImage>> EditorCoordinator::clipThumbnail(std::optional<std::string> sourceID, double time,
                                                                    double maxHeight) {
    return preview_->clipThumbnail(std::move(sourceID), time, maxHeight);
}
std::vector<EditorAudioClip> EditorCoordinator::audioClips() const { return audio_->audioClips(); }
std::vector<EditorAudioClip> EditorCoordinator::musicClips() const { return audio_->musicClips(); }
double EditorCoordinator::audioTrackEnd() const { return audio_->audioTrackEnd(); }
double EditorCoordinator::musicTrackEnd() const { return audio_->musicTrackEnd(); }
double EditorCoordinator::musicFadeGain(double time) const { return audio_->musicFadeGain(time); }
std::optional<QUuid> EditorCoordinator::selectedAudioClipID() const { return audio_->selectedAudioClipID(); }
bool EditorCoordinator::isRowMuted(TimelineMuteRow row) const { return audio_->isRowMuted(row); }
QCoro::Task<QUuid> EditorCoordinator::addAudio(std::filesystem::path from, std::string displayName,
                                               std::optional<double> at, int64_t diskFloorBytes) {
    return audio_->addAudio(std::move(from), std::move(displayName), std::move(at), diskFloorBytes);
}
QCoro::Task<QUuid> EditorCoordinator::addMusic(std::filesystem::path from, std::string displayName,
                                               int64_t diskFloorBytes) {
    return audio_->addMusic(std::move(from), std::move(displayName), diskFloorBytes);
}
void EditorCoordinator::deleteAudioClip(const QUuid& id) { audio_->deleteAudioClip(id); }
void EditorCoordinator::deleteAudioSpan(double lower, double upper) { audio_->deleteAudioSpan(lower, upper); }
void EditorCoordinator::deleteMusicSpan(double lower, double upper) { audio_->deleteMusicSpan(lower, upper); }
void EditorCoordinator::moveAudioClip(const QUuid& id, double toStart) { audio_->moveAudioClip(id, toStart); }
void EditorCoordinator::trimAudioClip(const QUuid& id, bool leadingEdge, double time) {
    audio_->trimAudioClip(id, leadingEdge, time);
}
void EditorCoordinator::setAudioClipSpeed(const QUuid& id, double speed) { audio_->setAudioClipSpeed(id, speed); }
void EditorCoordinator::setAudioClipVolume(const QUuid& id, double volume) { audio_->setAudioClipVolume(id, volume); }
void EditorCoordinator::setAudioClipMuted(const QUuid& id, bool muted) { audio_->setAudioClipMuted(id, muted); }
void EditorCoordinator::setRowMuted(TimelineMuteRow row, bool muted) { audio_->setRowMuted(row, muted); }
void EditorCoordinator::setClipSound(const QUuid& clipID, const TimelineRecordingSound& sound) {
    audio_->setClipSound(clipID, sound);
}
void EditorCoordinator::cycleAudioClipSpeed(const QUuid& id) { audio_->cycleAudioClipSpeed(id); }
void EditorCoordinator::setAudioClipCleanup(const QUuid& id, bool on) { audio_->setAudioClipCleanup(id, on); }
void EditorCoordinator::applyVoiceSettingsToAll(const QUuid& fromVoiceClip) {
    audio_->applyVoiceSettingsToAll(fromVoiceClip);
}
void EditorCoordinator::applySoundToAllClips(const QUuid& fromClip) { audio_->applySoundToAllClips(fromClip); }
void EditorCoordinator::selectAudioClip(const QUuid& id) { audio_->selectAudioClip(id); }
QCoro::Task<void> EditorCoordinator::fitMusicToVideo(QUuid id) { return audio_->fitMusicToVideo(std::move(id)); }
std::map<QUuid, TimelineMusic::Repeat> EditorCoordinator::musicRepeats() const { return audio_->musicRepeats(); }
std::vector<EditorCoordinator::CursorStyleName> EditorCoordinator::cursorStyleNames() {
    return EditorLook::cursorStyleNames();
}
bool EditorCoordinator::cursorVisible() const { return look_->cursorVisible(); }
std::string EditorCoordinator::currentCursorStyle() const { return look_->currentCursorStyle(); }
double EditorCoordinator::cursorSize() const { return look_->cursorSize(); }
void EditorCoordinator::setCursorVisible(bool visible) { look_->setCursorVisible(visible); }
void EditorCoordinator::setCursorStyle(const std::string& name) { look_->setCursorStyle(name); }
void EditorCoordinator::setCursorSize(double size) { look_->setCursorSize(size); }
std::vector<std::string> EditorCoordinator::cursorSmoothingNames() { return EditorLook::cursorSmoothingNames(); }
std::string EditorCoordinator::cursorSmoothingName() const { return look_->cursorSmoothingName(); }
void EditorCoordinator::setCursorSmoothing(const std::string& name) { look_->setCursorSmoothing(name); }
void EditorCoordinator::applyInitialCursorDefaults(bool visible, bool highlightClicks) {
    look_->applyInitialCursorDefaults(visible, highlightClicks);
}
std::vector<std::string> EditorCoordinator::facecamAnchorNames() { return EditorLook::facecamAnchorNames(); }
std::vector<std::string> EditorCoordinator::facecamShapeNames() { return EditorLook::facecamShapeNames(); }
bool EditorCoordinator::hasFacecam() const { return look_->hasFacecam(); }
bool EditorCoordinator::hasAnyCamera() const { return clips_->hasAnyCamera(); }
std::string EditorCoordinator::facecamAnchor() const { return look_->facecamAnchor(); }
std::string EditorCoordinator::facecamShape() const { return look_->facecamShape(); }
double EditorCoordinator::facecamSizePercent() const { return look_->facecamSizePercent(); }
double EditorCoordinator::facecamEdgeOffsetPercent() const { return look_->facecamEdgeOffsetPercent(); }
void EditorCoordinator::setFacecamAnchor(const std::string& anchor) { look_->setFacecamAnchor(anchor); }
void EditorCoordinator::setFacecamShape(const std::string& shape) { look_->setFacecamShape(shape); }
void EditorCoordinator::setFacecamSizePercent(double percent) { look_->setFacecamSizePercent(percent); }
void EditorCoordinator::setFacecamEdgeOffsetPercent(double percent) { look_->setFacecamEdgeOffsetPercent(percent); }
void EditorCoordinator::setClipCameraLayout(const QUuid& clipID, TimelineCameraLayout layout) {
    clips_->setClipCameraLayout(clipID, layout);
}
Rect EditorCoordinator::cropRect() const { return look_->cropRect(); }
bool EditorCoordinator::hasCrop() const { return look_->hasCrop(); }
void EditorCoordinator::applyCrop(const Rect& normalizedRect) { look_->applyCrop(normalizedRect); }
void EditorCoordinator::clearCrop() { look_->clearCrop(); }
std::string EditorCoordinator::currentBackgroundName() const { return look_->currentBackgroundName(); }
QCoro::Task<std::optional<SourceSoundLevels>> EditorCoordinator::loadSoundLevels(std::string key) {
    return audio_->loadSoundLevels(std::move(key));
}
QCoro::Task<std::optional<std::vector<double>>> EditorCoordinator::loadCleanedVoiceLevels(std::string key,
                                                                                          SourceSoundLevels matching) {
    return audio_->loadCleanedVoiceLevels(std::move(key), std::move(matching));
}
QCoro::Task<EditorCoordinator::AudioRoles> EditorCoordinator::audioRoles(std::optional<std::string> source) {
    return audio_->audioRoles(std::move(source));
}
QObject* EditorCoordinator::lifetime() { return this; }
std::optional<VoiceCleanupProject::Recording> EditorCoordinator::voiceCleanupRecording() const {
    const auto& recording = timeline_->recording();
    if (!recording) return std::nullopt;
    return VoiceCleanupProject::Recording{recording->screenVideo, recording->duration};
}
TimelineEditSnapshot EditorCoordinator::voiceCleanupSnapshot() const { return timeline_->snapshot(); }
std::string EditorCoordinator::nextVoiceoverName() const { return voiceover_->nextVoiceoverName(); }
VoiceoverTakePlan EditorCoordinator::planVoiceoverTake(double time) const {
    return voiceover_->planVoiceoverTake(time);
}
QCoro::Task<std::optional<QUuid>> EditorCoordinator::commitVoiceoverTake(VoiceoverTakePlan plan) {
    return voiceover_->commitVoiceoverTake(std::move(plan));
}
QCoro::Task<VoiceoverRecovery> EditorCoordinator::recoverInterruptedTakes() {
    return voiceover_->recoverInterruptedTakes();
}
QCoro::Task<std::optional<AudioTrackPlayback>> EditorCoordinator::makeAudioTrackPlayback() {
    return voiceover_->makeAudioTrackPlayback();
}
bool EditorCoordinator::captionsOn() const { return captions_->captionsOn(); }
TimelineCaptionStyle EditorCoordinator::captionStyle() const { return captions_->captionStyle(); }
std::vector<CaptionBlock> EditorCoordinator::captionBlocks() const { return captions_->captionBlocks(); }
void EditorCoordinator::setCaptionsOn(bool on) { captions_->setCaptionsOn(on); }
void EditorCoordinator::setCaptionStyle(TimelineCaptionStyle style) { captions_->setCaptionStyle(style); }
void EditorCoordinator::editCaption(const CaptionBlock& block, const std::string& text) {
    captions_->editCaption(block, text);
}
QCoro::Task<std::vector<CaptionTarget>> EditorCoordinator::captionTargets() { return captions_->captionTargets(); }
QCoro::Task<std::vector<CaptionTarget>> EditorCoordinator::missingCaptionTargets() {
    return captions_->missingCaptionTargets();
}
QCoro::Task<void> EditorCoordinator::requireCaptionsReady() { return captions_->requireCaptionsReady(); }
QCoro::Task<std::optional<std::string>> EditorCoordinator::writeShareCaptions(std::filesystem::path url) {
    return captions_->writeShareCaptions(std::move(url));
}
void EditorCoordinator::previewTranscript(const std::vector<PreviewWord>& words) {
    captions_->previewTranscript(words);
}
void EditorCoordinator::storeTranscript(const TimelineTranscript& transcript) {
    captions_->storeTranscript(transcript);
}
bool EditorCoordinator::hasTranscripts() const { return captions_->hasTranscripts(); }
EditorCoordinator::TranscriptView EditorCoordinator::transcript(const std::set<std::string>& pending) const {
    return captions_->transcript(pending);
}
std::vector<TranscriptParagraph> EditorCoordinator::transcriptParagraphs() const {
    return captions_->transcriptParagraphs();
}
std::string EditorCoordinator::transcriptSpeaker(const TranscriptParagraph& paragraph) const {
    return captions_->transcriptSpeaker(paragraph);
}
TranscriptSpan EditorCoordinator::transcriptCut(TranscriptSpan selection,
                                                const std::vector<TranscriptParagraph>& paragraphs) const {
    return captions_->transcriptCut(selection, paragraphs);
}
void EditorCoordinator::deleteTranscriptSelection(TranscriptSpan selection,
                                                  const std::vector<TranscriptParagraph>& paragraphs) {
    captions_->deleteTranscriptSelection(selection, paragraphs);
}
std::optional<std::string> EditorCoordinator::restoreRefusal(const TranscriptRemovedItem& removed) const {
    return captions_->restoreRefusal(removed);
}
void EditorCoordinator::restore(const TranscriptRemovedItem& removed) { captions_->restore(removed); }
void EditorCoordinator::fixTranscriptWord(int64_t transcript, int64_t word, const std::string& text) {
    captions_->fixTranscriptWord(transcript, word, text);
}

} // namespace Editor
