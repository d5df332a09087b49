#pragma once

// The model behind one editor window: what its views read and the actions they call. It drives the project's
// coordinator, which owns the timeline and makes every edit, and composes the window's smaller models, each of
// which announces its own changes: the preview's playback, the timeline's view, the sound (levels, waveforms,
// audio roles, thumbnails), the export and share state and the transcript. Its own `changed` carries the rest
// (the inspector's tab, notices, imports under way, a live take) and every change of the coordinator, which
// reaches everything that draws the edit.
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
#include "Platform/media/Player.h"
#include "app/Editor/Model/EditorExportModel.h"
#include "app/Editor/Model/EditorPlaybackModel.h"
#include "app/Editor/Model/EditorSoundModel.h"
#include "app/Editor/Model/EditorTimelineViewModel.h"
#include "app/Editor/Model/EditorTranscriptModel.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace PallimorShare {
class ShareController;
}

namespace App {

class EditorViewModel : public QObject {
    Q_OBJECT

public:
    using LoadPhase = Editor::EditorLoadPhase;

    using Failure = EditorLoadFailure;
    using AudioRow = EditorAudioRow;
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
    const std::optional<std::string>& editorNotice() const { return editorNotice_; }
    void clearEditorNotice();
    const std::optional<std::string>& autosaveFailure() const { return autosaveFailure_; }
    const std::optional<LiveTake>& liveTake() const { return liveTake_; }
    bool isVoiceoverLocked() const { return isVoiceoverLocked_; }
    void setVoiceoverLocked(bool locked);
    bool micBannerDismissed() const { return micBannerDismissed_; }
    // The silent-microphone banner: a silent microphone, not dismissed.
    bool showsMicBanner() const { return micAudioStatus_ == MicAudioStatus::silent && !micBannerDismissed_; }
    const std::optional<std::string>& addingClipName() const { return addingClipName_; }
    const std::optional<std::string>& addClipError() const { return addClipError_; }
    bool showsLibraryPicker() const { return showsLibraryPicker_; }
    const std::optional<std::string>& addingAudioName() const { return addingAudioName_; }
    AudioRow addingAudioRow() const { return addingAudioRow_; }
    bool showsMusicLibrary() const { return showsMusicLibrary_; }
    // The views' own switches: each announces its change.
    void setMicBannerDismissed(bool dismissed) { assign(micBannerDismissed_, dismissed); }
    void setShowsMusicLibrary(bool shows) { assign(showsMusicLibrary_, shows); }
    // The recording picker sheet: opened by the timeline's add-clip menu, closed by the sheet however it closes.
    void setShowsLibraryPicker(bool shows) { assign(showsLibraryPicker_, shows); }
    // The "That couldn't be added" alert's text (a refused drop, a failed import or music fit); none when the
    // alert is dismissed.
    void setAddClipError(std::optional<std::string> message) { assign(addClipError_, std::move(message)); }
    // The clip import under way, by its name; starting one clears the last import's error.
    void setAddingClip(std::optional<std::string> name);
    // The audio or music import under way, by its name, and the row it goes to; starting one clears the last
    // import's error.
    void setAddingAudio(std::optional<std::string> name, AudioRow row = AudioRow::voice);
    // Announces a change the coordinator does not announce itself (a selection kept here, a loader's result).
    void announce() { emit changed(); }

    const std::string& sourceName() const { return sourceName_; }
    std::optional<std::int64_t> sourceByteSize() const { return sourceByteSize_; }
    MicAudioStatus micAudioStatus() const { return micAudioStatus_; }
    const std::optional<Failure>& failure() const { return failure_; }
    bool hasFacecam() const { return hasFacecam_; }
    const std::optional<std::string>& projectId() const { return projectId_; }
    Editor::EditorCoordinator* coordinator() const { return coordinator_.get(); }
    // The export and share state and its actions; it announces its own changes.
    EditorExportModel& exportModel() const { return *export_; }
    // The transcript, its panel's switch and its selection; it announces its own changes.
    EditorTranscriptModel& transcript() const { return *transcript_; }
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

    // --- Values the clip, sound, adding and transcript actions read and keep (EditorClipActions,
    // EditorSoundActions, EditorMediaActions, EditorTranscriptActions)

    using ClipMute = EditorClipMute;
    // What the sound tab edits.
    struct SoundTarget {
        enum class Kind { video, voice, music, several, none };
        Kind kind = Kind::none;
        std::optional<Editor::EditorClip> clip;           // video
        std::optional<Editor::EditorAudioClip> audioClip; // voice, music
        int count = 0;                                    // several
        bool operator==(const SoundTarget&) const = default;
    };
    using LibraryRecording = EditorLibraryRecording;
    // The window is closing: a clip, audio or music import still running adds nothing and removes what it copied.
    // Also run when the model goes.
    void cancelImports() { importsCancelled_ = true; }
    bool importsCancelled() const { return importsCancelled_; }

signals:
    // Any published state changed, or the coordinator changed.
    void changed();

private:
    template <typename Value>
    void assign(Value& field, Value value) {
        field = std::move(value);
        announce();
    }

    // Published state
    LoadPhase phase_;
    bool micBannerDismissed_ = false;
    EditorInspectorTab activeTab_ = EditorInspectorTab::zoom;
    std::optional<std::string> autosaveFailure_;
    std::optional<LiveTake> liveTake_;
    bool isVoiceoverLocked_ = false;
    std::optional<std::string> editorNotice_;
    std::optional<std::string> addingAudioName_;
    AudioRow addingAudioRow_ = AudioRow::voice;
    // Held here for the clip, sound and adding actions and the panels they open.
    std::optional<std::string> addingClipName_;
    std::optional<std::string> addClipError_;
    bool showsLibraryPicker_ = false;
    bool showsMusicLibrary_ = false;

    // Plain state
    std::string sourceName_;
    std::optional<std::int64_t> sourceByteSize_;
    MicAudioStatus micAudioStatus_;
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
    bool importsCancelled_ = false;
};

} // namespace App
