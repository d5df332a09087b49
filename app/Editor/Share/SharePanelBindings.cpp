#include "app/Editor/Share/SharePanelBindings.h"

#include "PallimorShare/ShareController.h"
#include "app/Common/Detached.h"
#include "app/Common/RevealFile.h"
#include "app/Editor/Common/ModelCallbacks.h"
#include "app/Editor/Model/EditorExportModel.h"

#include <QDesktopServices>
#include <QUrl>

namespace App {

namespace {

using ModelCallbacks::whileModelLives;

// The share link comes from the cloud service: only a web address is handed to the desktop, never a local file or
// another program's scheme.
void openShareLink(const std::optional<std::string>& link) {
    if (!link) return;
    const QUrl url(QString::fromStdString(*link), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "https" && url.scheme() != "http")) return;
    QDesktopServices::openUrl(url);
}

} // namespace

SharePanelActions SharePanelBindings::actions(EditorExportModel& exporting) {
    using Controller = PallimorShare::ShareController;
    // The share controller's long runs are started and left to run; it outlives none of them on purpose.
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

} // namespace App
