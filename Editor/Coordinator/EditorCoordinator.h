#pragma once

// The one object per open project through which every edit, every save and every export passes.
//
// It is made of parts, one per feature area, each in its own class and file beside this one: the timeline with its
// edits and undo history and the loaded recording (EditorTimeline), the look that is not part of the timeline
// (EditorLook), clips and their import (EditorClips), zooms (EditorZooms), the voice and music rows (EditorAudio),
// voiceover takes (EditorVoiceover), captions and the transcript (EditorCaptions), export and frames
// (EditorExport) and the preview (EditorPreview). The coordinator builds them and hands each only what it uses:
// the parts it reads and the callbacks it calls (announcing a change, asking whether a camera shows, checking
// captions before an export); no part sees the coordinator. The timeline publishes itself through the driver's
// signals; the coordinator publishes only `objectWillChange`, emitted before each change any part makes.
//
// How an edit is made: a member that changes the timeline announces on `objectWillChange` and then sends exactly
// one undoable event (`announceAndSend`), so undo covers timeline edits only. Look settings are announced and
// assigned directly, without undo; the background is assigned without announcing. Loading and the generation of
// automatic zooms send without announcing; a saved state is restored with `TimelineEditDriver::applySnapshot`.
// A member that cannot act (nothing loaded, a recording of length 0, nothing selected, an unknown id) does
// nothing at all.
//
// Output time (the edited timeline) and source time (seconds of a source) are separate scales: clips and zooms
// are stored in source time, views work in output time, and every conversion goes through a
// `TimelineExportEditPlan` built afresh from the current snapshot.
//
// Main thread only. The coroutines suspend while media is opened on the thread pool; other main-thread work,
// edits included, may run meanwhile, and each coroutine stores its results only after its last wait.
//
// Members are grouped by area; each heading names the part that does the work.

#include "Editor/Audio/SourceSoundLevels.h"
#include "Editor/Audio/VoiceCleanupProject.h"
#include "Editor/Audio/VoiceoverTakes.h"
#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Captions/CaptionCoordinating.h"
#include "Editor/Captions/CaptionTarget.h"
#include "Editor/Captions/TranscriptItem.h"
#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Coordinator/EditorError.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Project/ProjectEditorState.h"
#include "Editor/Timeline/AutoZoomTelemetryProblem.h"
#include "Editor/Timeline/EditorTimeMapping.h"
#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineEditDriver.h"
#include "Editor/Timeline/TimelineEditState.h"
#include "Editor/Timeline/TimelineMusic.h"

#include <QObject>
#include <QUuid>

#include <QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Types the coordinator only names, whose headers bring the media player or Qt's image classes: a caller that
// uses one includes its header.
class QImage;

namespace Editor {

class EditorAudio;
class EditorCaptions;
class EditorClips;
class EditorExport;
class EditorLook;
class EditorPreview;
class EditorTimeline;
class EditorVoiceover;
class EditorZooms;
class VideoExportCancellationToken;
struct AudioTrackPlayback;

namespace EditorPlaybackComposition {
struct Result;
}
namespace RecordingAudioTracks {
struct AudioRoles;
}

// The caption queue works through the coordinator (CaptionCoordinating), which makes it a QObject; the voice
// clean-up queue reads the project through it too (VoiceCleanupProject).
class EditorCoordinator : public CaptionCoordinating, public VoiceCleanupProject {
    Q_OBJECT

public:
    // The loaded screen recording and the files found beside it.
    using Recording = CoordinatorValues::Recording;

    // `what()` is the designed text: lower case, no final full stop.
    using EditorError = Editor::EditorError;

    // Empty: nothing loaded, the empty timeline, no background, the hidden cursor, no crop, no facecam.
    explicit EditorCoordinator(QObject* parent = nullptr);
    ~EditorCoordinator() override;

    // The timeline, its edits and its undo history. Never replaced.
    TimelineEditDriver& driver();
    const TimelineEditDriver& driver() const;
    const std::optional<Recording>& recording() const;
    // The running export's token; none when no export runs.
    const std::shared_ptr<VideoExportCancellationToken>& activeExportToken() const;

