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
// Callers reach each part through its accessor (`coordinator.exporter().exportMP4(…)`) and call it directly; the
// coordinator's own members are those that span parts: loading, the saved state and fingerprint, and what the
// caption and voice clean-up queues read through it.

#include "Editor/Audio/SourceSoundLevels.h"
#include "Editor/Audio/VoiceCleanupProject.h"
#include "Editor/Audio/VoiceoverTakes.h"
#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Captions/CaptionCoordinating.h"
#include "Editor/Captions/CaptionTarget.h"
#include "Editor/Captions/TranscriptItem.h"
#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Coordinator/EditorAudio.h"
#include "Editor/Coordinator/EditorCaptions.h"
#include "Editor/Coordinator/EditorClips.h"
#include "Editor/Coordinator/EditorError.h"
#include "Editor/Coordinator/EditorExport.h"
#include "Editor/Coordinator/EditorLook.h"
#include "Editor/Coordinator/EditorPreview.h"
#include "Editor/Coordinator/EditorTimeline.h"
#include "Editor/Coordinator/EditorVoiceover.h"
#include "Editor/Coordinator/EditorZooms.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/Look/VideoExportOptions.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Project/ProjectEditorState.h"
#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineMusic.h"
#include "Editor/TimelineEdits/AutoZoomTelemetryProblem.h"
#include "Editor/TimelineEdits/TimelineEditDriver.h"
#include "Editor/TimelineEdits/TimelineEditState.h"
#include "Editor/TimelinePlan/EditorTimeMapping.h"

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

namespace Editor {

namespace RecordingAudioTracks {
struct AudioRoles;
}

// The caption queue works through the coordinator (CaptionCoordinating), which makes it a QObject; the voice
// clean-up queue reads the project through it too (VoiceCleanupProject).
class EditorCoordinator : public CaptionCoordinating, public VoiceCleanupProject {
    Q_OBJECT

public:
    // The values the parts hand out, under the names callers know them by.
    using Recording = CoordinatorValues::Recording;
    // `what()` is the message a user sees: lower case, no final full stop.
    using EditorError = Editor::EditorError;
    using BackgroundSwatch = CoordinatorValues::BackgroundSwatch;
    using ClipSourceRange = CoordinatorValues::ClipSourceRange;
    using ExportProgressHandler = EditorExport::ProgressHandler;
    using PixelSize = CoordinatorValues::PixelSize;
    using AddedClipKind = CoordinatorValues::AddedClipKind;
    using CursorStyleName = CoordinatorValues::CursorStyleName;
    using PreviewWord = CoordinatorValues::PreviewWord;
    using TranscriptView = CoordinatorValues::TranscriptView;
    using EditOutcome = CoordinatorValues::EditOutcome;
    // A caller includes "Editor/Project/RecordingAudioTracks.h".
    using AudioRoles = RecordingAudioTracks::AudioRoles;

    // Empty: nothing loaded, the empty timeline, no background, the hidden cursor, no crop, no facecam.
    explicit EditorCoordinator(QObject* parent = nullptr);
    ~EditorCoordinator() override;

    // --- The parts, each living as long as the coordinator

    EditorTimeline& timeline() { return *timeline_; }
    const EditorTimeline& timeline() const { return *timeline_; }
    EditorClips& clips() { return *clips_; }
    const EditorClips& clips() const { return *clips_; }
    EditorLook& look() { return *look_; }
    const EditorLook& look() const { return *look_; }
    EditorZooms& zooms() { return *zooms_; }
    const EditorZooms& zooms() const { return *zooms_; }
    EditorAudio& audio() { return *audio_; }
    const EditorAudio& audio() const { return *audio_; }
    EditorVoiceover& voiceover() { return *voiceover_; }
    const EditorVoiceover& voiceover() const { return *voiceover_; }
    EditorCaptions& captions() { return *captions_; }
    const EditorCaptions& captions() const { return *captions_; }
    EditorExport& exporter() { return *exporter_; }
    const EditorExport& exporter() const { return *exporter_; }
    EditorPreview& preview() { return *preview_; }
    const EditorPreview& preview() const { return *preview_; }

    // --- Loading, saved editor state and edit fingerprint (timeline and look)

    // Opens the screen video on the thread pool (the main thread never blocks), finds its facecam movie and
    // pointer track beside it, then stores the recording, sets the facecam settings (the default bubble when
    // there is a facecam, none otherwise) and resets the timeline with an empty undo history. Throws
    // EditorError(noVideoTrack) for a file without video and Platform::MediaError for one that cannot be read;
    // nothing changes then. Announces nothing.
    QCoro::Task<Recording> load(std::filesystem::path screenVideo, std::optional<int> facecamOffsetMs = std::nullopt);
    // The timeline snapshot and the look as a project stores them (fixed padding, corners, shadow and inset; a
    // missing background as transparent, a missing crop as the whole frame, the cursor clamped). Changes nothing.
    ProjectEditorState exportEditorState() const;
    // Announces, then makes a stored state the coordinator's: the timeline (its older settings migrated for the
    // loaded recording, its clips held within the recording and the source `lengths`) replaces the current one with
    // nothing left to undo, and the look fields are taken back.
    void apply(const ProjectEditorState& editorState, const EditorTimeline::SourceLengths& lengths = {});
    // `apply` with the lengths of the files the state's sources play, measured on the pool first, so that no clip
    // claims more than its file holds. Does nothing when the coordinator is gone by then.
    QCoro::Task<void> restore(ProjectEditorState editorState);
    // 64 lower-case hexadecimal digits of SHA-256 over the compact sorted-key JSON of the edit's content and look:
    // equal for equal edits, different when the edit differs. An edit holding a number that is not finite cannot
    // be written; its fingerprint is "unhashable" followed by a fresh unique id, so it never equals another one
    // and such an edit always counts as changed.
    std::string editFingerprint() const;

    // --- Edits that choose their part by the selection

    // The speed of the selected voice or music clip, else of the video clip under the playhead; for a video clip the
    // playhead goes where the same picture plays after the change. `cycleSelectionSpeed` takes the next offered
    // speed after the clip's, wrapping from 2 to 1.
    EditOutcome setSelectionSpeed(double speed, double playhead);
    EditOutcome cycleSelectionSpeed(double playhead);

    // --- The project as voice clean-up reads it

    // The coordinator itself: the clean-up queue forgets the project when it goes.
    QObject* lifetime() override;
    std::optional<VoiceCleanupProject::Recording> voiceCleanupRecording() const override;
    TimelineEditSnapshot voiceCleanupSnapshot() const override;

    // --- The captions as the caption queue reads and fills them (the captions part does the work)

    // The captions' `on` flag; false when the timeline has no captions.
    bool captionsOn() const override;
    // The targets without a transcript in the timeline as it was when the call began. Never throws.
    QCoro::Task<std::vector<CaptionTarget>> missingCaptionTargets() override;
    // Stores a finished transcript in the timeline without an undo step and without announcing; the caption queue
    // announces first.
    void storeTranscript(const TimelineTranscript& transcript) override;
    void announceChange() override;
    // Whether the timeline holds any transcript.
    bool hasTranscripts() const override;

signals:
    // Emitted before each change any part makes, synchronously.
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
