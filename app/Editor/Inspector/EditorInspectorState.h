#pragma once

// What the editor's inspector shows, read from the editor's model in one pure step: the open tab and, for each
// tab, the values its controls stand at and what its tiles paint. The inspector widget rebuilds from this value
// alone: no panel reads the model or the editor's tables itself.

#include "Editor/Audio/VoiceCleanupJobs.h"
#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Captions/CaptionJobs.h"
#include "Editor/Coordinator/CoordinatorValues.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/Media/EditorTimelineData.h"
#include "Editor/Timeline/TimelineCaptions.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Editor {
class EditorCoordinator;
}

namespace App {

struct EditorInspectorState {
    struct Zoom {
        bool autoZoomsOn = true;
        int autoZoomCount = 0;
        int zoomCount = 0;
        std::optional<Editor::EditorZoomInspector> selected;
        // Why automatic zooms found nothing (the pointer track is missing or unreadable).
        std::optional<std::string> autoZoomProblem;
        bool operator==(const Zoom&) const = default;
    };
    struct Background {
        // One tile: the background's id and how its sample is painted (none for "none").
        struct Choice {
            std::string name;
            std::optional<Editor::CoordinatorValues::BackgroundSwatch> swatch;
            bool operator==(const Choice&) const = default;
        };
        std::vector<Choice> choices; // the gradients, then "none"
        std::string current;         // one of their names, or "custom"
        bool operator==(const Background&) const = default;
    };
    struct Cursor {
        bool visible = false;
        std::string style;
        double size = 1;
        std::vector<Editor::CoordinatorValues::CursorStyleName> styles;
        bool operator==(const Cursor&) const = default;
    };
    struct Crop {
        Editor::Rect rect{0, 0, 1, 1}; // normalized; the whole frame without a crop
        bool hasCrop = false;
        bool operator==(const Crop&) const = default;
    };
    struct Facecam {
        bool hasCamera = false;
        std::string anchor;
        std::string shape;
        double sizePercent = 0;
        std::vector<std::string> anchors; // in the editor's order
        std::vector<std::string> shapes;
        // The selected video clip, when it has a camera: its own layout is set here.
        std::optional<Editor::EditorClip> clip;
        bool operator==(const Facecam&) const = default;
    };
    struct Sound {
        enum class Target { none, video, voice, music, several };
        Target target = Target::none;
        std::optional<Editor::EditorClip> clip;           // video
        std::optional<Editor::EditorAudioClip> audioClip; // voice, music
        int count = 0;                                    // several
        Editor::VoiceCleanupJobs::Status cleanup = Editor::VoiceCleanupJobs::Off{};
        bool cleaned = false;  // the target's voice has a cleaned copy
        bool rowMuted = false; // the row the target sits on is muted
        bool operator==(const Sound&) const = default;
    };
    struct Captions {
        bool on = false;
        Editor::TimelineCaptionStyle style = Editor::TimelineCaptionStyle::box;
        std::vector<Editor::CaptionBlock> blocks; // only while the captions tab is open
        Editor::CaptionJobs::Status status;
        bool operator==(const Captions&) const = default;
    };

    EditorInspectorTab tab = EditorInspectorTab::zoom;
    bool ready = false; // loaded and editable
    // False while the selected video clip's source has neither a microphone nor a system-audio track.
    bool soundTabEnabled = true;
    Zoom zoom;
    Background background;
    Cursor cursor;
    Crop crop;
    Facecam facecam;
    Sound sound;
    Captions captions;

    // The tab contents of a coordinator; the defaults without one. The window sets whether the project is loaded,
    // the automatic zooms' problem and the sound tab's switch from its own model.
    static EditorInspectorState make(EditorInspectorTab tab, const Editor::EditorCoordinator* coordinator,
                                     Editor::VoiceCleanupJobs::Status cleanup, std::set<std::string> cleanedKeys,
                                     Editor::CaptionJobs::Status captions);

    bool operator==(const EditorInspectorState&) const = default;
};

} // namespace App