    // --- Creation, loading, output length, source limit, deleting an output span (EditorTimeline)

    // Opens the screen video on the thread pool (the main thread never blocks), finds its facecam movie and
    // pointer track beside it, then stores the recording, sets the facecam settings (the default bubble when
    // there is a facecam, none otherwise) and resets the timeline with an empty undo history. Throws
    // EditorError(noVideoTrack) for a file without video and Platform::MediaError for one that cannot be read;
    // nothing changes then. Announces nothing.
    QCoro::Task<Recording> load(std::filesystem::path screenVideo, std::optional<int> facecamOffsetMs = std::nullopt);
    // The path itself when a file is there and holds a video track; none on any failure. Reads on the pool.
    static QCoro::Task<std::optional<std::filesystem::path>> fileWithVideo(std::filesystem::path file);
    // Seconds of the edited output; the recording's duration when the edit leaves nothing; 0 before a load.
    double outputDuration() const;
    // The end, in source seconds, of what the timeline uses of an added source; for none (the recording) the
    // recording's duration. 0 when nothing uses the source or nothing is loaded.
    double sourceLimit(const std::optional<std::string>& sourceID) const;
    // Deletes that span of output time as one undoable edit; nothing without a recording of positive length.
    void deleteOutputSpan(double lower, double upper);

    // --- Saved editor state and edit fingerprint (EditorTimeline, EditorLook)

    // The timeline snapshot and the look as a project stores them (fixed padding, corners, shadow and inset; a
    // missing background as transparent, a missing crop as the whole frame, the cursor clamped). Changes nothing.
    ProjectEditorState exportEditorState() const;
    // Announces, then makes a stored state the coordinator's: the timeline (its older settings migrated for the
    // loaded recording) replaces the current one with nothing left to undo, and the look fields are taken back.
    void apply(const ProjectEditorState& editorState);
    // 64 lower-case hexadecimal digits of SHA-256 over the compact sorted-key JSON of the edit's content and look:
    // equal for equal edits, different when the edit differs. An edit holding a number that is not finite cannot
    // be written; its fingerprint is "unhashable" followed by a fresh unique id, so it never equals another one
    // and such an edit always counts as changed.
    std::string editFingerprint() const;

    // --- Automatic zooms, backgrounds and zoom presets (EditorZooms, EditorLook, EditorTimeline)

    // How to paint a small sample of a gradient background, in the unit square with y growing upwards.
    using BackgroundSwatch = CoordinatorValues::BackgroundSwatch;
    // One clip's range in its source and its speed snapped to the offered steps.
    using ClipSourceRange = CoordinatorValues::ClipSourceRange;

    // "balanced", "subtle", "snappy", "cinematic", "guided".
    static std::vector<std::string> zoomPresetNames();
    // Replaces the automatic zooms with those the named preset finds in the pointer track (read on this thread),
    // without announcing, and empties the undo history: the generation is no step. Returns the number of zoom
    // regions afterwards. A missing or unreadable pointer track is no error: the zooms are gone and
    // `autoZoomTelemetryProblem` says why. Throws EditorError(nothingLoaded, unknownZoomPreset).
    int generateAutoZooms(const std::string& presetName);
    bool autoZoomsOn() const;
    // One undoable edit.
    void setAutoZoomsOn(bool on);
    // Automatic zooms, shown or set aside.
    int autoZoomCount() const;
    int zoomRegionCount() const;
    std::optional<AutoZoomTelemetryProblem> autoZoomTelemetryProblem() const;
    std::vector<ClipSourceRange> clipSourceRanges() const;
    // Seconds of the edited output: 0 without a recording and 0 when the edit removes everything.
    double editedDuration() const;
    // Deletes what shows the recording between two recording times (0 < from < to < duration) as one undoable
    // edit. Throws EditorError(nothingLoaded), or splitRangeInvalid for bounds out of order or outside the
    // recording, or an end in a part already cut away.
    void removeSection(double from, double to);
    // The gradient ids in table order, then "none".
    static std::vector<std::string> backgroundNames();
    // None for a name that is no gradient's id ("none" included).
    static std::optional<BackgroundSwatch> backgroundSwatch(const std::string& name);
    // Sets the gradient of that id, or no background for "none"; no announcement, no undo.
    // Throws EditorError(unknownBackground).
    void applyBackground(const std::string& name);

