#pragma once

// The model behind one editor window: what its views read and the actions they call. It drives the project's
// coordinator, which owns the timeline and makes every edit, and composes the window's smaller models, each of
// which announces its own changes: the preview's playback, the timeline's view, the sound (levels, waveforms,
// audio roles, thumbnails), the export and share state, the transcript, and the window's notices, imports under way
// and pickers. Its own `changed` carries the edit: every change of the coordinator, a selection, a live take, and
// the few values of the window it keeps itself (the inspector's tab, the voiceover's pointer lock). A rename of the
// project in the library reaches it as `renamed`.
//
// After every edit `afterEdit` fans the change out: the playhead and the timeline's view are brought into range,
// the share state learns that the edits changed, the autosave is scheduled, the clean-up and caption queues get
// the project, the transcript is refreshed, and three tasks start without being awaited: the audio roles, a new
// preview item and the clip thumbnails. Any number of edits may overlap their rebuilds.
//
// Main thread only: every member, observer and task runs there. Media is read by the coordinator on the pool.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QObject>
#include <QPointer>

#include "Editor/Audio/VoiceCleanupJobs.h"
#include "Editor/Captions/CaptionJobs.h"
#include "Editor/Coordinator/EditorCoordinator.h"
#include "Editor/Project/ProjectStore.h"
#include "Editor/Session/EditorAutosave.h"
#include "Editor/Session/EditorOpening.h"
#include "Platform/media/player/Player.h"
#include "app/Editor/Model/EditorExportModel.h"
#include "app/Editor/Model/EditorNoticesModel.h"
#include "app/Editor/Model/EditorPlaybackModel.h"
#include "app/Editor/Model/EditorSoundModel.h"
#include "app/Editor/Model/EditorTimelineViewModel.h"
#include "app/Editor/Model/EditorTranscriptModel.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PallimorShare {
class ShareController;
}

namespace App {

namespace ModelCallbacks {
class EditDoor;
}

class EditorViewModel : public QObject {
    Q_OBJECT

public:
    using LoadPhase = Editor::EditorLoadPhase;

    using Failure = EditorLoadFailure;
    using LiveTake = EditorLiveTake;
    using Opening = EditorWindowOpening;

    // Opens the recording in a new coordinator and builds the whole model (loaders, share controller, autosave,
    // recovered takes); a window that cannot open its recording gets the failed model. Main thread.
    static QCoro::Task<std::unique_ptr<EditorViewModel>>
    make(Opening opening, LoadPhase phase, std::optional<MicAudioStatus> micStatus, double currentTime, bool isPlaying,
         std::optional<Editor::ProjectStore> store, bool startsVoiceCleanup,
         std::function<void(Editor::EditorCoordinator&)> edit = {});
    // The model of a window whose recording could not be opened; it shows `sourceName` (the title without one).
    static std::unique_ptr<EditorViewModel> failed(Failure failure, std::optional<MicAudioStatus> micStatus,
                                                   std::string sourceName = {});

    // Takes ownership of the coordinator, its autosave and the player.
    EditorViewModel(std::string sourceName, std::optional<std::int64_t> sourceByteSize, MicAudioStatus micAudioStatus,
                    std::unique_ptr<Editor::EditorCoordinator> coordinator, std::unique_ptr<Platform::Player> player,
                    LoadPhase phase, double currentTime, bool hasFacecam, std::optional<Failure> failure,
                    std::optional<std::string> projectId, QObject* parent = nullptr);
    ~EditorViewModel() override;

    // --- State (changes announced on `changed`)
    LoadPhase phase() const { return phase_; }
    EditorInspectorTab activeTab() const { return activeTab_; }
    void setActiveTab(EditorInspectorTab tab);
    const std::optional<LiveTake>& liveTake() const { return liveTake_; }
    bool isVoiceoverLocked() const { return isVoiceoverLocked_; }
    void setVoiceoverLocked(bool locked);
    // Announces a change the coordinator does not announce itself (a selection kept here, a loader's result).
    void announce() { emit changed(); }

