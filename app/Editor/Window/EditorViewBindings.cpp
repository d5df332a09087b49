#include "app/Editor/Window/EditorViewBindings.h"

#include "PallimorCloud/PallimorConfig.h"
#include "PallimorShare/ShareController.h"
#include "app/Common/Detached.h"
#include "app/Common/DialogFolders.h"
#include "app/Common/RevealFile.h"
#include "app/Common/UserDefaults.h"
#include "app/Editor/Captions/EditorTranscriptActions.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Sound/EditorSoundActions.h"
#include "app/Editor/Sound/MusicLibraryModel.h"
#include "app/Editor/Timeline/EditorClipActions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QUrl>

#include <cmath>
#include <functional>
#include <utility>

namespace App {

namespace {

using Coordinator = Editor::EditorCoordinator;

// A callback that reaches the model only while it exists: a region may outlive its window's model for a moment
// (a queued click, a timer), and then the click does nothing.
template <typename Model, typename Body>
auto whileModelLives(Model& model, Body body) {
    return [self = QPointer<Model>(&model), body = std::move(body)](auto&&... args) {
        if (self) std::invoke(body, *self, std::forward<decltype(args)>(args)...);
    };
}

// An edit of the coordinator, once the project is ready, followed by the after-edit step. `change` returns false
// when it refused its input, and then nothing follows.
template <typename Change>
auto readyEdit(EditorViewModel& model, Change change) {
    return whileModelLives(model, [change = std::move(change)](EditorViewModel& self, auto&&... args) {
        if (self.phase() != EditorViewModel::LoadPhase::ready || !self.coordinator()) return;
        if (change(*self.coordinator(), std::forward<decltype(args)>(args)...)) self.afterEdit();
    });
}

bool bindingNumbersFinite(std::initializer_list<double> values) {
    for (double value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

std::optional<std::filesystem::path> askForExportDestination(const std::string& proposedFileName) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter("MPEG-4 movie (*.mp4)");
    dialog.setDefaultSuffix("mp4");
    auto defaults = UserDefaults::standard();
    dialog.setDirectory(QString::fromStdString(DialogFolders::start(*defaults, DialogFolders::movieExport).string()));
    dialog.selectFile(QString::fromStdString(proposedFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    std::filesystem::path chosen = dialog.selectedFiles().front().toStdString();
    DialogFolders::remember(*defaults, DialogFolders::movieExport, chosen);
    return chosen;
}

// The share link comes from the cloud service: only a web address is handed to the desktop, never a local file or
// another program's scheme.
void openShareLink(const std::optional<std::string>& link) {
    if (!link) return;
    const QUrl url(QString::fromStdString(*link), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "https" && url.scheme() != "http")) return;
    QDesktopServices::openUrl(url);
}

void bindInspectorZoomTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.setAutoZoomsOn = whileModelLives(model, &EditorClipActions::setAutoZoomsOn);
    actions.setZoomAmount = readyEdit(model, [](Coordinator& c, double amount) {
        if (!bindingNumbersFinite({amount})) return false;
        c.zooms().setSelectedZoomAmount(amount);
        return true;
    });
    actions.setZoomSoftness = readyEdit(model, [](Coordinator& c, double softness) {
        if (!bindingNumbersFinite({softness})) return false;
        c.zooms().setSelectedZoomSoftness(softness);
        return true;
    });
    actions.setZoomFollowsCursor = readyEdit(model, [](Coordinator& c, bool follows) {
        c.zooms().setSelectedZoomFollowsCursor(follows);
        return true;
    });
    actions.removeZoom = readyEdit(model, [](Coordinator& c) {
        c.zooms().removeSelectedZoom();
        return true;
    });
}

// The background and cursor tabs.
void bindInspectorLookTabs(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.applyBackground = readyEdit(model, [](Coordinator& c, const std::string& name) {
        c.look().applyBackground(name);
        return true;
    });

    actions.setCursorVisible = readyEdit(model, [](Coordinator& c, bool visible) {
        c.look().setCursorVisible(visible);
        return true;
    });
    actions.setCursorStyle = readyEdit(model, [](Coordinator& c, const std::string& style) {
        c.look().setCursorStyle(style);
        return true;
    });
    actions.setCursorSize = readyEdit(model, [](Coordinator& c, double size) {
        if (!bindingNumbersFinite({size})) return false;
        c.look().setCursorSize(size);
        return true;
    });
}

void bindInspectorCropTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.applyCrop = readyEdit(model, [](Coordinator& c, const Editor::Rect& rect) {
        if (!bindingNumbersFinite({rect.x, rect.y, rect.width, rect.height})) return false;
        c.look().applyCrop(rect);
        return true;
    });
    actions.clearCrop = readyEdit(model, [](Coordinator& c) {
        c.look().clearCrop();
        return true;
    });
}

// The facecam tab, with the clip's camera layout.
void bindInspectorFacecamTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.setFacecamShape = readyEdit(model, [](Coordinator& c, const std::string& shape) {
        c.look().setFacecamShape(shape);
        return true;
    });
    actions.setFacecamAnchor = readyEdit(model, [](Coordinator& c, const std::string& anchor) {
        c.look().setFacecamAnchor(anchor);
        return true;
    });
    actions.setFacecamSizePercent = readyEdit(model, [](Coordinator& c, double percent) {
        if (!bindingNumbersFinite({percent})) return false;
        c.look().setFacecamSizePercent(percent);
        return true;
    });
    actions.setClipCameraLayout =
        readyEdit(model, [](Coordinator& c, const QUuid& clipID, Editor::TimelineCameraLayout layout) {
            c.clips().setClipCameraLayout(clipID, layout);
            return true;
        });
}

void bindInspectorSoundTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.setClipMicVolume = whileModelLives(model, &EditorSoundActions::setClipMicVolume);
    actions.setClipMicMuted = whileModelLives(model, &EditorSoundActions::setClipMicMuted);
    actions.setClipSystemVolume = whileModelLives(model, &EditorSoundActions::setClipSystemVolume);
    actions.setClipSystemMuted = whileModelLives(model, &EditorSoundActions::setClipSystemMuted);
    actions.setClipVoiceCleanup = whileModelLives(model, &EditorSoundActions::setClipVoiceCleanup);
    actions.setAudioClipVolume = readyEdit(model, [](Coordinator& c, const QUuid& id, double volume) {
        if (!bindingNumbersFinite({volume})) return false;
        c.audio().setAudioClipVolume(id, volume);
        return true;
    });
    actions.setAudioClipMuted = readyEdit(model, [](Coordinator& c, const QUuid& id, bool muted) {
        c.audio().setAudioClipMuted(id, muted);
        return true;
    });
    actions.setAudioClipCleanup = readyEdit(model, [](Coordinator& c, const QUuid& id, bool on) {
        c.audio().setAudioClipCleanup(id, on);
        return true;
    });
    actions.applySoundToAllClips = whileModelLives(model, &EditorSoundActions::applySoundToAllClips);
    actions.fitSelectedMusicToVideo = whileModelLives(
        model, [](EditorViewModel& self) { runDetached(EditorSoundActions::fitSelectedMusicToVideo(self)); });
}