    // --- Export, composited frames and share poster (EditorExport)

    // Called on the main thread with fractions up to 1.
    using ExportProgressHandler = std::function<void(double fraction)>;
    using PixelSize = CoordinatorValues::PixelSize;

    // The look as export options: a background brings the fixed frame around the video (padding 0.048, corners
    // 0.096, shadow 0.35); the cursor only with a pointer track; the facecam movie only while the recording's
    // camera shows in some clip. Changes nothing.
    VideoExportOptions makeVisualOptions() const;
    // Renders the edit to an MP4 file at `url` at the quality's size, copying the recording when nothing changes
    // its picture. The finished movie replaces a file already there in one rename; a failed or cancelled export
    // leaves it as it was, and the project's own media is refused as a destination. `burnsCaptions` false leaves
    // captions out of the picture. Throws EditorError(nothingLoaded), CaptionsNotReady (captions on and a
    // transcript missing, whatever `burnsCaptions` says) and the renderer's errors (exportCancelled after
    // `cancelExport`).
    QCoro::Task<VideoExportResult> exportMP4(std::filesystem::path url, EditorExportQuality quality, bool burnsCaptions,
                                             ExportProgressHandler progressHandler);
    // Asks the export started last to stop; nothing when none runs.
    void cancelExport();
    // The pixel size an export at the quality writes; 1920 × 1080 when it cannot be told. Reads on the pool.
    QCoro::Task<PixelSize> outputPixelSize(EditorExportQuality quality);
    // The exact output frame at an output time, drawn as the export draws it (background, crop, zoom, cursor,
    // facecam, captions); a time past the end gives the frame 0.05 s before it. A null image when nothing is
    // loaded, the time is not a number or the frame cannot be made. Renders on the pool.
    QCoro::Task<QImage> compositedFrame(double outputTime);
    // Writes a JPEG (quality 80) of the frame at 1 s, or the middle of a shorter video, at most `maxWidth` wide.
    // False when there is no frame or the file cannot be written; never a half-written file.
    QCoro::Task<bool> writeSharePoster(std::filesystem::path url, double maxWidth);
    // A copy exactly `maxWidth` (whole pixels) wide, the height in proportion; none when the image is not wider.
    static std::optional<QImage> downscale(const QImage& image, double maxWidth);
    // Writes the image as a JPEG file atomically; `quality` from 0 to 1. False on failure, leaving no file. Blocks.
    static bool writeJPEG(const QImage& image, const std::filesystem::path& url, double quality);
    // --- Clip list and clip edits (EditorClips, EditorTimeline)

    // What `addClip` brings in: a video file from disk, or another recording with its facecam and pointer track.
    using AddedClipKind = CoordinatorValues::AddedClipKind;

    // 1, 1.25, 1.5, 1.75, 2: the speeds offered for video and audio clips.
    static const std::vector<double>& clipSpeedValues();
    // "1×", "1.25×", … for the offered step nearest the speed.
    static std::string clipSpeedLabel(double speed);

    // The clips that play, as the timeline shows them; empty without a recording of positive length.
    std::vector<EditorClip> clips() const;
    // Whether clips of the source (none: the recording) have a facecam: the recording's facecam movie, or the
    // `….source-<id>.facecam.mov` beside it for an added recording. Looks at the disk.
    bool hasCamera(const std::optional<std::string>& source) const;
    double sourceDuration() const;
    // Seconds per frame of the recording; 1/30 without one.
    double frameDuration() const;
    bool canUndo() const;
    bool canRedo() const;
    // The recording's time under an output time.
    double sourceTime(double outputTime) const;
    // The source, and its time, under an output time.
    EditorTimeMapping::SourcePosition sourcePosition(double outputTime) const;
    // The speed step of the clip under an output time; none without clips.
    std::optional<double> clipSpeed(double outputTime) const;
    std::optional<int> selectedClipIndex() const;
    bool canDeleteSelectedClip() const;
    bool canSplitSelected(double outputTime) const;
    std::vector<TimelineSelectedItem> selectedItems() const;
    std::optional<std::filesystem::path> screenVideoURL() const;
    // Ids of the added video sources, in stored order.
    std::vector<std::string> addedSourceIDs() const;

