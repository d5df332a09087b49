#include "app/Modes/EditorRenderStates.h"

#include "Editor/Captions/TranscriptionError.h"
#include "app/Editor/Captions/EditorTranscriptActions.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Sound/VoiceoverTexts.h"

#include <cmath>
#include <utility>

namespace App::EditorRenderStates {
namespace {

using Coordinator = Editor::EditorCoordinator;
using Edit = std::function<void(Coordinator&)>;
using Tab = EditorInspectorTab;
using Phase = Editor::EditorLoadPhase;

// Names of the fixture's captioned and cleaned job, as the queues show them.
constexpr const char* cleanupJobName = "the recording";
constexpr const char* captionJobName = "the recording (microphone)";

// Steps of the coordinator edits, each one call on the loaded coordinator, run in the order a state lists them.
namespace Step {

Edit split(double time) {
    return [time](Coordinator& coordinator) { coordinator.clips().splitAtOutputTime(time); };
}

Edit select(double time) {
    return [time](Coordinator& coordinator) { coordinator.clips().selectClipAtOutputTime(time); };
}

std::optional<QUuid> clipID(const Coordinator& coordinator, std::size_t position) {
    std::vector<Editor::EditorClip> clips = coordinator.clips().clips();
    if (position >= clips.size()) return std::nullopt;
    return clips[position].clipID;
}

// The clip at that position of the clip list, read when the step runs (after the state's splits).
Edit sound(std::size_t position, double micVolume, bool micMuted, bool cleanup) {
    return [=](Coordinator& coordinator) {
        std::optional<QUuid> id = clipID(coordinator, position);
        if (!id) return;
        Editor::TimelineRecordingSound sound;
        sound.micVolume = micVolume;
        sound.micMuted = micMuted;
        sound.systemVolume = 1.0;
        sound.systemMuted = false;
        sound.voiceCleanup = cleanup;
        coordinator.audio().setClipSound(*id, sound);
    };
}

Edit cameraLayout(std::size_t position, Editor::TimelineCameraLayout layout) {
    return [=](Coordinator& coordinator) {
        if (std::optional<QUuid> id = clipID(coordinator, position))
            coordinator.clips().setClipCameraLayout(*id, layout);
    };
}

Edit addToSelection(std::size_t position) {
    return [=](Coordinator& coordinator) {
        if (std::optional<QUuid> id = clipID(coordinator, position))
            coordinator.clips().toggleSelected(Editor::TimelineSelectedItem::clip(*id));
    };
}

Edit transcript() {
    return [](Coordinator& coordinator) { coordinator.captions().previewTranscript(sampleTranscript()); };
}

Edit captionsOn() {
    return [](Coordinator& coordinator) { coordinator.captions().setCaptionsOn(true); };
}

Edit captionStyle(Editor::TimelineCaptionStyle style) {
    return [style](Coordinator& coordinator) { coordinator.captions().setCaptionStyle(style); };
}

Edit deleteSpan(double lower, double upper) {
    return [=](Coordinator& coordinator) { coordinator.timeline().deleteOutputSpan(lower, upper); };
}

// The first automatic zoom region, edited; nothing when the fixture gave no zooms.
void editFirstZoom(Coordinator& coordinator) {
    std::vector<Editor::EditorZoomPill> pills = coordinator.zooms().zoomPills();
    if (pills.empty()) return;
    coordinator.zooms().selectZoom(pills.front().id);
    coordinator.zooms().setSelectedZoomAmount(2.2);
    coordinator.zooms().setSelectedZoomSoftness(0.7);
    coordinator.zooms().setSelectedZoomFollowsCursor(true);
}

// The second background of the offered list; a name the coordinator refuses leaves the background as it was.
void secondBackground(Coordinator& coordinator) {
    std::vector<std::string> names = Editor::EditorLook::backgroundNames();
    if (names.size() < 2) return;
    try {
        coordinator.look().applyBackground(names[1]);
    } catch (const std::exception&) {
    }
}

void facecamMoved(Coordinator& coordinator) {
    coordinator.look().setFacecamAnchor("top-left");
    coordinator.look().setFacecamShape("rounded");
    coordinator.look().setFacecamSizePercent(34);
}

// The words "how the onboarding" cut out the way the transcript panel cuts them.
void removeWords(Coordinator& coordinator) {
    Editor::TranscriptSpan cut =
        coordinator.captions().transcriptCut({0.8, 1.6}, coordinator.captions().transcriptParagraphs());
    if (cut.upper - cut.lower > 0.001) coordinator.timeline().deleteOutputSpan(cut.lower, cut.upper);
}

Edit all(std::vector<Edit> steps) {
    return [steps = std::move(steps)](Coordinator& coordinator) {
        for (const Edit& step : steps) step(coordinator);
    };
}

} // namespace Step

// The still render is taken at once: the transcript is built here rather than on the pool.
void showTranscript(EditorViewModel& model) {
    model.transcript().setShowsTranscript(true);
    model.transcript().refresh();
}

// The second to the fourth transcript item selected by a drag; only the panel when there are fewer items.
void selectTranscriptWords(EditorViewModel& model) {
    showTranscript(model);
    const std::vector<Editor::TranscriptItem> items = model.transcript().items();
    if (items.size() >= 4) EditorTranscriptActions::dragTranscript(model, items[1], items[3]);
}

void transcriptPending(EditorViewModel& model) {
    showTranscript(model);
    model.captionJobs().setPreviewStatus(Editor::CaptionJobs::Status::transcribing(captionJobName, 1, 1, 0.4),
                                         {recordingSourceKey});
    model.transcript().refresh();
}

EditorExportPhase exportPhase(EditorExportPhase::Kind kind) {
    EditorExportPhase phase;
    phase.kind = kind;
    return phase;
}

// A state with the defaults and the given name, playhead and inspector tab.
EditorRenderState state(std::string name, double time, std::optional<Tab> tab = std::nullopt) {
    EditorRenderState state;
    state.name = std::move(name);
    state.currentTime = time;
    state.tab = tab;
    return state;
}

EditorRenderState edited(std::string name, double time, std::optional<Tab> tab, std::vector<Edit> steps) {
    EditorRenderState made = state(std::move(name), time, tab);
    made.edit = Step::all(std::move(steps));
    return made;
}

EditorRenderState composited(EditorRenderState state) {
    state.composited = true;
    return state;
}

EditorRenderState withCaptions(EditorRenderState state, Editor::CaptionJobs::Status status) {
    state.captionStatus = std::move(status);
    return state;
}

EditorRenderState withView(EditorRenderState state, std::function<void(EditorViewModel&)> viewEdit) {
    state.viewEdit = std::move(viewEdit);
    return state;
}

std::vector<EditorRenderState> loadingAndTimelineStates() {
    std::vector<EditorRenderState> list;
    list.push_back(state("ready", 0));
    EditorRenderState playing = state("playing", 2.0);
    playing.isPlaying = true;
    list.push_back(playing);
    EditorRenderState analyzing = state("analyzing", 0);
    analyzing.phase = Phase::analyzing;
    list.push_back(analyzing);
    EditorRenderState noMic = state("no-mic", 0);
    noMic.micStatus = MicAudioStatus::silent;
    list.push_back(noMic);
    EditorRenderState loadError = state("load-error", 0);
    loadError.phase = Phase::failed;
    list.push_back(loadError);
    list.push_back(edited("after-trim", 0, {}, {[](Coordinator& c) { c.clips().trimStart(1.5); }}));
    EditorRenderState zoomed =
        edited("timeline-zoomed", 3.0, {}, {Step::split(2.0), Step::split(4.0), Step::select(3.0)});
    zoomed.timelineZoom = 4.0;
    list.push_back(zoomed);
    EditorRenderState zoomMax = state("timeline-zoom-max", 2.5);
    zoomMax.timelineZoom = 50.0;
    list.push_back(zoomMax);
    list.push_back(edited("after-split", 3.0, {}, {Step::split(3.0), Step::select(3.0)}));
    list.push_back(
        edited("clip-speed", 3.67, {}, {Step::split(3.0), [](Coordinator& c) { c.clips().setClipSpeed(1.5, 4.0); }}));
    list.push_back(edited("clip-selected", 4.0, {}, {Step::split(3.0), Step::select(4.0)}));
    list.push_back(edited("only-clip-selected", 1.0, {}, {Step::select(1.0)}));
    list.push_back(edited("after-clip-delete", 2.0, {},
                          {Step::split(2.0), Step::split(3.5), Step::select(2.5),
                           [](Coordinator& c) { c.clips().deleteSelectedClip(); }}));
    list.push_back(
        edited("multi-selected", 1.0, Tab::sound, {Step::split(3.0), Step::select(1.0), Step::addToSelection(1)}));
    list.push_back(edited("after-delete", 2.0, {}, {Step::deleteSpan(2.0, 3.5)}));
    list.push_back(
        edited("undo-restored", 0, {}, {Step::deleteSpan(2.0, 3.5), [](Coordinator& c) { c.timeline().undo(); }}));
    return list;
}

std::vector<EditorRenderState> lookStates() {
    std::vector<EditorRenderState> list;
    list.push_back(composited(edited("zoom-selected", 1.5, Tab::zoom, {Step::editFirstZoom})));
    list.push_back(composited(edited("background", 0.6, Tab::background, {Step::secondBackground})));
    list.push_back(composited(edited("cursor", 0.6, Tab::cursor, {[](Coordinator& c) {
                                         c.look().setCursorVisible(true);
                                         c.look().setCursorSize(3.0);
                                     }})));
    list.push_back(composited(edited("crop", 0.6, Tab::crop, {[](Coordinator& c) {
                                         c.look().applyCrop(Editor::Rect{0.2, 0.15, 0.6, 0.6});
                                     }})));
    list.push_back(composited(state("facecam", 0.6, Tab::facecam)));
    list.push_back(composited(edited("facecam-moved", 0.6, Tab::facecam, {Step::facecamMoved})));
    return list;
}

std::vector<EditorRenderState> exportStates() {
    std::vector<EditorRenderState> list;
    EditorRenderState idle = state("save-idle", 0.6);
    idle.exportPhase = exportPhase(EditorExportPhase::Kind::idle);
    list.push_back(idle);
    EditorRenderState rendering = state("save-rendering", 0.6);
    rendering.exportPhase = exportPhase(EditorExportPhase::Kind::rendering);
    rendering.exportPhase->progress = 0.62;
    rendering.exportDest = std::filesystem::path(sampleExportDestination);
    list.push_back(rendering);
    EditorRenderState done = state("save-done", 0.6);
    done.exportPhase = exportPhase(EditorExportPhase::Kind::done);
    done.exportPhase->url = sampleExportDestination;
    done.exportPhase->quality = Editor::EditorExportQuality::source;
    list.push_back(done);
    EditorRenderState failed = state("save-failed", 0.6);
    failed.exportPhase = exportPhase(EditorExportPhase::Kind::failed);
    failed.exportPhase->message = exportFailureText;
    list.push_back(failed);
    return list;
}

std::vector<EditorRenderState> soundStates() {
    using Cleanup = Editor::VoiceCleanupJobs;
    std::vector<EditorRenderState> list;
    list.push_back(state("sound-none", 0.6, Tab::sound));
    list.push_back(edited("sound", 0.6, Tab::sound, {Step::split(3.0), Step::select(1.0)}));
    EditorRenderState cleaning = edited("sound-cleaning", 0.6, Tab::sound,
                                        {Step::split(3.0), Step::sound(0, 0.6, false, true), Step::select(1.0)});
    cleaning.cleanupStatus = Cleanup::Cleaning{cleanupJobName, 1, 2, 0.42};
    list.push_back(cleaning);
    EditorRenderState cleaned =
        edited("sound-cleaned", 0.6, Tab::sound, {Step::sound(0, 1.0, true, true), Step::select(1.0)});
    cleaned.cleanupStatus = Cleanup::Ready{1};
    cleaned.cleanedKeys = {recordingSourceKey};
    list.push_back(cleaned);
    EditorRenderState failed =
        edited("sound-failed", 0.6, Tab::sound, {Step::sound(0, 1.0, false, true), Step::select(1.0)});
    failed.cleanupStatus = Cleanup::Failed{cleanupFailureText};
    list.push_back(failed);
    list.push_back(
        edited("clip-muted", 0.6, Tab::sound, {Step::split(3.0), Step::sound(1, 1.0, true, false), Step::select(4.0)}));
    list.push_back(edited("clip-quiet", 0.6, Tab::sound,
                          {Step::split(3.0), Step::sound(0, 0.3, false, false), Step::select(1.0)}));
    list.push_back(edited(
        "row-muted", 0.6, Tab::sound,
        {[](Coordinator& c) { c.audio().setRowMuted(Editor::TimelineMuteRow::clips, true); }, Step::select(1.0)}));
    return list;
}

std::vector<EditorRenderState> facecamClipStates() {
    using Layout = Editor::TimelineCameraLayout;
    std::vector<EditorRenderState> list;
    list.push_back(composited(edited("facecam-clip", 0.6, Tab::facecam, {Step::split(3.0), Step::select(1.0)})));
    list.push_back(composited(edited("facecam-clip-hidden", 0.6, Tab::facecam,
                                     {Step::split(3.0), Step::cameraLayout(0, Layout::hidden), Step::select(1.0)})));
    list.push_back(
        composited(edited("facecam-clip-fullscreen", 1.0, Tab::facecam,
                          {Step::split(3.0), Step::cameraLayout(0, Layout::fullScreen), Step::select(1.0)})));
    return list;
}

std::vector<EditorRenderState> captionStates() {
    using Status = Editor::CaptionJobs::Status;
    using Style = Editor::TimelineCaptionStyle;
    std::vector<EditorRenderState> list;
    list.push_back(
        withCaptions(composited(edited("captions-box", 1.2, Tab::captions, {Step::captionsOn(), Step::transcript()})),
                     Status::ready()));
    list.push_back(
        withCaptions(composited(edited("captions-outline", 1.2, Tab::captions,
                                       {Step::captionsOn(), Step::transcript(), Step::captionStyle(Style::outline)})),
                     Status::ready()));
    list.push_back(
        withCaptions(composited(edited("captions-plain", 1.2, Tab::captions,
                                       {Step::captionsOn(), Step::transcript(), Step::captionStyle(Style::plain)})),
                     Status::ready()));
    list.push_back(withCaptions(edited("captions-transcribing", 0.6, Tab::captions, {Step::captionsOn()}),
                                Status::transcribing(captionJobName, 1, 2, 0.37)));
    std::string failure = Editor::TranscriptionError::languageUnsupported(unsupportedCaptionLanguage).what();
    list.push_back(
        withCaptions(edited("captions-failed", 0.6, Tab::captions, {Step::captionsOn()}), Status::failed(failure)));
    return list;
}

// The voiceover panel: counting in, recording, and its notes and errors.
std::vector<EditorRenderState> voiceoverStates() {
    using Phase = VoiceoverPhase;
    const std::string builtIn = "Built-in Audio Analog Stereo";
    const std::string yeti = "Yeti Stereo Microphone Analog Stereo";
    VoiceoverPanelState idle;
    idle.devices = {{"alsa_input.pci-0000_00_1f.3.analog-stereo", builtIn},
                    {"alsa_input.usb-Blue_Yeti-00.analog-stereo", yeti}};
    idle.micName = builtIn;
    idle.micInUse = idle.devices[0].id;
    idle.level = 0.42;
    idle.inputVolume = 80;
    VoiceoverPanelState countdown = idle;
    countdown.phase = Phase::countdown(2);
    countdown.status = "Starting in 2\u2026";
    countdown.level = 0.6;
    VoiceoverPanelState recording = idle;
    recording.phase = {Phase::Kind::recording, 0};
    recording.status = "Recording Voiceover 2";
    recording.elapsed = 74.36;
    recording.level = 0.95;
    recording.inputVolume = 100;
    recording.muteProject = false;
    VoiceoverPanelState notes = idle;
    notes.micName = yeti;
    notes.micInUse = notes.devices[1].id;
    notes.status = "Saved as Voiceover 1";
    notes.micNote = VoiceoverTexts::echoNote(true, false, yeti, builtIn);
    notes.warning = VoiceoverTexts::explain(
        CaptureEngine::VoiceoverTakeResult{"/t/take.m4a", 8.0, -52, CaptureEngine::VoiceoverStopReason::diskFull()},
        true);
    VoiceoverPanelState failed = idle;
    failed.devices.resize(1);
    failed.chosenMicDisconnected = true;
    failed.micName = "No microphone";
    failed.level = 0;
    failed.micError = "No microphone is connected.";
    failed.echoReduction = false;
    std::vector<EditorRenderState> list;
    for (auto& [name, panel] : {std::pair{"voiceover-idle", idle},
                                {"voiceover-countdown", countdown},
                                {"voiceover-recording", recording},
                                {"voiceover-notes", notes},
                                {"voiceover-error", failed}}) {
        EditorRenderState made = state(name, 0);
        made.voiceover = panel;
        list.push_back(std::move(made));
    }
    return list;
}

std::vector<EditorRenderState> transcriptStates() {
    using Status = Editor::CaptionJobs::Status;
    std::vector<EditorRenderState> list;
    list.push_back(
        withCaptions(withView(edited("transcript", 1.2, {}, {Step::transcript()}), showTranscript), Status::ready()));
    list.push_back(
        withCaptions(withView(edited("transcript-selected", 0.4, {}, {Step::transcript()}), selectTranscriptWords),
                     Status::ready()));
    list.push_back(withCaptions(
        withView(edited("transcript-removed", 0.4, {}, {Step::transcript(), Step::removeWords}), showTranscript),
        Status::ready()));
    list.push_back(
        withCaptions(withView(edited("transcript-muted", 0.4, {},
                                     {Step::transcript(), Step::split(2.3), Step::sound(0, 1.0, true, false)}),
                              showTranscript),
                     Status::ready()));
    list.push_back(withView(state("transcript-pending", 0.4), transcriptPending));
    list.push_back(edited("zoom-auto-off", 0.6, Tab::zoom, {[](Coordinator& c) { c.zooms().setAutoZoomsOn(false); }}));
    return list;
}

} // namespace

std::vector<Editor::EditorCoordinator::PreviewWord> sampleTranscript() {
    return {{0.4, 0.8, "Here's"},      {0.8, 1.0, "how"},    {1.0, 1.15, "the"},
            {1.15, 1.6, "onboarding"}, {1.6, 2.1, "works."}, {2.6, 3.0, "First,"},
            {3.0, 3.3, "open"},        {3.3, 3.5, "the"},    {3.5, 4.0, "settings."}};
}

std::vector<EditorRenderState> all() {
    std::vector<EditorRenderState> list;
    for (auto group : {loadingAndTimelineStates, lookStates, exportStates, soundStates, voiceoverStates,
                       facecamClipStates, captionStates, transcriptStates}) {
        std::vector<EditorRenderState> states = group();
        list.insert(list.end(), std::make_move_iterator(states.begin()), std::make_move_iterator(states.end()));
    }
    return list;
}

} // namespace App::EditorRenderStates