void bindInspectorCaptionsTab(EditorInspectorActions& actions, EditorViewModel& model) {
    actions.setCaptionsOn = readyEdit(model, [](Coordinator& c, bool on) {
        c.captions().setCaptionsOn(on);
        return true;
    });
    actions.setCaptionStyle = readyEdit(model, [](Coordinator& c, Editor::TimelineCaptionStyle style) {
        c.captions().setCaptionStyle(style);
        return true;
    });
    actions.editCaption =
        readyEdit(model, [](Coordinator& c, const Editor::CaptionBlock& block, const std::string& text) {
            c.captions().editCaption(block, text);
            return true;
        });
}

void bindTimelinePlayhead(EditorTimelineActions& actions, EditorViewModel& model) {
    actions.seek = whileModelLives(model, [](EditorViewModel& self, double time) {
        if (bindingNumbersFinite({time})) self.playback().seek(time);
    });
    actions.scrub = whileModelLives(model, [](EditorViewModel& self, double time) {
        if (bindingNumbersFinite({time})) self.playback().scrub(time);
    });
    actions.selectClip = whileModelLives(model, &EditorClipActions::selectClip);
    actions.selectZoom = whileModelLives(model, &EditorClipActions::selectZoom);
    actions.selectAudioClip = whileModelLives(model, &EditorClipActions::selectAudioClip);
    actions.toggleSelection = whileModelLives(model, &EditorClipActions::toggleSelection);
}

