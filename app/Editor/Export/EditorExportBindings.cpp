#include "app/Editor/Export/EditorExportBindings.h"

#include "app/Common/Detached.h"
#include "app/Common/DialogFolders.h"
#include "app/Common/RevealFile.h"
#include "app/Common/SavePanel.h"
#include "app/Common/UserDefaults.h"
#include "app/Common/WindowModalDialog.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Export/EditorExportProposal.h"
#include "app/Editor/Model/EditorExportModel.h"

#include "Platform/foundation/Async.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <utility>

namespace App {

namespace {

using ModelCallbacks::whileModelLives;

QCoro::Task<std::optional<std::filesystem::path>> askForDestination(QWidget* over, std::filesystem::path proposed) {
    auto defaults = UserDefaults::standard();
    QPointer<QFileDialog> dialog = new SavePanel(over ? over->window() : nullptr);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter("MPEG-4 movie (*.mp4)");
    dialog->setDefaultSuffix("mp4");
    dialog->setDirectory(QString::fromStdString(proposed.parent_path().string()));
    dialog->selectFile(QString::fromStdString(proposed.filename().string()));
    auto answering = WindowModalDialog::answer(dialog.data());
    const std::optional<int> answer = co_await std::move(answering);
    std::optional<std::filesystem::path> chosen;
    if (dialog && answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = std::filesystem::path(dialog->selectedFiles().constFirst().toStdString());
    if (chosen) DialogFolders::remember(*defaults, DialogFolders::movieExport, *chosen);
    co_return chosen;
}

// The save panel of a window on its way or showing. Marked on the window's own model, so that a window closed
// meanwhile leaves nothing behind that a later one could be taken for.
struct ChoosingWindow {
    explicit ChoosingWindow(EditorExportModel* model) : model(model) { model->setChoosingDestination(true); }
    ~ChoosingWindow() {
        if (model) model->setChoosingDestination(false);
    }
    ChoosingWindow(const ChoosingWindow&) = delete;
    ChoosingWindow& operator=(const ChoosingWindow&) = delete;
    QPointer<EditorExportModel> model;
};

// Where the save panel starts: the recording's name in the folder of the last export, else the videos folder, else
// the home folder, numbered past whatever is there already, past the project's own files and past what another save
// panel proposes.
QCoro::Task<EditorExportProposal::Proposal> proposedDestination(std::string fileName,
                                                                std::optional<std::filesystem::path> recording) {
    auto defaults = UserDefaults::standard();
    const std::optional<std::filesystem::path> lastFolder =
        DialogFolders::remembered(*defaults, DialogFolders::movieExport);
    std::filesystem::path fallback = lastFolder.value_or(QDir::homePath().toStdString()) / fileName;
    auto job = [lastFolder, fileName, recording] {
        return EditorExportProposal::make(EditorExportProposal::folders(lastFolder), fileName, recording);
    };
    auto proposing = Platform::runInPool(std::move(job));
    try {
        EditorExportProposal::Proposal proposed = co_await std::move(proposing);
        co_return proposed;
    } catch (const std::exception&) {
        // Nothing is lost: the panel shows the last export's folder (else the home folder), and the export refuses what
        // it may not replace.
    }
    co_return EditorExportProposal::Proposal{fallback, {}};
}

QCoro::Task<void> chooseDestinationAndExport(QPointer<EditorExportModel> self, QPointer<QWidget> over) {
    if (!self || !EditorExportBindings::chooseDestination || self->isChoosingDestination()) co_return;
    std::optional<std::filesystem::path> destination;
    // Kept from other proposals until this export has ended, or the panel was cancelled.
    Editor::RunningExports::Claim proposal;
    {
        ChoosingWindow choosing(self.data());
        auto proposing =
            proposedDestination(EditorExportPanelState::fileNameFor(self->sourceName()), self->recordingFile());
        EditorExportProposal::Proposal proposed = co_await std::move(proposing);
        proposal = std::move(proposed.claim);
        if (!self) co_return;
        auto asking = EditorExportBindings::chooseDestination(over.data(), std::move(proposed.file));
        destination = co_await std::move(asking);
    }
    // The save panel let the event loop run on while it showed: the window may have closed meanwhile.
    if (!destination || !self) co_return;
    auto exporting = self->startExport(*destination);
    co_await std::move(exporting);
}

} // namespace

std::function<QCoro::Task<std::optional<std::filesystem::path>>(QWidget*, std::filesystem::path)>
    EditorExportBindings::chooseDestination = askForDestination;

EditorExportPanelActions EditorExportBindings::actions(EditorExportModel& model, QWidget* over) {
    EditorExportPanelActions actions;
    actions.close = whileModelLives(model, &EditorExportModel::closeExportPanel);
    actions.setQuality = whileModelLives(model, &EditorExportModel::setQuality);
    actions.chooseDestinationAndExport = [self = QPointer<EditorExportModel>(&model), owner = QPointer<QWidget>(over)] {
        if (self) runDetached(chooseDestinationAndExport(self, owner));
    };
    actions.cancelExport = whileModelLives(model, &EditorExportModel::cancelExport);
    actions.reveal = [](const std::filesystem::path& file) { revealFile(file); };
    actions.tryAgain = whileModelLives(model, &EditorExportModel::resetPhase);
    return actions;
}

} // namespace App