    // Selection is no step of undo.
    void selectClip(int index);
    // Selects the clip under an output time and gives its index; none without clips.
    std::optional<int> selectClipAtOutputTime(double outputTime);
    void toggleSelected(const TimelineSelectedItem& item);
    // Each of these is one undoable edit; without a recording of positive length they do nothing.
    void splitAtOutputTime(double outputTime);
    void splitSelected(double outputTime);
    // The output time to move the playhead to, or none when nothing was deleted.
    std::optional<double> deleteSelectedClip();
    // Also without a recording (clips are then left alone); nothing when nothing is selected.
    void deleteSelectedItems();
    void trimStart(double outputTime);
    void trimEnd(double outputTime);
    void trimClip(int index, bool leadingEdge, double outputTime);
    void moveClip(int index, int toIndex);
    // The output time at which the same picture plays after the change; none without clips.
    std::optional<double> setClipSpeed(double speed, double outputTime);
    // The next offered speed after the clip's, wrapping from 2 to 1.
    std::optional<double> cycleClipSpeed(double outputTime);
    // Copies the file (and, for a recording, its facecam movie and pointer track) beside the recording on the
    // thread pool, generates the automatic zooms of its pointer track, and adds one clip of all of it at `index`
    // (at the end for none) as one undoable edit. Returns the clip's id; none, with every copied file removed
    // again, when the timeline refuses the clip. Throws AddClipError (nothingLoaded, or the import's refusal; the
    // timeline is unchanged then). `displayName` names the source in the timeline and in errors.
    QCoro::Task<std::optional<QUuid>> addClip(std::filesystem::path from, AddedClipKind kind, std::string displayName,
                                              std::optional<std::filesystem::path> facecam,
                                              std::optional<int64_t> facecamOffsetMs,
                                              std::optional<std::filesystem::path> cursor, int64_t diskFloorBytes,
                                              std::optional<int64_t> index);
    void undo();
    void redo();

    // --- Zoom region editing (EditorZooms)

    // One pill per zoom region that plays, from its first to its last visible output time.
    std::vector<EditorZoomPill> zoomPills() const;
    std::optional<EditorZoomInspector> selectedZoom() const;
    // Selection is no step of undo; clearing clears the whole selection.
    void selectZoom(const QUuid& id);
    void clearZoomSelection();
    // Each of these edits the selected zoom region as one undoable edit; nothing without one.
    void setSelectedZoomAmount(double amount);
    void setSelectedZoomSoftness(double softness);
    void setSelectedZoomEasing(bool smooth);
    void setSelectedZoomFollowsCursor(bool follows);
    // 0.2 softer, at most 1.
    void softenSelectedZoom();
    // Moves or resizes the region to the output span between the two times (either order), mapped into its own
    // source; also needs a recording of positive length.
    void setSelectedZoomSpan(double startOutputTime, double endOutputTime);
    void removeSelectedZoom();
    // A manual zoom of a second from the source position under the output time, as one undoable edit. Only zooms
    // of the same source refuse it. Its id, or none when refused or without a recording of positive length.
    std::optional<QUuid> addManualZoom(double outputTime);

    // --- Preview playback, waveform samples and clip thumbnails (EditorPreview)

    // The preview of the edit as one player item, built from the same edits and look as every export, so that it
    // shows the export's pictures; the media is opened on the thread pool and nothing of the result is kept. With
    // `includeAudio` false a timeline of the recording alone plays without sound. Throws
    // EditorError(nothingLoaded) and the composition's errors (such as an added source's missing file).
    QCoro::Task<EditorPlaybackComposition::Result> makePlaybackItem(bool includeAudio);

