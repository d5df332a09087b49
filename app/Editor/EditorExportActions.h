#pragma once

// The export panel's and the share panel's sign-in actions: open the export panel, choose the quality, export the
// edits to a file with progress, sign in to the cloud account, and the silent-microphone banner. The export itself
// is the coordinator's; sign-in is the cloud account's; the share flow runs in the view model's share controller.
//
// One export runs at a time: a start while an export of this window renders does nothing (two exports would
// fight over one progress display, and one started to the same file would race the other's final rename).
//
// Main thread only. The export and the sign-in are coroutines on the main thread; the tasks they return may be
// dropped, since they hold the view model weakly.

#include "app/Editor/EditorViewModel.h"

#include <QCoroTask>
#include <QPointer>

#include <filesystem>
#include <optional>

namespace App {

struct EditorExportActions {
    // Shows the export panel in its idle state in place of the share panel.
    static void openExportPanel(EditorViewModel& model);
    // A change tells the share controller, since the quality is part of the shared rendition's fingerprint.
    static void setExportQuality(EditorViewModel& model, Editor::EditorExportQuality quality);
    // Renders the edits to `url` (chosen in the view's save panel) at the current quality: `rendering` with the
    // export's progress, then `done`, `failed` with a message naming the failure, or `idle` when cancelled.
    static QCoro::Task<void> startExport(EditorViewModel& model, std::filesystem::path url);
    // Asks the running export to stop; it then ends in `idle`.
    static void cancelExport(EditorViewModel& model);
    // Does nothing while an export renders (the panel cannot be closed then); otherwise hides the panel and resets
    // its phase to idle.
    static void closeExportPanel(EditorViewModel& model);
    // Back to the idle panel after a failed export ("Try again"), the quality as it was; nothing while one runs.
    static void resetExportPhase(EditorViewModel& model);
    // With a share controller: re-reads the sign-in state (off the main thread), hides the export panel and shows
    // the share panel; without one nothing happens.
    static void openSharePanel(EditorViewModel& model);
    // Leaves a running upload going.
    static void closeSharePanel(EditorViewModel& model);

    // Runs the web sign-in; a second press while one runs does nothing. A failure shows no message.
    static QCoro::Task<void> signInToShare(EditorViewModel& model);
    // Reads whether a sign-in token is stored (off the main thread: the keyring may block).
    static QCoro::Task<void> refreshSignedIn(EditorViewModel& model);

    static bool showsMicBanner(const EditorViewModel& model);
    // For the render tool: the export panel in a given state, without any export.
    static void setExportPreview(EditorViewModel& model, EditorExportPhase phase,
                                 std::optional<std::filesystem::path> destination);

    // The panel's text for an export's failure.
    static std::string failureMessage(const std::exception& error);

private:
    static QCoro::Task<void> runExport(QPointer<EditorViewModel> self, std::filesystem::path url,
                                       Editor::EditorExportQuality quality);
    static QCoro::Task<void> runSignIn(QPointer<EditorViewModel> self);
    static QCoro::Task<void> readSignedIn(QPointer<EditorViewModel> self);
};

} // namespace App