void bindTimelineEdits(EditorTimelineActions& actions, EditorViewModel& model) {
    actions.trimClip = whileModelLives(model, &EditorClipActions::trimClip);
    actions.moveClip = readyEdit(model, [](Coordinator& c, int index, int toIndex) {
        if (index == toIndex) return false;
        c.clips().moveClip(index, toIndex);
        return true;
    });
    // The coordinator edits the selected region: the dragged one becomes the selection first (no edit of its own).
    actions.setZoomSpan = whileModelLives(model, [](EditorViewModel& self, const QUuid& id, double start, double end) {
        if (self.phase() != EditorViewModel::LoadPhase::ready || !self.coordinator()) return;
        if (!bindingNumbersFinite({start, end})) return;
        EditorClipActions::selectZoom(self, id);
        self.coordinator()->zooms().setSelectedZoomSpan(start, end);
        self.afterEdit();
    });
    actions.trimAudioClip = readyEdit(model, [](Coordinator& c, const QUuid& id, bool leadingEdge, double time) {
        if (!bindingNumbersFinite({time})) return false;
        c.audio().trimAudioClip(id, leadingEdge, time);
        return true;
    });
    actions.moveAudioClip = readyEdit(model, [](Coordinator& c, const QUuid& id, double toStart) {
        if (!bindingNumbersFinite({toStart})) return false;
        c.audio().moveAudioClip(id, toStart);
        return true;
    });
}

// The visible span, its zoom, and the selected clip's speed.
void bindTimelineViewport(EditorTimelineActions& actions, EditorViewModel& model) {
    actions.scrollTo = whileModelLives(model, [](EditorViewModel& self, double start) {
        if (!bindingNumbersFinite({start})) return;
        self.timelineView().setStart(start);
        self.timelineView().clamp();
    });
    actions.setZoom = whileModelLives(model, [](EditorViewModel& self, double zoom) {
        if (bindingNumbersFinite({zoom})) self.timelineView().setZoom(zoom, std::nullopt);
    });
    actions.setClipSpeed = whileModelLives(model, [](EditorViewModel& self, double speed) {
        if (bindingNumbersFinite({speed})) EditorClipActions::setClipSpeed(self, speed);
    });
}

void bindTimelineAdditions(EditorTimelineActions& actions, EditorViewModel& model) {
    using Row = EditorTimelineActions::DropRow;
    actions.dropFile =
        whileModelLives(model, [](EditorViewModel& self, const std::filesystem::path& file, Row row, double time) {
            if (!bindingNumbersFinite({time})) return;
            switch (row) {
            case Row::video:
                return runDetached(EditorMediaActions::addDroppedVideo(self, file, time));
            case Row::voice:
                return runDetached(EditorMediaActions::addAudio(self, file, time));
            case Row::music:
                return runDetached(EditorMediaActions::addMusic(self, file));
            }
        });
    actions.refuseDrop = whileModelLives(
        model, [](EditorViewModel& self, const std::string& message) { self.setAddClipError(message); });

    actions.addClipFromComputer = whileModelLives(
        model, [](EditorViewModel& self) { runDetached(EditorMediaActions::addClipFromComputer(self)); });
    actions.openLibraryPicker = whileModelLives(model, [](EditorViewModel& self) { self.setShowsLibraryPicker(true); });
    actions.openMusicLibrary = whileModelLives(model, [](EditorViewModel& self) { self.setShowsMusicLibrary(true); });
    actions.addAudioFromComputer = whileModelLives(model, [](EditorViewModel& self) {
        runDetached(EditorMediaActions::addAudioFromComputer(self, std::nullopt));
    });
    actions.addMusicFromComputer = whileModelLives(
        model, [](EditorViewModel& self) { runDetached(EditorMediaActions::addMusicFromComputer(self)); });
    // Without a voiceover panel (the still render, a window that has none) the menu greys its item.
    if (model.openVoiceover)
        actions.recordVoiceover = whileModelLives(model, [](EditorViewModel& self) {
            if (self.openVoiceover) self.openVoiceover();
        });
    actions.pointerMoved = whileModelLives(model.timelineView(), &EditorTimelineViewModel::setPointer);
}

} // namespace

std::function<std::optional<std::filesystem::path>(const std::string&)> EditorViewBindings::chooseExportDestination =
    askForExportDestination;

EditorCanvasState EditorViewBindings::canvasState(const EditorViewModel& model) {
    return EditorCanvasState::make(model.phase(), model.playback(), model.failure());
}

EditorInspectorState EditorViewBindings::inspectorState(EditorViewModel& model) {
    EditorInspectorState state =
        EditorInspectorState::make(model.activeTab(), model.coordinator(), model.voiceCleanup().status(),
                                   model.voiceCleanup().cleanedKeys(), model.captionJobs().status());
    state.ready = model.phase() == EditorViewModel::LoadPhase::ready && model.coordinator();
    state.zoom.autoZoomProblem = EditorClipActions::autoZoomProblemMessage(model);
    state.soundTabEnabled = EditorSoundActions::soundTabEnabled(model);
    return state;
}