    // Bar heights of all the recording's sound: `targetCount` bars, or 100 a second (480 … 360,000) for none.
    // Read on a background thread; empty without a recording, for a count below 1 or an unreadable file.
    QCoro::Task<std::vector<double>> loadWaveformSamples(std::optional<int> targetCount = std::nullopt);
    // Linear levels as bar heights: linear in decibels from −50 dB (none) to −6 dB (full).
    static std::vector<double> waveformHeights(const std::vector<double>& levels);
    // One upright frame of the recording (none) or of an added video at a source time, at most `maxHeight` high
    // and four times as wide, decoded on a background thread. None without a recording, for an id no source has
    // or when no frame can be read.
    QCoro::Task<std::optional<QImage>> clipThumbnail(std::optional<std::string> sourceID, double time,
                                                     double maxHeight);

    // --- Audio, voiceover and music clips (EditorAudio)

    std::vector<EditorAudioClip> audioClips() const;
    std::vector<EditorAudioClip> musicClips() const;
    double audioTrackEnd() const;
    double musicTrackEnd() const;
    // The music's fade gain at a timeline time, 0 … 1; 1 outside the music.
    double musicFadeGain(double time) const;
    std::optional<QUuid> selectedAudioClipID() const;
    bool isRowMuted(TimelineMuteRow row) const;
    // Copies the audio file beside the recording on the thread pool and adds one clip of all of it to the voice
    // row at `at` (the row's end for none) as one undoable edit. Throws AddClipError (nothingLoaded or the
    // import's refusal; the timeline is unchanged then).
    QCoro::Task<QUuid> addAudio(std::filesystem::path from, std::string displayName, std::optional<double> at,
                                int64_t diskFloorBytes);
    // The same for the music row: appended at its end, or, on an empty row, repeated to fill the video. Gives the
    // first new clip's id.
    QCoro::Task<QUuid> addMusic(std::filesystem::path from, std::string displayName, int64_t diskFloorBytes);
    // Each of these is one undoable edit; the timeline decides what an unknown id does.
    void deleteAudioClip(const QUuid& id);
    void deleteAudioSpan(double lower, double upper);
    void deleteMusicSpan(double lower, double upper);
    void moveAudioClip(const QUuid& id, double toStart);
    void trimAudioClip(const QUuid& id, bool leadingEdge, double time);
    void setAudioClipSpeed(const QUuid& id, double speed);
    void setAudioClipVolume(const QUuid& id, double volume);
    void setAudioClipMuted(const QUuid& id, bool muted);
    void setRowMuted(TimelineMuteRow row, bool muted);
    // Sets the recording's sound of one video clip.
    void setClipSound(const QUuid& clipID, const TimelineRecordingSound& sound);
    // These do nothing for an id they do not find.
    void cycleAudioClipSpeed(const QUuid& id);
    // Voice-row clips only.
    void setAudioClipCleanup(const QUuid& id, bool on);
    void applyVoiceSettingsToAll(const QUuid& fromVoiceClip);
    // System audio and clean-up to every video clip; the microphone only between recording clips.
    void applySoundToAllClips(const QUuid& fromClip);
    // Selection is no step of undo.
    void selectAudioClip(const QUuid& id);

    // --- Fitting music to the video (EditorAudio)

    // Lays the songs of the music row, in the order they first play and each at its file's full length, back to
    // back over the whole video, repeating as needed, as one undoable edit. `id` must be a music clip's; nothing
    // without a recording or for another id. The files are measured on the thread pool. Throws
    // AddClipError(unreadableAudio) for a song that does not measure, or when there is nothing to lay.
    QCoro::Task<void> fitMusicToVideo(QUuid id);
    // The numbered plays of songs that repeat within one stretch of music.
    std::map<QUuid, TimelineMusic::Repeat> musicRepeats() const;

    // --- Cursor, facecam and crop settings (EditorLook)

