#pragma once

// The fixed states in which "render-editor" draws the editor window over its fixture: how each state's view model
// is made (load phase, microphone, playhead, playing), the edits applied to the freshly loaded coordinator, the
// inspector tab, whether the canvas shows the fully composited frame, and the preview values forced onto the model
// (export phase, clean-up and caption job statuses, timeline zoom, transcript panel) before it is drawn. The voiceover
// states draw the voiceover panel alone, over values of its own.
//
// Every time is in seconds of output time and lies within the fixture's six seconds. Edits that pick an element by
// position (the first or second clip, the first zoom region, the second background) skip their step when the
// element is missing, so a state still renders over a fixture that lacks it.
//
// Main thread only: the list, both closures and everything they call.

#include "Editor/Audio/VoiceCleanupJobs.h"
#include "Editor/Captions/CaptionJobs.h"
#include "Editor/Session/EditorOpening.h"
#include "app/Editor/Model/EditorValueTypes.h"
#include "app/Editor/Sound/VoiceoverPanelState.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace App {

class EditorViewModel;

struct EditorRenderState {
    std::string name; // unique in the list; part of the file names
    Editor::EditorLoadPhase phase = Editor::EditorLoadPhase::ready;
    std::optional<MicAudioStatus> micStatus = MicAudioStatus::audible; // none: the fixture's own
    double currentTime = 0;                                            // the playhead, seconds of output time
    bool isPlaying = false;
    // Applied by the view model's factory to the loaded coordinator before the model is built.
    std::function<void(Editor::EditorCoordinator&)> edit;
    std::optional<EditorInspectorTab> tab;
    // The canvas shows the coordinator's composited frame instead of a plain poster frame of the screen video.
    bool composited = false;
    std::optional<EditorExportPhase> exportPhase;
    std::optional<std::filesystem::path> exportDest;
    std::optional<double> timelineZoom;
    std::optional<Editor::VoiceCleanupJobs::Status> cleanupStatus;
    std::optional<Editor::CaptionJobs::Status> captionStatus;
    std::set<std::string> cleanedKeys; // with `cleanupStatus`
    // Applied to the finished model just before the export preview and the canvas image.
    std::function<void(EditorViewModel&)> viewEdit;
    // Set, the picture is the voiceover panel showing these values instead of the window.
    std::optional<VoiceoverPanelState> voiceover;
};

namespace EditorRenderStates {

// The sample values the states show.
inline constexpr const char* sampleExportDestination = "/Users/you/Movies/Onboarding walkthrough.mp4";
inline constexpr const char* exportFailureText =
    "The disk is out of space \u2014 the file was not written. Your project is untouched.";
inline constexpr const char* cleanupFailureText =
    "Not enough disk space to clean \u201CVoiceover 2\u201D (1.4 GB free).";
inline constexpr const char* recordingSourceKey = "primary";
inline constexpr const char* unsupportedCaptionLanguage = "Klingon";

// The nine words of the sample transcript, with half a second of silence after "works.".
std::vector<Editor::EditorCoordinator::PreviewWord> sampleTranscript();

// The 53 states in drawing order; a new list on every call.
std::vector<EditorRenderState> all();

} // namespace EditorRenderStates

} // namespace App
