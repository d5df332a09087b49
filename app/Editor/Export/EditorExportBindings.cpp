#include "app/Editor/Export/EditorExportBindings.h"

#include "app/Common/Detached.h"
#include "app/Common/DialogFolders.h"
#include "app/Common/RevealFile.h"
#include "app/Common/UserDefaults.h"
#include "app/Common/WindowModalDialog.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/EditorExportModel.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace App {

namespace {

using ModelCallbacks::whileModelLives;

QCoro::Task<std::optional<std::filesystem::path>> askForDestination(QWidget* over, std::string proposedFileName) {
    auto defaults = UserDefaults::standard();
    QPointer<QFileDialog> dialog = new QFileDialog(over ? over->window() : nullptr);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter("MPEG-4 movie (*.mp4)");
    dialog->setDefaultSuffix("mp4");
    dialog->setDirectory(QString::fromStdString(DialogFolders::start(*defaults, DialogFolders::movieExport).string()));
    dialog->selectFile(QString::fromStdString(proposedFileName));
    auto answering = WindowModalDialog::answer(dialog.data());
    const std::optional<int> answer = co_await std::move(answering);
    std::optional<std::filesystem::path> chosen;
    if (dialog && answer == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = std::filesystem::path(dialog->selectedFiles().constFirst().toStdString());
    if (chosen) DialogFolders::remember(*defaults, DialogFolders::movieExport, *chosen);
    co_return chosen;
}

QCoro::Task<void> chooseDestinationAndExport(QPointer<EditorExportModel> self, QPointer<QWidget> over) {
    if (!self || !EditorExportBindings::chooseDestination) co_return;
    std::string proposed = EditorExportPanelState::fileNameFor(self->sourceName());
    auto choosing = EditorExportBindings::chooseDestination(over.data(), std::move(proposed));
    std::optional<std::filesystem::path> destination = co_await std::move(choosing);
    // The save panel let the event loop run on while it showed: the window may have closed meanwhile.
    if (!destination || !self) co_return;
    auto exporting = self->startExport(*destination);
    co_await std::move(exporting);
}

} // namespace

std::function<QCoro::Task<std::optional<std::filesystem::path>>(QWidget*, std::string)>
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