    using CursorStyleName = CoordinatorValues::CursorStyleName;
    static std::vector<CursorStyleName> cursorStyleNames();
    bool cursorVisible() const;
    std::string currentCursorStyle() const;
    double cursorSize() const;
    // The look setters announce and assign; they are no step of undo.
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
    bool hasAnyCamera() const;
    std::string facecamAnchor() const;
    std::string facecamShape() const;
    double facecamSizePercent() const;
    double facecamEdgeOffsetPercent() const;
    // These do nothing while no clip has a camera; unknown names fall back to "bottom-right" and "circle".
    void setFacecamAnchor(const std::string& anchor);
    void setFacecamShape(const std::string& shape);
    void setFacecamSizePercent(double percent);
    void setFacecamEdgeOffsetPercent(double percent);
    // One undoable edit.
    void setClipCameraLayout(const QUuid& clipID, TimelineCameraLayout layout);

    // The whole frame without a crop.
    Rect cropRect() const;
    bool hasCrop() const;
    // Held within the frame (a rectangle holding a number that is not finite is the whole frame), at the source's
    // size.
    void applyCrop(const Rect& normalizedRect);
    void clearCrop();
    // A gradient's id, "none", or "custom" for any other background.
    std::string currentBackgroundName() const;

    // --- Sound level loading (EditorAudio)

    // The levels of the source a key names ("primary", an added video's or audio source's id), read on a
    // background thread; none without a recording or for a key that names nothing that can be measured.
    QCoro::Task<std::optional<SourceSoundLevels>> loadSoundLevels(std::string key);
    // The key's cleaned voice in as many buckets as `matching.voice`, over the same span; none when there is no
    // cleaned file, nothing to match or nothing read.
    QCoro::Task<std::optional<std::vector<double>>> loadCleanedVoiceLevels(std::string key, SourceSoundLevels matching);
    // Which kinds of sound (microphone, system audio) a source's file holds: the recording's for none, else the
    // added video source of that id. No roles without a recording, for an audio source's or an unknown id, or for a
    // file that cannot be read. Reads on the pool; a caller includes "Editor/Project/RecordingAudioTracks.h".
    using AudioRoles = RecordingAudioTracks::AudioRoles;
    QCoro::Task<AudioRoles> audioRoles(std::optional<std::string> source);

    // --- The project as voice clean-up reads it (EditorTimeline)

    // The coordinator itself: the clean-up queue forgets the project when it goes.
    QObject* lifetime() override;
    std::optional<VoiceCleanupProject::Recording> voiceCleanupRecording() const override;
    TimelineEditSnapshot voiceCleanupSnapshot() const override;

    // --- Voiceover takes (EditorVoiceover)

    // "Voiceover " and one more than the highest number among the voiceover sources' names.
    std::string nextVoiceoverName() const;
    // The plan of a take at a timeline time: a fresh source id, the next name, its sound and marker files beside the
    // recording and the marker's bytes. Throws AddClipError(nothingLoaded) without a recording and the marker
    // encoder's Platform::JsonError for an infinite time. Creates no file; changes nothing.
    VoiceoverTakePlan planVoiceoverTake(double time) const;
    // Adds the recorded take as a voiceover source with one clip on the voice row, as one undoable edit, and returns
    // the clip's id; none, with nothing changed, when the take's sound file is missing, unreadable or holds 0.05 s
    // of sound or less. Measures the file on the pool. The caller deletes the plan's marker only once the project is
    // saved with the take (VoiceoverTakes::removeMarkersOnceSaved).
    QCoro::Task<std::optional<QUuid>> commitVoiceoverTake(VoiceoverTakePlan plan);
    // Commits every take whose marker lies beside the recording and whose source the timeline does not hold, one
    // after another, each its own undo step, with one message per take committed or given up. Deletes no file;
    // the markers it lists go once the project has been saved. Never throws.
    QCoro::Task<VoiceoverRecovery> recoverInterruptedTakes();
    // An item playing the voice and music rows alone, uncut at the video's end; none without a recording or when
    // both rows are empty. Opens the files on the pool; throws MultiSourceComposition::Failure or
    // Platform::MediaError.
    QCoro::Task<std::optional<AudioTrackPlayback>> makeAudioTrackPlayback();

