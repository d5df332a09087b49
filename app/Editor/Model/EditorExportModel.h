#pragma once

// The editor window's export and share state, and the actions on it: which of the two side panels shows, the
// export quality, the running export's phase and destination, the sign-in flags the share panel reads, and the
// window's share controller. The export itself is the coordinator's; sign-in is the cloud account's; the share flow
// runs in the share controller.
//
// It announces its own changes on `changed`, apart from the rest of the editor: a running export's progress arrives
// ten times a second and only the panel that shows it has anything to redraw.
//
// One export runs at a time: a start while an export of this window renders does nothing (two exports would fight
// over one progress display, and one started to the same file would race the other's final rename).
//
// Main thread only. The export and the sign-in are coroutines on the main thread; the tasks they return may be
// dropped, since they hold the model weakly.

// Qt's headers come first: moc stumbles over the standard library's <compare> unless Qt's set it up before.
#include <QObject>
#include <QPointer>

#include "Editor/Media/EditorTimelineData.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <QCoroTask>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Editor {
class EditorCoordinator;
}

namespace PallimorShare {
class ShareController;
}

namespace App {

class EditorExportModel : public QObject {
    Q_OBJECT

public:
    // `coordinator` (none for a window that could not open its recording) outlives the model.
    EditorExportModel(Editor::EditorCoordinator* coordinator, std::string sourceName, QObject* parent = nullptr);
    ~EditorExportModel() override;

    bool showsExportPanel() const { return showsExportPanel_; }
    bool showsSharePanel() const { return showsSharePanel_; }
    Editor::EditorExportQuality quality() const { return quality_; }
    const EditorExportPhase& phase() const { return phase_; }
    const std::optional<std::filesystem::path>& destination() const { return destination_; }
    // Whether an export started from this window is still running.
    bool isExporting() const { return inFlight_; }
    // Whether the save panel for an export is on its way or showing: a second press of "Save…" meanwhile opens no
    // second one. Set and cleared by the export panel's bindings; no change is announced.
    bool isChoosingDestination() const { return choosingDestination_; }
    void setChoosingDestination(bool choosing) { choosingDestination_ = choosing; }
    bool isSignedIn() const { return isSignedIn_; }
    bool isSigningIn() const { return isSigningIn_; }
    // The recording's name, which the save dialog proposes and the share panel shows.
    const std::string& sourceName() const { return sourceName_; }
    // The project was renamed.
    void setSourceName(std::string name);
    // The project's screen movie, which an export may not replace; none without a loaded recording.
    std::optional<std::filesystem::path> recordingFile() const;
    PallimorShare::ShareController* shareController() const { return shareController_.get(); }
    // Takes ownership.
    void setShareController(std::unique_ptr<PallimorShare::ShareController> controller);
    // The edits changed: a share made before them is behind now.
    void editsDidChange();

    // Shows the export panel in its idle state in place of the share panel.
    void openExportPanel();
    // A change tells the share controller, since the quality is part of the shared rendition's fingerprint.
    void setQuality(Editor::EditorExportQuality quality);
    // Renders the edits to `url` (chosen in the view's save panel) at the current quality: `rendering` with the
    // export's progress, then `done`, `failed` with a message naming the failure, or `idle` when cancelled.
    QCoro::Task<void> startExport(std::filesystem::path url);
    // Asks the running export to stop; it then ends in `idle`.
    void cancelExport();
    // Does nothing while an export renders (the panel cannot be closed then); otherwise hides the panel and resets
    // its phase to idle.
    void closeExportPanel();
    // Back to the idle panel after a failed export ("Try again"), the quality as it was; nothing while one runs.
    void resetPhase();
    // With a share controller: re-reads the sign-in state (off the main thread), hides the export panel and shows
    // the share panel; without one nothing happens.
    void openSharePanel();
    // Leaves a running upload going.
    void closeSharePanel();
    // Both panels give way to the inspector (a selection on the timeline); a running export or upload goes on.
    void hidePanels();

    // Runs the web sign-in; a second press while one runs does nothing. A failure shows no message.
    QCoro::Task<void> signInToShare();
    // Reads whether a sign-in token is stored (off the main thread: the keyring may block).
    QCoro::Task<void> refreshSignedIn();

    // For the render tool: the export panel in a given state, without any export.
    void setPreview(EditorExportPhase phase, std::optional<std::filesystem::path> destination);

    // The panel's text for an export's failure.
    static std::string failureMessage(const std::exception& error);

signals:
    void changed();

private:
    static QCoro::Task<void> runExport(QPointer<EditorExportModel> self, std::filesystem::path url,
                                       Editor::EditorExportQuality quality);
    static QCoro::Task<void> runSignIn(QPointer<EditorExportModel> self);
    static QCoro::Task<void> readSignedIn(QPointer<EditorExportModel> self);

    Editor::EditorCoordinator* coordinator_;
    std::string sourceName_;
    bool showsExportPanel_ = false;
    bool showsSharePanel_ = false;
    Editor::EditorExportQuality quality_ = Editor::EditorExportQuality::source;
    EditorExportPhase phase_;
    std::optional<std::filesystem::path> destination_;
    bool inFlight_ = false;
    bool choosingDestination_ = false;
    bool isSignedIn_ = true;
    bool isSigningIn_ = false;
    std::unique_ptr<PallimorShare::ShareController> shareController_;
};

} // namespace App
