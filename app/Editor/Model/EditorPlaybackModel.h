#pragma once

// The editor window's preview playback: the player, the audio tail, the playhead's time, whether it plays and the
// preview's muting. It announces its own changes on `changed`, which fires on every time tick while playing: the
// transport bar, the timeline's playhead, the canvas and the tool rail's split button draw it, and nothing else
// should listen.
//
// Preview rebuilds are numbered. Only the newest rebuild installs its item: an older one that finishes late
// (its timeline is already gone) is dropped, so the player never goes back to an older edit's pictures. The time
// observer ignores the player while any rebuild is in flight, not just the first, because each install starts
// the item from 0 before it seeks. The audio tail (the player of the voice and music rows past the video's end)
// is tied to the timeline it was built for: a rebuild discards it, and a tail whose build began before the
// rebuild is thrown away when it arrives.
//
// While a voiceover take records, the project plays under it (silent if the take asks) and the playhead follows
// the take, not the player.
//
// Main thread only: every member, observer and task runs there. Media is read by the coordinator on the pool.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QObject>
#include <QPointer>

#include "Editor/Coordinator/EditorCoordinator.h"
#include "Platform/media/player/Player.h"
#include "app/Editor/Model/ScrubSeeks.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace App {

class EditorPlaybackModel : public QObject {
    Q_OBJECT

public:
    // What playback asks of the rest of the editor.
    struct Timeline {
        // The timeline's whole length: the video, the voice and music rows and a live take.
        std::function<double()> length;
        // Keeps the moving playhead in view.
        std::function<void()> revealPlayhead;
    };

    // Takes the player (none for a window that could not open its recording); `coordinator` outlives the model.
    // `ready`: the recording is open for editing, so it can play.
    EditorPlaybackModel(Editor::EditorCoordinator* coordinator, std::unique_ptr<Platform::Player> player, bool ready,
                        double currentTime, Timeline timeline, QObject* parent = nullptr);
    ~EditorPlaybackModel() override;

    double currentTime() const { return currentTime_; }
    bool isPlaying() const { return isPlaying_; }
    void setPlaying(bool playing);
    // The preview's own muting (the tail's too).
    bool isMuted() const { return isMuted_; }
    void setMuted(bool muted);
    // Whether the preview and the tail should be silent now (the preview's muting, or a take that mutes the project).
    bool previewWantsSilence() const;
    bool isRecordingTake() const { return isRecordingTake_; }
    bool inTail() const { return inTail_; }
    Platform::Player* player() const { return player_.get(); }
    // The tail's player, once built; for the views and tests.
    Platform::Player* tailPlayer() const;

    void togglePlay();
    void seek(double time);
    // A seek of a scrub (the playhead dragged): the playhead follows at once, the paused player shows the newest
    // time asked for as soon as it has shown the last one (see ScrubSeeks). While playing it is a seek.
    void scrub(double time);
    // Moves the playhead without seeking the player: for an edit whose after-edit rebuild then seeks it there, and
    // for a take's growing end.
    void placePlayhead(double time);
    void stepPlayhead(double step);
    QCoro::Task<void> rebuild(bool resumePlaying);
    // Whether a rebuild is in flight; the time observer waits for all of them.
    bool isRebuilding() const { return rebuildsInFlight_ > 0; }
    // The number of the newest rebuild started and of the rebuild whose item the player shows (0: the first item).
    std::uint64_t latestGeneration() const { return latestRebuild_; }
    std::uint64_t installedGeneration() const { return installedRebuild_; }

    // A voiceover take starts at `start`: the project plays from there, silent when `muteProject`.
    void beginTake(double start, bool muteProject);
    void endTake();

signals:
    void changed();
    // The player now shows the item of that rebuild.
    void previewInstalled(std::uint64_t generation);

private:
    struct AudioTail;

    void setCurrentTime(double time);
    void observe(Platform::Player& player);
    void observePreview(double time);
    double videoEnd() const;
    bool reachedVideoEnd(double time) const;
    void pause();
    void resume();
    void startAudioTail(double time);
    static QCoro::Task<void> handOverToTail(QPointer<EditorPlaybackModel> self, double time);
    QCoro::Task<AudioTail*> audioTail();
    void tailTick(double time);
    void dropAudioTail();
    void applyMuting();
    static QCoro::Task<void> runRebuild(QPointer<EditorPlaybackModel> self, bool resumePlaying);

    Editor::EditorCoordinator* coordinator_;
    std::unique_ptr<Platform::Player> player_;
    bool ready_;
    Timeline timeline_;
    double currentTime_ = 0;
    bool isPlaying_ = false;
    bool isMuted_ = false;
    bool isRecordingTake_ = false;
    bool takeMutesProject_ = false;
    std::unique_ptr<ScrubSeeks> scrubSeeks_;
    std::optional<int> timeObserver_;
    std::uint64_t latestRebuild_ = 0;
    std::uint64_t installedRebuild_ = 0;
    int rebuildsInFlight_ = 0;
    std::unique_ptr<AudioTail> tail_;
    // Raised by every drop of the tail: a tail whose build began under an older value belongs to a gone timeline.
    std::uint64_t tailEpoch_ = 0;
    bool inTail_ = false;
};

} // namespace App