EditorTimelineState EditorViewBindings::timelineState(const EditorViewModel& model, bool acceptsDrops) {
    const EditorTimelineState::Window window{.phase = model.phase(),
                                             .length = model.timelineLength(),
                                             .showsVoiceRow = model.showsVoiceRow(),
                                             .showsMusicRow = model.showsMusicRow(),
                                             .liveTake = model.liveTake(),
                                             .addingClipName = model.addingClipName(),
                                             .addingAudioName = model.addingAudioName(),
                                             .addingAudioRow = model.addingAudioRow()};
    return EditorTimelineState::make(window, model.coordinator(), model.playback(), model.timelineView(), model.sound(),
                                     acceptsDrops);
}

EditorHeaderActions EditorViewBindings::header(EditorViewModel& model) {
    EditorHeaderActions actions;
    actions.undo = whileModelLives(model, [](EditorViewModel& self) {
        if (!self.coordinator() || !self.coordinator()->timeline().canUndo()) return;
        self.coordinator()->timeline().undo();
        self.afterEdit();
    });
    actions.redo = whileModelLives(model, [](EditorViewModel& self) {
        if (!self.coordinator() || !self.coordinator()->timeline().canRedo()) return;
        self.coordinator()->timeline().redo();
        self.afterEdit();
    });
    actions.saveToFile = whileModelLives(model.exportModel(), &EditorExportModel::openExportPanel);
    actions.share = whileModelLives(model.exportModel(), &EditorExportModel::openSharePanel);
    return actions;
}

EditorToolRailActions EditorViewBindings::toolRail(EditorViewModel& model) {
    EditorToolRailActions actions;
    actions.toggleTranscript = whileModelLives(model, [](EditorViewModel& self) {
        self.transcript().setShowsTranscript(!self.transcript().showsTranscript());
    });
    actions.split = whileModelLives(model, &EditorClipActions::splitAtPlayhead);
    // The playhead is read at the click, so the zoom lands where the playhead stands then, also while playing.
    actions.addZoom = whileModelLives(model, [](EditorViewModel& self) {
        if (self.phase() != EditorViewModel::LoadPhase::ready || !self.coordinator()) return;
        self.coordinator()->zooms().addManualZoom(self.playback().currentTime());
        self.afterEdit();
    });
    return actions;
}

EditorCanvasActions EditorViewBindings::canvas(EditorViewModel& model) {
    EditorCanvasActions actions;
    actions.togglePlay = whileModelLives(model.playback(), &EditorPlaybackModel::togglePlay);
    actions.reveal = [](const std::filesystem::path& file) { revealFile(file); };
    // The failure notice's "Try again" stays without an action: reopening belongs to the window's opening flow.
    return actions;
}

TranscriptPanelActions EditorViewBindings::transcript(EditorViewModel& model) {
    TranscriptPanelActions actions;
    actions.click = whileModelLives(model, &EditorTranscriptActions::clickTranscriptItem);
    actions.drag = whileModelLives(model, &EditorTranscriptActions::dragTranscript);
    actions.restore = whileModelLives(model, &EditorTranscriptActions::restore);
    actions.fixWord = whileModelLives(model, &EditorTranscriptActions::fixTranscriptWord);
    return actions;
}

EditorExportPanelActions EditorViewBindings::exportPanel(EditorViewModel& model) {
    EditorExportPanelActions actions;
    EditorExportModel& exporting = model.exportModel();
    actions.close = whileModelLives(exporting, &EditorExportModel::closeExportPanel);
    actions.setQuality = whileModelLives(exporting, &EditorExportModel::setQuality);
    actions.chooseDestinationAndExport = [self = QPointer<EditorExportModel>(&exporting)] {
        if (!self || !chooseExportDestination) return;
        auto destination = chooseExportDestination(EditorExportPanelState::fileNameFor(self->sourceName()));
        // The save panel turned the event loop: the window may have closed meanwhile.
        if (!destination || !self) return;
        runDetached(self->startExport(*destination));
    };
    actions.cancelExport = whileModelLives(exporting, &EditorExportModel::cancelExport);
    actions.reveal = [](const std::filesystem::path& file) { revealFile(file); };
    actions.tryAgain = whileModelLives(exporting, &EditorExportModel::resetPhase);
    return actions;
}