    // The name the editor shows (header, window title, share and export panels, transcript labels): a project's
    // title as the library has it, a recording's file name otherwise.
    const std::string& sourceName() const { return sourceName_; }
    // The library renamed the project: every place that shows its name follows, then `renamed`.
    void rename(std::string title);
    std::optional<std::int64_t> sourceByteSize() const { return sourceByteSize_; }
    const std::optional<Failure>& failure() const { return failure_; }
    bool hasFacecam() const { return hasFacecam_; }
    const std::optional<std::string>& projectId() const { return projectId_; }
    // What the window reads of the project. The window changes it only through the edit door
    // (app/Editor/Model/ReadyEdit.h), which alone reaches the changeable coordinator.
    const Editor::EditorCoordinator* coordinator() const { return coordinator_.get(); }
    // Whether the project takes edits: loaded, with its coordinator.
    bool isReady() const { return phase_ == LoadPhase::ready && coordinator_; }
    // The changeable coordinator for what drives a model from outside any window: the render tools, tests and
    // benchmarks, which set a project up as a person's edits would leave it. scripts/check-map refuses it in the
    // window's classes.
    Editor::EditorCoordinator* coordinatorOutsideWindow() const { return coordinator_.get(); }
    // The export and share state and its actions; it announces its own changes.
    EditorExportModel& exportModel() const { return *export_; }
    // The transcript, its panel's switch and its selection; it announces its own changes.
    EditorTranscriptModel& transcript() const { return *transcript_; }
    // The window's notices, the imports under way and the pickers; it announces its own changes.
    EditorNoticesModel& notices() const { return *notices_; }
    PallimorShare::ShareController* shareController() const;
    Editor::EditorAutosave* autosave() const { return autosave_; }
    Editor::VoiceCleanupJobs& voiceCleanup() { return voiceCleanup_; }
    Editor::CaptionJobs& captionJobs() { return captionJobs_; }
    // Installed by the editor window's controller; called by the timeline.
    std::function<void()> openVoiceover;

    // --- Derived values
    // The largest of the video's, the voice row's and the music row's ends, and a live take's end.
    double timelineLength() const;
    bool showsVoiceRow() const;
    bool showsMusicRow() const;

    // --- Construction hooks and the after-edit fan-out
    void attachAutosave(Editor::EditorAutosave* autosave);
    // Takes ownership of an autosave made for this window's coordinator, then attaches it.
    void adoptAutosave(std::unique_ptr<Editor::EditorAutosave> autosave);
    // In the application only the edit door calls it (app/Editor/Model/ReadyEdit.h), and this model for its own
    // voiceover takes; scripts/check-map holds it.
    void afterEdit();
    // Starts the voice clean-up and caption queues on the project and reads the recording's audio roles.
    void startRecordingSound();

    // The preview's playback: the player, the playhead, playing and muting; it announces its own changes.
    EditorPlaybackModel& playback() const { return *playback_; }

    // The timeline's zoom, scroll and pointer; it announces its own changes.
    EditorTimelineViewModel& timelineView() const { return *timelineView_; }

    // The sound levels, waveforms, audio roles and clip thumbnails, with their loaders; it announces its own
    // changes.
    EditorSoundModel& sound() const { return *sound_; }

    // --- Voiceover take bridge
    void beginVoiceoverTake(double start, bool muteProject);
    void advanceVoiceoverTake(double duration, const std::vector<float>& newLevels);
    void endVoiceoverTake();
    QCoro::Task<std::optional<Editor::EditorAudioClip>> commitVoiceoverTake(Editor::VoiceoverTakePlan plan);

signals:
    // The edit changed (the coordinator, a selection, a live take), or the inspector's tab or the pointer lock.
    void changed();
    // The name shown changed (`rename`).
    void renamed();

private:
    friend class ModelCallbacks::EditDoor;

    // Published state
    LoadPhase phase_;
    EditorInspectorTab activeTab_ = EditorInspectorTab::zoom;
    std::optional<LiveTake> liveTake_;
    bool isVoiceoverLocked_ = false;

    // Plain state
    std::string sourceName_;
    std::optional<std::int64_t> sourceByteSize_;
    std::optional<Failure> failure_;
    bool hasFacecam_;
    std::optional<std::string> projectId_;
    // The coordinator outlives everything that holds it: the queues and the autosave are destroyed first.
    std::unique_ptr<Editor::EditorCoordinator> coordinator_;
    Editor::VoiceCleanupJobs voiceCleanup_;
    Editor::CaptionJobs captionJobs_;
    std::unique_ptr<Editor::EditorAutosave> ownedAutosave_;
    QPointer<Editor::EditorAutosave> autosave_;
    std::unique_ptr<EditorExportModel> export_;
    std::unique_ptr<EditorTranscriptModel> transcript_;
    std::unique_ptr<EditorPlaybackModel> playback_;
    std::unique_ptr<EditorTimelineViewModel> timelineView_;
    std::unique_ptr<EditorSoundModel> sound_;
    std::unique_ptr<EditorNoticesModel> notices_;
};

} // namespace App