    // --- Captions (EditorCaptions)

    // The captions' `on` flag; false when the timeline has no captions.
    bool captionsOn() const override;
    // `box` when the timeline has no captions.
    TimelineCaptionStyle captionStyle() const;
    // The caption blocks in output time, whether captions are on or not; none without a recording or captions.
    std::vector<CaptionBlock> captionBlocks() const;
    // Each announces, then sends one undoable event.
    void setCaptionsOn(bool on);
    void setCaptionStyle(TimelineCaptionStyle style);
    void editCaption(const CaptionBlock& block, const std::string& text);
    // Every audio track the captions need (CaptionTargets), read on the pool; none without a recording.
    QCoro::Task<std::vector<CaptionTarget>> captionTargets();
    // The targets without a transcript in the timeline as it was when the call began. Never throws.
    QCoro::Task<std::vector<CaptionTarget>> missingCaptionTargets() override;
    // For an export: when captions are on and a target is still missing, throws CaptionsNotReady naming the first
    // one, whether or not the export burns the captions in. Call it before anything is rendered.
    QCoro::Task<void> requireCaptionsReady();
    // Writes the WebVTT captions of a shared link to the file (atomically, on the pool) and returns their language;
    // none, and no file, when captions are off or there are no blocks. Throws Platform::FileError.
    QCoro::Task<std::optional<std::string>> writeShareCaptions(std::filesystem::path url);
    using PreviewWord = CoordinatorValues::PreviewWord;
    // Replaces the recording's microphone transcript with these words (times rounded to whole milliseconds, an end
    // before its start raised to it) without an undo step; for the render tools.
    void previewTranscript(const std::vector<PreviewWord>& words);
    // Stores a finished transcript in the timeline without an undo step and without announcing; the caption queue
    // announces first.
    void storeTranscript(const TimelineTranscript& transcript) override;
    void announceChange() override;

    // --- Transcript editing (EditorCaptions)

    using TranscriptView = CoordinatorValues::TranscriptView;
    // Whether the timeline holds any transcript.
    bool hasTranscripts() const override;
    // The transcript document with placeholders for the `pending` sources; empty without a recording.
    TranscriptView transcript(const std::set<std::string>& pending) const;
    std::vector<TranscriptParagraph> transcriptParagraphs() const;
    std::string transcriptSpeaker(const TranscriptParagraph& paragraph) const;
    // The output range that deleting the selected words removes (TranscriptDocument::cut over the paragraphs'
    // words and the output length).
    TranscriptSpan transcriptCut(TranscriptSpan selection, const std::vector<TranscriptParagraph>& paragraphs) const;
    // Deletes that range as one undoable edit; a cut of 0.001 s or less changes nothing.
    void deleteTranscriptSelection(TranscriptSpan selection, const std::vector<TranscriptParagraph>& paragraphs);
    // Why the removed words cannot be put back ("Nothing to restore." or the timeline's own refusal); none when
    // they can.
    std::optional<std::string> restoreRefusal(const TranscriptRemovedItem& removed) const;
    // Puts the removed words back as one undoable edit; nothing when there is nothing to restore.
    void restore(const TranscriptRemovedItem& removed);
    // Retypes one word (white space and line breaks trimmed from both ends) as one undoable edit; a text that is
    // empty once trimmed changes nothing.
    void fixTranscriptWord(int64_t transcript, int64_t word, const std::string& text);

signals:
    // Emitted before each change the coordinator makes, synchronously.
    void objectWillChange();

private:
    std::unique_ptr<EditorTimeline> timeline_;
    std::unique_ptr<EditorClips> clips_;
    std::unique_ptr<EditorLook> look_;
    std::unique_ptr<EditorZooms> zooms_;
    std::unique_ptr<EditorAudio> audio_;
    std::unique_ptr<EditorVoiceover> voiceover_;
    std::unique_ptr<EditorCaptions> captions_;
    std::unique_ptr<EditorExport> exporter_;
    std::unique_ptr<EditorPreview> preview_;
};

} // namespace Editor