SharePanelActions EditorViewBindings::sharePanel(EditorViewModel& model) {
    using Controller = PallimorShare::ShareController;
    // The share controller's long runs are started and left to run; it outlives none of them on purpose.
    EditorExportModel& exporting = model.exportModel();
    auto onController = [&exporting](auto body) {
        return whileModelLives(exporting, [body](EditorExportModel& self) {
            if (Controller* controller = self.shareController()) body(*controller);
        });
    };
    SharePanelActions actions;
    actions.close = whileModelLives(exporting, &EditorExportModel::closeSharePanel);
    actions.signIn = whileModelLives(exporting, [](EditorExportModel& self) { runDetached(self.signInToShare()); });
    actions.share = onController([](Controller& controller) { runDetached(controller.share()); });
    actions.reshare = onController([](Controller& controller) { runDetached(controller.reshare()); });
    actions.retry = onController([](Controller& controller) { runDetached(controller.retry()); });
    actions.copyLink = onController([](Controller& controller) { controller.copyCurrentLink(); });
    actions.openInBrowser = onController([](Controller& controller) { openShareLink(controller.currentShareURL()); });
    actions.reveal = [](const std::filesystem::path& file) { revealFile(file); };
    actions.saveToFile = whileModelLives(exporting, &EditorExportModel::openExportPanel);
    actions.setQuality = whileModelLives(exporting, &EditorExportModel::setQuality);
    return actions;
}

EditorInspectorActions EditorViewBindings::inspector(EditorViewModel& model) {
    EditorInspectorActions actions;
    actions.selectTab = whileModelLives(model, &EditorViewModel::setActiveTab);
    bindInspectorZoomTab(actions, model);
    bindInspectorLookTabs(actions, model);
    bindInspectorCropTab(actions, model);
    bindInspectorFacecamTab(actions, model);
    bindInspectorSoundTab(actions, model);
    bindInspectorCaptionsTab(actions, model);
    return actions;
}

EditorTransportBar::Actions EditorViewBindings::transport(EditorViewModel& model) {
    EditorTransportBar::Actions actions;
    actions.togglePlay = whileModelLives(model.playback(), &EditorPlaybackModel::togglePlay);
    actions.toggleMuted = whileModelLives(model, &EditorClipActions::toggleMuted);
    actions.setClipSpeed = whileModelLives(model, [](EditorViewModel& self, double speed) {
        if (bindingNumbersFinite({speed})) EditorClipActions::setClipSpeed(self, speed);
    });
    actions.deleteSelected = whileModelLives(model, &EditorClipActions::deleteSelected);
    return actions;
}

EditorTimelineActions EditorViewBindings::timeline(EditorViewModel& model) {
    EditorTimelineActions actions;
    bindTimelinePlayhead(actions, model);
    bindTimelineEdits(actions, model);
    bindTimelineViewport(actions, model);
    bindTimelineAdditions(actions, model);
    return actions;
}

LibraryPickerActions EditorViewBindings::libraryPicker(EditorViewModel& model) {
    LibraryPickerActions actions;
    actions.choose = whileModelLives(model, [](EditorViewModel& self, const LibraryPickerRecording& recording) {
        runDetached(EditorMediaActions::addClipFromLibrary(self, recording));
    });
    actions.cancel = closeLibraryPicker(model);
    return actions;
}

QCoro::Task<std::vector<LibraryPickerRecording>> EditorViewBindings::libraryRecordings(EditorViewModel& model) {
    std::optional<std::filesystem::path> own =
        model.coordinator() ? model.coordinator()->clips().screenVideoURL() : std::nullopt;
    return LibraryPickerRecording::load(PallimorCloud::PallimorConfig::projectsDirectory(), std::move(own));
}

std::function<void()> EditorViewBindings::closeLibraryPicker(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.setShowsLibraryPicker(false); });
}

MusicLibraryPanelActions EditorViewBindings::musicLibrary(MusicLibraryModel& library) {
    return MusicLibraryPanelActions::over(library);
}

std::function<void()> EditorViewBindings::dismissMicBanner(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.setMicBannerDismissed(true); });
}

std::function<void()> EditorViewBindings::dismissAddClipError(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.setAddClipError(std::nullopt); });
}

std::function<void()> EditorViewBindings::dismissEditorNotice(EditorViewModel& model) {
    return whileModelLives(model, &EditorViewModel::clearEditorNotice);
}

std::function<void()> EditorViewBindings::closeMusicLibrary(EditorViewModel& model) {
    return whileModelLives(model, [](EditorViewModel& self) { self.setShowsMusicLibrary(false); });
}

} // namespace App
