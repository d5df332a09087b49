#pragma once

// Holds the one reservation of a share link (a pending-upload record, `entry`) and drives the cloud uploader
// over it for the share controller: it reserves a link before anything is rendered, later attaches the rendered
// video, poster and captions to that same reservation and sends them, and resumes a reservation whose transfers
// stopped half-way.
//
// Main thread. Every run works on a copy of the entry kept by the run itself, and the entry becomes that copy
// as the run left it, success or not, so a later resume continues after the steps already done. A run that
// ends after its share uploader is gone changes nothing. The uploader saves the record in the pending-upload
// store while it works; the share uploader writes no file itself.

#include "PallimorCloud/Uploads/PendingUpload.h"
#include "PallimorCloud/Uploads/Uploader.h"
#include "PallimorShare/ShareCaptions.h"
#include "PallimorShare/ShareState.h"

#include <QCoroTask>
#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace PallimorShare {

class ShareUploader : public QObject {
    Q_OBJECT

public:
    using Progress = std::function<void(double fraction)>;
    // Builds a cloud uploader that reports its transfer progress (from any thread) to the callback. Awaited on the
    // caller's thread: what it reads first (the stored sign-in) it reads off that thread; its errors end the share
    // step that asked for the uploader.
    using MakeUploader = std::function<QCoro::Task<PallimorCloud::Uploader>(Progress)>;
    // A maker over a builder that needs nothing read first.
    static MakeUploader immediate(std::function<PallimorCloud::Uploader(Progress)> build);

    // The size a reservation declares before its video exists; a size of 1 or less is still to be measured.
    static constexpr int64_t placeholderSizeBytes = 1;

    explicit ShareUploader(MakeUploader makeUploader, QObject* parent = nullptr);

    const std::optional<PallimorCloud::PendingUpload>& entry() const { return entry_; }
    void setEntry(std::optional<PallimorCloud::PendingUpload> entry) { entry_ = std::move(entry); }
    // A reservation the service knows: an entry with a video id.
    bool hasReservation() const { return entry_ && entry_->videoId; }
    std::optional<std::string> shareURL() const;
    std::optional<std::string> slug() const;
    std::optional<std::string> videoId() const;

    // Reserves a new link for a video of that description and returns it; on success the new record replaces
    // the entry, on failure the entry stays. Throws what the uploader and the service throw.
    QCoro::Task<std::string> mint(ShareMetadata metadata);
    // Attaches a rendered video (and a poster and captions, when given) to the entry and sends them, replacing
    // whatever the service holds under the reservation, then completes it. Throws ShareUploadError without an
    // entry, else what the uploader throws.
    QCoro::Task<void> uploadRendered(std::filesystem::path fileURL, std::optional<std::filesystem::path> posterURL,
                                     std::optional<ShareCaptions> captions, Progress progress);
    // Carries the entry's remaining steps out. Throws as `uploadRendered`.
    QCoro::Task<void> resumeUpload(Progress progress);

    void adopt(PallimorCloud::PendingUpload upload) { entry_ = std::move(upload); }
    // An entry for an upload that finished earlier, known only from the project: no presigned addresses, so the
    // next `uploadRendered` refreshes them before it sends anything.
    void adoptCompleted(std::string videoId, std::string slug, std::string shareURL, ShareMetadata metadata);

private:
    QCoro::Task<void> run(PallimorCloud::PendingUpload upload, bool replacingBytes, Progress progress);

    MakeUploader makeUploader_;
    std::optional<PallimorCloud::PendingUpload> entry_;
};

} // namespace PallimorShare
