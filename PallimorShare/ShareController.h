#pragma once

// Turns one project into a share link and keeps that link in step with the edits.
//
// A share reserves the link first and puts it on the clipboard at once, records the share on the project as
// pending, renders the edited video, makes a poster and captions, sends all three through the share uploader,
// and records the share as ready with the edit fingerprint of what was sent. Afterwards the controller tells
// whether the edits moved on since (`stale`), re-sends new edits under the same link, retries a failed render or
// upload, saves the video to a file, and copies the current link.
//
// A project keeps one link for its life: a project that already has a reservation (held by the share uploader,
// or known from its share record) re-sends under it rather than minting a new one, which the project store
// would refuse. A share whose record cannot be written fails rather than show a link the project does not know.
// One link flow (share, reshare, retry) runs at a time; a second request while one runs is ignored.
//
// The project's share record lives in memory (`ShareRecordKeeper`): every question and user action answers from
// it, and each change is written on the share records' thread while the flow waits for it, so the main thread never
// waits on the disk.
//
// Main thread. The closures are the controller's only way to the editor; all but `clipboard` and `tempURL` are
// called on the main thread. Progress may be reported from any thread: each report reaches the state through a
// main-thread continuation that holds the controller weakly and is dropped once the phase has moved on.

#include "Editor/Project/ProjectShareRecord.h"
#include "PallimorShare/ShareCaptions.h"
#include "PallimorShare/ShareRecordKeeper.h"
#include "PallimorShare/ShareState.h"
#include "PallimorShare/ShareUploader.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace PallimorShare {

class ShareController : public QObject {
    Q_OBJECT

public:
    using Progress = std::function<void(double fraction)>;
    // Writes the current edits as an MP4 file at the destination; true when the file copies the recording without
    // re-encoding. Throws when the export fails.
    using Render = std::function<QCoro::Task<bool>(std::filesystem::path destination, Progress progress)>;
    // A JPEG poster frame in a temporary file, or nothing when none can be made. Never throws.
    using Poster = std::function<QCoro::Task<std::optional<std::filesystem::path>>()>;
    // The captions as a WebVTT file with their language, or nothing when the project shows none. Throws when the
    // file cannot be written.
    using Captions = std::function<QCoro::Task<std::optional<ShareCaptions>>()>;
    using Metadata = std::function<ShareMetadata()>;
    // The edit fingerprint of the current edits at the chosen export quality.
    using Fingerprint = std::function<std::string()>;
    using Clipboard = std::function<void(const std::string& text)>;
    using TempURL = std::function<std::filesystem::path()>;

    struct Closures {
        Render render;
        Poster poster;
        Captions captions;
        Metadata metadata;
        Fingerprint fingerprint;
        Clipboard clipboard = defaultClipboard;
        TempURL tempURL = defaultTempURL;
    };

    // Takes ownership of the uploader. The first state comes from the project's share record as `record` read it.
    ShareController(ShareRecordKeeper record, ShareUploader* uploader, Closures closures, QObject* parent = nullptr);

    static void defaultClipboard(const std::string& text);
    // "pallimor-share-" + a new UUID + ".mp4" in the user's private share folder of the temporary folder.
    static std::filesystem::path defaultTempURL();

    const ShareState& state() const { return state_; }
    std::optional<bool> renderWasPassthrough() const { return renderWasPassthrough_; }
    ShareUploader* uploader() const { return uploader_; }

    QCoro::Task<void> share();
    // Re-sends the current edits under the same link; only in `stale`.
    QCoro::Task<void> reshare();
    // Only in `failedAfterMint`: renders again when the edits changed or no rendered file is known, else resumes
    // the upload.
    QCoro::Task<void> retry();
    QCoro::Task<void> saveToFile(std::filesystem::path destination);
    void copyCurrentLink();
    // Re-judges `safe` against `stale`; call after every edit and every change of export quality.
    void editsDidChange();

    std::optional<std::string> currentShareURL() const;
    std::optional<int64_t> uploadedSizeBytes() const;
    int64_t durationMs() const { return closures_.metadata().durationMs; }
    int64_t declaredHeight() const { return closures_.metadata().height; }
    std::optional<std::string> uploadEtaLabel() const;
    bool retryIsEditedBuild() const;
    bool isBusy() const { return busy_; }

    // The remaining-time text for an upload at `progress` after `elapsedSeconds`.
    static std::optional<std::string> etaLabel(double progress, double elapsedSeconds);

signals:
    void stateChanged();
    void renderWasPassthroughChanged();

private:
    enum class ProgressPhase { render, upload, file };

    ShareState initialState() const;
    void setState(ShareState state);
    QCoro::Task<void> startLink();
    // Adopts the project's own reservation when the uploader holds none; its link, when there is one to reuse.
    std::optional<std::string> reusableLink();
    QCoro::Task<void> renderThenUpload(std::string shareURL);
    QCoro::Task<void> upload(std::string shareURL, bool resume);
    Progress progressReporter(ProgressPhase phase);
    void setProgress(double fraction, ProgressPhase phase);
    // The record a flow stores: `status`, the link and fingerprint given, and what the uploader knows of the
    // reservation over what the project knew before.
    Editor::ProjectShareRecord recordFor(Editor::ProjectShareStatus status, std::optional<std::string> shareURL,
                                         std::optional<std::string> fingerprint) const;
    // Nothing once the record is stored; else the failure to show (the store refused it or could not save it).
    QCoro::Task<std::optional<std::string>> persist(Editor::ProjectShareRecord record);

    ShareRecordKeeper record_;
    ShareUploader* uploader_;
    Closures closures_;
    ShareState state_;
    std::optional<bool> renderWasPassthrough_;
    std::optional<ShareCaptions> renderedCaptions_;
    std::optional<std::filesystem::path> renderedPosterURL_;
    bool uploadedThisSession_ = false;
    std::optional<std::filesystem::path> renderedFileURL_;
    std::optional<std::string> renderedFingerprint_;
    std::optional<std::chrono::steady_clock::time_point> uploadStartedAt_;
    bool busy_ = false;
};

} // namespace PallimorShare
