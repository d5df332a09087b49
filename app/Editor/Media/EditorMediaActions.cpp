#include "app/Editor/Media/EditorMediaActions.h"

#include "Editor/Media/AddClipError.h"
#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/files/FileReading.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/Iso8601.h"
#include "app/Common/DialogFolders.h"
#include "app/Common/UserDefaults.h"
#include "app/Common/WindowModalDialog.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Model/ReadyEdit.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>

namespace App {

namespace fs = std::filesystem;

namespace {

using LibraryRecordingValue = EditorLibraryRecording;

QCoro::Task<std::optional<fs::path>> showMediaOpenPanel(QWidget* over, EditorMediaActions::OpenPanel panel) {
    auto defaults = UserDefaults::standard();
    QPointer<QFileDialog> dialog = new QFileDialog(over ? over->window() : nullptr, panel.title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    dialog->setNameFilters(panel.nameFilters);
    dialog->setDirectory(QString::fromStdString(DialogFolders::start(*defaults, DialogFolders::media).string()));
    auto answering = WindowModalDialog::answer(dialog.data());
    const std::optional<int> answer = co_await std::move(answering);
    std::optional<fs::path> chosen;
    if (dialog && answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = fs::path(dialog->selectedFiles().constFirst().toStdString());
    if (chosen) DialogFolders::remember(*defaults, DialogFolders::media, *chosen);
    co_return chosen;
}

std::string mediaFileName(const fs::path& file) { return file.filename().string(); }

// The comparable form of a path: absolute, with "." and ".." folded, without following links.
std::string standardizedMediaPath(const fs::path& path) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(path, ignored);
    return (absolute.empty() ? path : absolute).lexically_normal().string();
}

// A companion named by a project document counts only as a regular file: a FIFO there would block the import's copy
// for ever, a device would never end.
std::optional<fs::path> regularCompanionFile(const std::optional<std::string>& path) {
    if (!path || path->empty() || !Platform::isRegularFile(*path, Platform::LinkPolicy::follow)) return std::nullopt;
    return fs::path(*path);
}

QCoro::Task<void> removeImportedCopies(std::vector<fs::path> files) {
    auto job = [files] { Editor::AddedSourceImporter::removePlaced(files); };
    auto removing = Platform::runInPool(std::move(job));
    co_await std::move(removing);
}

// An import that finished after the window closed: its edit is the timeline's last step, taken back whole, and the
// files it placed beside the recording go.
std::vector<fs::path> takeBackImportedClip(Editor::EditorCoordinator& coordinator, const QUuid& id) {
    const auto& state = coordinator.timeline().driver().state().snapshot;
    const auto clips = coordinator.clips().clips();
    auto clip = std::find_if(clips.begin(), clips.end(), [&](const auto& each) { return each.clipID == id; });
    if (clip == clips.end() || !clip->sourceID || !coordinator.timeline().recording() ||
        !coordinator.timeline().canUndo())
        return {};
    const fs::path primary = coordinator.timeline().recording()->screenVideo;
    std::vector<fs::path> files;
    for (const auto& source : state.sources)
        if (source.id == *clip->sourceID)
            for (auto file : {Editor::ProjectSourceFiles::videoFile(primary, source),
                              Editor::ProjectSourceFiles::facecamMovie(primary, source.id),
                              Editor::ProjectSourceFiles::cursorTelemetry(primary, source.id)})
                if (file) files.push_back(*file);
    coordinator.timeline().undo();
    return files;
}

std::vector<fs::path> takeBackImportedAudio(Editor::EditorCoordinator& coordinator, const QUuid& id) {
    const auto& state = coordinator.timeline().driver().state().snapshot;
    std::optional<std::string> sourceID;
    for (const auto& row : {coordinator.audio().audioClips(), coordinator.audio().musicClips()})
        for (const auto& clip : row)
            if (clip.id == id) sourceID = clip.sourceID;
    if (!sourceID || !coordinator.timeline().recording() || !coordinator.timeline().canUndo()) return {};
    const fs::path primary = coordinator.timeline().recording()->screenVideo;
    std::vector<fs::path> files;
    for (const auto& source : state.audioSources)
        if (source.id == *sourceID)
            if (auto file = Editor::ProjectSourceFiles::audioFile(primary, source)) files.push_back(*file);
    coordinator.timeline().undo();
    return files;
}

// The add-music button does not use whether the song was added.
QCoro::Task<void> ignoreMusicResult(QCoro::Task<bool> adding) { co_await std::move(adding); }

// Scrolls the timeline so that a clip starting outside the visible span's first 90 % starts at its first 10 %.
void revealImportedClip(EditorViewModel& model, const QUuid& clipID) {
    for (const auto& clip : model.coordinator()->clips().clips()) {
        if (clip.clipID != clipID) continue;
        const double span = std::max(model.timelineLength(), 30.0) / model.timelineView().zoom();
        if (clip.start < model.timelineView().start() || clip.start > model.timelineView().start() + 0.9 * span) {
            model.timelineView().setStart(clip.start - 0.1 * span);
            model.timelineView().clamp();
        }
        return;
    }
}

} // namespace

std::function<QCoro::Task<std::optional<fs::path>>(QWidget*, EditorMediaActions::OpenPanel)>
    EditorMediaActions::chooseFile = showMediaOpenPanel;

EditorMediaActions::OpenPanel EditorMediaActions::clipPanel() {
    return {QStringLiteral("Add a clip"), {QStringLiteral("Videos (*.mp4 *.mov *.m4v)")}};
}

EditorMediaActions::OpenPanel EditorMediaActions::audioPanel(const QString& title) {
    return {title, {QStringLiteral("Audio (*.mp3 *.m4a *.wav *.aac)")}};
}

QCoro::Task<void> EditorMediaActions::addClipFromComputer(EditorViewModel& model, QPointer<QWidget> over) {
    return runChosenClip(QPointer<EditorViewModel>(&model), std::move(over));
}

QCoro::Task<void> EditorMediaActions::runChosenClip(QPointer<EditorViewModel> self, QPointer<QWidget> over) {
    if (!self || !chooseFile) co_return;
    auto choosing = chooseFile(over.data(), clipPanel());
    std::optional<fs::path> file = co_await std::move(choosing);
    // The panel let the event loop run on while it showed: the window may have closed meanwhile.
    if (!self || !file) co_return;
    auto importing =
        startClipImport(*self, ClipImport{*file, Editor::EditorCoordinator::AddedClipKind::file, mediaFileName(*file),
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    co_await std::move(importing);
}

QCoro::Task<void> EditorMediaActions::addDroppedVideo(EditorViewModel& model, fs::path url, double time) {
    return runDrop(QPointer<EditorViewModel>(&model), std::move(url), time);
}

std::int64_t EditorMediaActions::dropInsertionIndex(const std::vector<Editor::EditorClip>& clips, double time) {
    std::int64_t index = 0;
    for (const auto& clip : clips)
        if ((clip.start + clip.end) / 2 < time) ++index;
    return index;
}

QCoro::Task<void> EditorMediaActions::runDrop(QPointer<EditorViewModel> self, fs::path url, double time) {
    if (!self) co_return;
    std::int64_t index = self->coordinator() ? dropInsertionIndex(self->coordinator()->clips().clips(), time) : 0;
    auto reading = libraryRecordings(*self);
    std::vector<LibraryRecordingValue> recordings = co_await std::move(reading);
    if (!self) co_return;
    ClipImport import{url, Editor::EditorCoordinator::AddedClipKind::file, mediaFileName(url), {}, {}, {}, index};
    const std::string dropped = standardizedMediaPath(url);
    for (const auto& recording : recordings) {
        if (standardizedMediaPath(recording.video) != dropped) continue;
        import = ClipImport{url,
                            Editor::EditorCoordinator::AddedClipKind::recording,
                            recording.title,
                            recording.facecam,
                            recording.facecamOffsetMs,
                            recording.cursor,
                            index};
        break;
    }
    auto importing = startClipImport(*self, std::move(import));
    co_await std::move(importing);
}

std::vector<LibraryRecordingValue>
EditorMediaActions::readLibraryRecordings(const fs::path& projectsDirectory,
                                          const std::optional<fs::path>& ownRecording) {
    const Editor::ProjectStore store(projectsDirectory);
    const std::optional<std::string> own =
        ownRecording ? std::optional(standardizedMediaPath(*ownRecording)) : std::nullopt;
    std::vector<LibraryRecordingValue> recordings;
    for (const auto& item : store.projects()) {
        auto handoff = store.recording(item.id);
        if (!handoff || handoff->screenVideoPath.empty()) continue;
        fs::path video(handoff->screenVideoPath);
        if (standardizedMediaPath(video) == own || !Platform::isRegularFile(video, Platform::LinkPolicy::follow))
            continue;
        recordings.push_back(LibraryRecordingValue{item.id, item.title, Platform::parseIso8601(item.createdAt), video,
                                                   regularCompanionFile(handoff->facecamVideoPath),
                                                   handoff->facecamOffsetMs,
                                                   regularCompanionFile(handoff->cursorTelemetryPath)});
    }
    return recordings;
}

QCoro::Task<std::vector<LibraryRecordingValue>> EditorMediaActions::libraryRecordings(EditorViewModel& model) {
    return readLibrary(model.coordinator() ? model.coordinator()->clips().screenVideoURL() : std::nullopt);
}

QCoro::Task<std::vector<LibraryRecordingValue>> EditorMediaActions::readLibrary(std::optional<fs::path> ownRecording) {
    auto job = [ownRecording] {
        return readLibraryRecordings(PallimorCloud::PallimorConfig::projectsDirectory(), ownRecording);
    };
    auto reading = Platform::runInPool(std::move(job));
    std::vector<LibraryRecordingValue> recordings;
    try {
        recordings = co_await std::move(reading);
    } catch (const std::exception&) {
        // A library that cannot be read offers nothing.
    }
    co_return recordings;
}

QCoro::Task<void> EditorMediaActions::addClipFromLibrary(EditorViewModel& model, LibraryRecordingValue recording) {
    model.notices().setShowsLibraryPicker(false);
    return startClipImport(model, ClipImport{recording.video, Editor::EditorCoordinator::AddedClipKind::recording,
                                             recording.title, recording.facecam, recording.facecamOffsetMs,
                                             recording.cursor, std::nullopt});
}

QCoro::Task<void> EditorMediaActions::startClipImport(EditorViewModel& model, ClipImport import) {
    if (!model.isReady() || model.notices().addingClipName() || model.notices().importsCancelled())
        return runClipImport(nullptr, {});
    model.notices().setAddingClip(import.displayName);
    return runClipImport(QPointer<EditorViewModel>(&model), std::move(import));
}

QCoro::Task<void> EditorMediaActions::runClipImport(QPointer<EditorViewModel> self, ClipImport import) {
    if (!self) co_return;
    std::optional<QUuid> clipID;
    std::optional<std::string> failure;
    try {
        auto adding = ModelCallbacks::importStep(*self, [&import](Editor::EditorCoordinator& c) {
            return c.clips().addClip(import.file, import.kind, import.displayName, import.facecam,
                                     import.facecamOffsetMs, import.cursor, Editor::DiskSpaceFloor::bytes,
                                     import.index);
        });
        if (adding) clipID = co_await std::move(*adding);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    auto ending = endImport(self, ImportKind::clip, clipID, std::move(failure), false);
    co_await std::move(ending);
}

QCoro::Task<void> EditorMediaActions::addAudioFromComputer(EditorViewModel& model, std::optional<double> at,
                                                           QPointer<QWidget> over) {
    return runChosenAudio(QPointer<EditorViewModel>(&model), at, std::move(over));
}

QCoro::Task<void> EditorMediaActions::runChosenAudio(QPointer<EditorViewModel> self, std::optional<double> at,
                                                     QPointer<QWidget> over) {
    if (!self || !chooseFile) co_return;
    auto choosing = chooseFile(over.data(), audioPanel(QStringLiteral("Upload audio")));
    std::optional<fs::path> file = co_await std::move(choosing);
    if (!self || !file) co_return;
    auto importing = addAudio(*self, *file, at);
    co_await std::move(importing);
}

QCoro::Task<void> EditorMediaActions::addAudio(EditorViewModel& model, fs::path url, std::optional<double> at) {
    if (!model.isReady() || model.notices().addingAudioName() || model.notices().importsCancelled())
        return runAudioImport(nullptr, {}, {});
    model.notices().setAddingAudio(mediaFileName(url), EditorAudioRow::voice);
    return runAudioImport(QPointer<EditorViewModel>(&model), std::move(url), at);
}

QCoro::Task<void> EditorMediaActions::runAudioImport(QPointer<EditorViewModel> self, fs::path url,
                                                     std::optional<double> at) {
    if (!self) co_return;
    std::optional<QUuid> clipID;
    std::optional<std::string> failure;
    try {
        auto adding = ModelCallbacks::importStep(*self, [&url, at](Editor::EditorCoordinator& c) {
            return c.audio().addAudio(url, mediaFileName(url), at, Editor::DiskSpaceFloor::bytes);
        });
        if (adding) clipID = co_await std::move(*adding);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    auto ending = endImport(self, ImportKind::audio, clipID, std::move(failure), true);
    co_await std::move(ending);
}

QCoro::Task<void> EditorMediaActions::addMusicFromComputer(EditorViewModel& model, QPointer<QWidget> over) {
    return runChosenMusic(QPointer<EditorViewModel>(&model), std::move(over));
}

QCoro::Task<void> EditorMediaActions::runChosenMusic(QPointer<EditorViewModel> self, QPointer<QWidget> over) {
    if (!self || !chooseFile) co_return;
    auto choosing = chooseFile(over.data(), audioPanel(QStringLiteral("Add music")));
    std::optional<fs::path> file = co_await std::move(choosing);
    if (!self || !file) co_return;
    auto importing = addMusic(*self, *file);
    co_await std::move(importing);
}

QCoro::Task<void> EditorMediaActions::addMusic(EditorViewModel& model, fs::path url) {
    std::string name = mediaFileName(url);
    auto adding = addMusicNow(model, std::move(url), std::move(name), true);
    return ignoreMusicResult(std::move(adding));
}

QCoro::Task<bool> EditorMediaActions::addMusicNow(EditorViewModel& model, fs::path url, std::string displayName,
                                                  bool opensAudioPanel) {
    if (!model.isReady() || model.notices().addingAudioName() || model.notices().importsCancelled())
        return runMusicImport(nullptr, {}, {}, false);
    model.notices().setAddingAudio(displayName, EditorAudioRow::music);
    return runMusicImport(QPointer<EditorViewModel>(&model), std::move(url), std::move(displayName), opensAudioPanel);
}

QCoro::Task<bool> EditorMediaActions::runMusicImport(QPointer<EditorViewModel> self, fs::path url,
                                                     std::string displayName, bool opensAudioPanel) {
    if (!self) co_return false;
    std::optional<QUuid> clipID;
    std::optional<std::string> failure;
    try {
        auto adding = ModelCallbacks::importStep(*self, [&url, &displayName](Editor::EditorCoordinator& c) {
            return c.audio().addMusic(url, displayName, Editor::DiskSpaceFloor::bytes);
        });
        if (adding) clipID = co_await std::move(*adding);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    auto ending = endImport(self, ImportKind::audio, clipID, std::move(failure), opensAudioPanel);
    const bool added = co_await std::move(ending);
    co_return added;
}

QCoro::Task<bool> EditorMediaActions::endImport(QPointer<EditorViewModel> self, ImportKind kind,
                                                std::optional<QUuid> clipID, std::optional<std::string> failure,
                                                bool opensSoundTab) {
    if (!self) co_return false; // the coordinator went with the window and removed its copies
    auto endShowing = [&self, kind] {
        if (kind == ImportKind::clip)
            self->notices().setAddingClip(std::nullopt);
        else
            self->notices().setAddingAudio(std::nullopt);
    };
    if (self->notices().importsCancelled()) {
        auto takeBack = kind == ImportKind::clip ? takeBackImportedClip : takeBackImportedAudio;
        std::vector<fs::path> placed;
        if (clipID)
            placed = ModelCallbacks::importStep(*self, [&](Editor::EditorCoordinator& c) {
                         return takeBack(c, *clipID);
                     }).value_or(std::vector<fs::path>{});
        endShowing();
        auto removing = removeImportedCopies(std::move(placed));
        co_await std::move(removing);
        co_return false;
    }
    if (failure) {
        self->notices().setAddClipError(*failure);
        endShowing();
        co_return false;
    }
    if (opensSoundTab) self->setActiveTab(EditorInspectorTab::sound);
    ModelCallbacks::landEdit(*self);
    if (kind == ImportKind::clip && clipID) revealImportedClip(*self, *clipID);
    QCoro::Task<void> waveforms =
        kind == ImportKind::clip ? self->sound().loadSourceWaveforms() : self->sound().loadAudioWaveforms();
    co_await std::move(waveforms);
    if (!self) co_return true;
    endShowing();
    co_return true;
}

} // namespace App
