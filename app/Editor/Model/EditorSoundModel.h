#pragma once

// The sound of one editor window's media and the pictures of its clips: each source's sound levels (and its
// cleaned voice's), the waveforms still loading (every key a load will read is marked when the load starts, so each
// row says it is being read until its own levels come), each source's audio roles (a microphone, system audio) and the
// clips' thumbnails. The coordinator reads them on the pool; the loaders keep what arrives and skip what is
// already here or on its way. It announces its own changes on `changed`: the timeline draws the levels and the
// thumbnails, the inspector's sound tab the roles. A window closed while its sound is read stops the reading: an hour
// of it would otherwise go on taking a processor for seconds, for nobody.
//
// Main thread only.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QImage>
#include <QObject>

#include "Editor/Audio/VoiceCleanupJobs.h"
#include "Editor/Coordinator/EditorCoordinator.h"

#include <QCoroTask>

#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace App {

class EditorSoundModel : public QObject {
    Q_OBJECT

public:
    struct AudioRoles {
        bool microphone = false;
        bool systemAudio = false;
        bool operator==(const AudioRoles&) const = default;
    };

    // `coordinator` (none for a window that could not open its recording) and `voiceCleanup` outlive the model.
    EditorSoundModel(Editor::EditorCoordinator* coordinator, const Editor::VoiceCleanupJobs& voiceCleanup,
                     QObject* parent = nullptr);
    ~EditorSoundModel() override;

    // "recording" or the source id, "@", and the clip's start in its source in tenths (halves away from zero).
    static std::string thumbnailKey(const Editor::EditorClip& clip);

    // By source key ("primary", an added source's id, an audio clip's source id).
    const std::map<std::string, Editor::SourceSoundLevels>& levels() const { return levels_; }
    const std::set<std::string>& loadingWaveforms() const { return loadingWaveforms_; }
    // By voice clean-up key.
    const std::map<std::string, AudioRoles>& audioRoles() const { return audioRoles_; }
    // By `thumbnailKey`.
    const std::map<std::string, QImage>& thumbnails() const { return thumbnails_; }
    bool isLoadingWaveform(const Editor::EditorClip& clip) const;
    bool hasWaveform(const Editor::EditorClip& clip) const;
    std::optional<QImage> thumbnail(const Editor::EditorClip& clip) const;
    // Levels known before the coordinator can read them (a voiceover take's, as it was recorded).
    void setLevels(const std::string& key, Editor::SourceSoundLevels levels);

    QCoro::Task<void> loadRecordingAudioRoles();
    QCoro::Task<void> loadSourceWaveforms();
    QCoro::Task<void> loadAudioWaveforms();
    QCoro::Task<void> loadCleanedWaveforms();
    // The thumbnails of the clips not loaded yet, in the clips' order, at most `most` of them. `changed` follows a
    // twentieth of the clips at a time (each thumbnail, for a few clips): each change rebuilds the timeline's state,
    // and one per thumbnail made a long edit's loading cost the square of its clips.
    QCoro::Task<void> loadClipThumbnails(std::size_t most = std::numeric_limits<std::size_t>::max());
    // Ends once no waveform is being read (at once when none is, or when the model goes): for a caller that draws the
    // window as it will stand, never in its "being read" state.
    QCoro::Task<void> untilWaveformsRead();
    // Reads one source's levels again, replacing what is kept.
    QCoro::Task<void> reloadLevels(std::string key);

signals:
    void changed();

private:
    QCoro::Task<void> loadSoundLevels(std::vector<std::string> keys);

    Editor::EditorCoordinator* coordinator_;
    const Editor::VoiceCleanupJobs& voiceCleanup_;
    std::map<std::string, Editor::SourceSoundLevels> levels_;
    std::set<std::string> loadingWaveforms_;
    std::set<std::string> loadingCleanedWaveforms_;
    std::map<std::string, AudioRoles> audioRoles_;
    std::map<std::string, QImage> thumbnails_;
    std::set<std::string> loadingThumbnails_;
    std::stop_source reading_; // stopped as the model goes
};

} // namespace App
