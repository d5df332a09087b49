#pragma once

// What the editor's timeline draws, read from the window's smaller models in one pure step: the visible window of
// output time, the playhead, the video clips with their thumbnails, the zoom regions, the voice and music clips with
// the sound levels behind their waveforms, what is selected and what is being imported. The timeline widget rebuilds
// from this value alone; its own drag and hover state lives in the widget.

#include "Editor/Audio/SourceSoundLevels.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Session/EditorOpening.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <QImage>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Editor {
class EditorCoordinator;
}

namespace App {

class EditorPlaybackModel;
class EditorSoundModel;
class EditorTimelineViewModel;

struct EditorTimelineState {
    struct Clip {
        Editor::EditorClip clip;
        std::optional<QImage> thumbnail;
        bool selected = false;
        bool muted = false; // none of its sound plays
        // How far each edge can be pulled outwards before its source runs out, in output seconds.
        std::optional<double> roomBefore;
        std::optional<double> roomAfter;
        // What of its sound is off: nothing, all, or one recording track ("Mic off", "System audio off").
        EditorClipMute mute;
        bool loading = false; // its source's sound is still being read
    };
    struct Zoom {
        Editor::EditorZoomPill pill;
        bool selected = false;
    };
    struct Audio {
        Editor::EditorAudioClip clip;
        bool selected = false;
        bool muted = false; // the clip or its row
        bool loading = false;
        std::optional<double> roomAfter;
    };

    bool ready = false;
    bool acceptsDrops = false;
    double length = 0;      // the timeline's length in seconds
    double baseLength = 30; // the length the zoom is measured against
    double start = 0;       // the time at the lane's left edge
    double span = 30;       // the seconds the lane shows
    double zoom = 1;
    double currentTime = 0;
    double frameDuration = 1.0 / 30;
    std::vector<Clip> clips;
    std::vector<Zoom> zooms;
    std::vector<Audio> voice;
    std::vector<Audio> music;
    bool showsVoiceRow = false;
    bool showsMusicRow = false;
    std::optional<EditorLiveTake> liveTake;
    // The source keys' sound levels ("primary" for the recording), behind every waveform.
    std::map<std::string, Editor::SourceSoundLevels> levels;
    std::optional<std::string> addingClipName;
    std::optional<std::string> addingAudioName;
    EditorAudioRow addingAudioRow = EditorAudioRow::voice;

    // What the window's own model publishes for the timeline, besides its smaller models.
    struct Window {
        Editor::EditorLoadPhase phase = Editor::EditorLoadPhase::ready;
        double length = 0;
        bool showsVoiceRow = false;
        bool showsMusicRow = false;
        std::optional<EditorLiveTake> liveTake;
        std::optional<std::string> addingClipName;
        std::optional<std::string> addingAudioName;
        EditorAudioRow addingAudioRow = EditorAudioRow::voice;
    };
    // The parts the timeline draws: the window's values, the project (none before it is loaded), the playhead, the
    // timeline's zoom and scroll, and the sound levels, waveforms and thumbnails.
    static EditorTimelineState make(const Window& window, const Editor::EditorCoordinator* coordinator,
                                    const EditorPlaybackModel& playback, const EditorTimelineViewModel& view,
                                    const EditorSoundModel& sound, bool acceptsDrops);
    // How the timeline marks a video clip's sound: judged against the recording tracks its source has, and all off
    // while the clips' row is muted.
    static EditorClipMute clipMute(const EditorSoundModel& sound, const Editor::EditorCoordinator* coordinator,
                                   const Editor::EditorClip& clip);
};

} // namespace App
