#pragma once

// The editor's side panel for sharing the edited video as a link. It shows one `SharePanelState`, computed from
// the share controller's state and values and the export model's sign-in flags, and offers in each state the
// actions that fit it. Signed out, a panel with nothing under way (ready, or a link that could not be made) asks
// for a sign-in instead; a share under way or a live link keeps showing after a sign-out.
//
// GUI thread only.

#include "Editor/Media/EditorTimelineData.h"
#include "PallimorShare/ShareState.h"
#include "app/Common/PMPalette.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QVBoxLayout;

namespace PallimorShare {
class ShareController;
}

namespace App {

class EditorExportModel;
namespace ShareBlocks {
class ProgressBlock;
class SpinnerLine;
} // namespace ShareBlocks

struct SharePanelState {
    // What the panel reads of the controller and the export model.
    struct Inputs {
        PallimorShare::ShareState share;
        bool isSignedIn = true;
        bool isSigningIn = false;
        std::string sourceName;
        Editor::EditorExportQuality quality = Editor::EditorExportQuality::source;
        int64_t durationMs = 0;
        std::optional<int64_t> uploadedSizeBytes;
        std::optional<std::string> currentShareURL;
        std::optional<std::string> uploadEtaLabel;
        bool retryIsEditedBuild = false;
    };

    // The share state's kind, or the sign-in prompt in its place.
    enum class Content {
        signIn,
        ready,
        rendering,
        uploading,
        safe,
        stale,
        exportingFile,
        fileSaved,
        fileSaveFailed,
        failedMint,
        failedAfterMint
    };

    Content content = Content::ready;
    QString title;
    QString signInTitle;
    QString sourceName;
    QString metaLine;
    int64_t durationMs = 0;
    Editor::EditorExportQuality quality = Editor::EditorExportQuality::source;
    QString link;
    QString spinnerText;
    double progress = 0;
    QString progressLabel;
    std::optional<QString> progressDetail;
    QString lengthTile;
    QString sizeTile;
    std::filesystem::path file;
    QString message;
    QString explanation;
    QString retryTitle;

    static SharePanelState make(const Inputs& inputs);
    // Whether the two show the same widgets, differing at most in the spinner's text and the progress block's
    // values (which change in place while a share renders or uploads).
    bool sameShape(const SharePanelState& other) const;
    // The export model's share controller (which it must have) and sign-in flags.
    static SharePanelState make(const EditorExportModel& model);
    bool operator==(const SharePanelState&) const = default;
};

// The asynchronous ones (share, reshare, retry, signIn) start their task and return at once; the panel disables
// nothing while they run.
struct SharePanelActions {
    std::function<void()> close;
    std::function<void()> signIn;
    std::function<void()> share;
    std::function<void()> reshare;
    std::function<void()> retry;
    std::function<void()> copyLink;
    std::function<void()> openInBrowser;
    std::function<void(const std::filesystem::path&)> reveal;
    std::function<void()> saveToFile;
    std::function<void(Editor::EditorExportQuality)> setQuality;
};

class SharePanel : public QWidget {
    Q_OBJECT

public:
    SharePanel(SharePanelState state, SharePanelActions actions, const PMPalette& palette, QWidget* parent = nullptr);

    void setState(SharePanelState state);
    const SharePanelState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void updateInPlace();
    QWidget* header();
    void addContent(QVBoxLayout* stack);
    void addSignInContent(QVBoxLayout* stack);
    void addReadyContent(QVBoxLayout* stack);
    void addUploadingContent(QVBoxLayout* stack, bool uploading);
    void addSafeContent(QVBoxLayout* stack);
    void addStaleContent(QVBoxLayout* stack);
    void addExportingFileContent(QVBoxLayout* stack);
    void addFileSavedContent(QVBoxLayout* stack);
    void addFileSaveFailedContent(QVBoxLayout* stack);
    void addFailure(QVBoxLayout* stack, bool afterMint);
    std::function<void()> copyLink() const;

    SharePanelState state_;
    SharePanelActions actions_;
    const PMPalette& palette_;
    QWidget* body_ = nullptr;
    // The widgets that change in place; null when the current content has none.
    ShareBlocks::SpinnerLine* spinner_ = nullptr;
    ShareBlocks::ProgressBlock* progress_ = nullptr;
};

} // namespace App
