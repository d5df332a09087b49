#include "PallimorShare/ShareController.h"

#include "PallimorCloud/Uploads/Clipboard.h"
#include "PallimorShare/ShareTemporaryFolder.h"
#include "Platform/foundation/Settled.h"
#include "Platform/foundation/TextFormat.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace PallimorShare {
namespace {

using Editor::ProjectShareStatus;
using Kind = ShareState::Kind;

const char* const unfinishedUploadText =
    "Your link was copied but the upload didn't finish. Retry to send it \u2014 the link stays the same.";

// Clears the busy mark when a flow ends, unless the controller is gone by then.
class BusyScope {
public:
    BusyScope(ShareController* controller, bool* busy) : controller_(controller), busy_(busy) { *busy_ = true; }
    ~BusyScope() {
        if (controller_) *busy_ = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<ShareController> controller_;
    bool* busy_;
};

} // namespace

ShareController::ShareController(ShareRecordKeeper record, ShareUploader* uploader, Closures closures, QObject* parent)
    : QObject(parent), record_(std::move(record)), uploader_(uploader), closures_(std::move(closures)) {
    uploader_->setParent(this);
    state_ = initialState();
}

void ShareController::defaultClipboard(const std::string& text) { PallimorCloud::Clipboard::copy(text); }

std::filesystem::path ShareController::defaultTempURL() {
    return shareTemporaryFolder() / ("pallimor-share-" + Platform::newUuidString() + ".mp4");
}

ShareState ShareController::initialState() const {
    const auto& record = record_.record();
    if (!record || !record->shareURL) return ShareState::ready();
    switch (record->status) {
    case ProjectShareStatus::none:
        return ShareState::ready();
    case ProjectShareStatus::pending: {
        auto message = record->lastUploadError.value_or("");
        return ShareState::failedAfterMint(*record->shareURL, ShareFailPhase::upload,
                                           message.empty() ? unfinishedUploadText : message);
    }
    case ProjectShareStatus::ready:
        break;
    }
    const auto& stored = record->lastUploadedEditFingerprint;
    if (stored && *stored != closures_.fingerprint() && uploader_->hasReservation())
        return ShareState::stale(*record->shareURL);
    return ShareState::safe(*record->shareURL);
}

void ShareController::setState(ShareState state) {
    state_ = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> ShareController::share() {
    if (busy_) co_return;
    BusyScope busy(this, &busy_);
    auto flow = startLink();
    co_await std::move(flow);
}

QCoro::Task<void> ShareController::startLink() {
    QPointer<ShareController> self(this);
    const auto& record = record_.record();
    const auto& entry = uploader_->entry();
    bool holdsReservation = entry && (entry->slug || entry->videoId);
    // The shortcut is only for a link whose video is known to be complete.
    if (!holdsReservation && record && record->slug && record->shareURL &&
        record->status == ProjectShareStatus::ready) {
        closures_.clipboard(*record->shareURL);
        setState(ShareState::safe(*record->shareURL));
        co_return;
    }
    if (auto link = reusableLink()) {
        closures_.clipboard(*link);
        auto flow = renderThenUpload(*link);
        co_await std::move(flow);
        co_return;
    }
    auto minting = uploader_->mint(closures_.metadata());
    auto mintedSettling = Platform::settled(std::move(minting));
    auto minted = co_await std::move(mintedSettling);
    if (!self) co_return;
    if (minted.error) {
        setState(ShareState::failedMint(Platform::errorText(minted.error)));
        co_return;
    }
    const std::string link = *minted.value;
    closures_.clipboard(link);
    auto flow = renderThenUpload(link);
    co_await std::move(flow);
}

std::optional<std::string> ShareController::reusableLink() {
    const auto& entry = uploader_->entry();
    if (entry && entry->videoId && entry->shareURL) return *entry->shareURL;
    const auto& record = record_.record();
    if (!record || !record->videoId || !record->slug || !record->shareURL) return std::nullopt;
    uploader_->adoptCompleted(*record->videoId, *record->slug, *record->shareURL, closures_.metadata());
    return *record->shareURL;
}

QCoro::Task<void> ShareController::reshare() {
    if (busy_ || state_.kind != Kind::stale) co_return;
    BusyScope busy(this, &busy_);
    auto flow = renderThenUpload(state_.shareURL);
    co_await std::move(flow);
}

QCoro::Task<void> ShareController::retry() {
    if (busy_ || state_.kind != Kind::failedAfterMint) co_return;
    BusyScope busy(this, &busy_);
    std::string link = state_.shareURL;
    bool editsChanged = renderedFingerprint_ && *renderedFingerprint_ != closures_.fingerprint();
    if (!editsChanged && state_.phase == ShareFailPhase::upload && renderedFileURL_) {
        auto flow = upload(link, true);
        co_await std::move(flow);
        co_return;
    }
    auto flow = renderThenUpload(link);
    co_await std::move(flow);
}

QCoro::Task<void> ShareController::renderThenUpload(std::string shareURL) {
    QPointer<ShareController> self(this);
    const auto& previous = record_.record();
    auto pending = recordFor(ProjectShareStatus::pending, shareURL,
                             previous ? previous->lastUploadedEditFingerprint : std::nullopt);
    auto persisting = persist(std::move(pending));
    auto refusal = co_await std::move(persisting);
    if (!self) co_return;
    if (refusal) {
        setState(ShareState::failedAfterMint(shareURL, ShareFailPhase::render, *refusal));
        co_return;
    }
    renderedFingerprint_ = closures_.fingerprint();
    setState(ShareState::rendering(0, renderWasPassthrough_ == true));

    std::filesystem::path destination;
    try {
        destination = closures_.tempURL();
    } catch (const std::exception& error) {
        setState(ShareState::failedAfterMint(shareURL, ShareFailPhase::render, error.what()));
        co_return;
    }
    auto rendering = closures_.render(destination, progressReporter(ProgressPhase::render));
    auto renderedSettling = Platform::settled(std::move(rendering));
    auto rendered = co_await std::move(renderedSettling);
    if (!self) co_return;
    if (rendered.error) {
        setState(ShareState::failedAfterMint(shareURL, ShareFailPhase::render, Platform::errorText(rendered.error)));
        co_return;
    }
    bool passthrough = *rendered.value;
    renderWasPassthrough_ = passthrough;
    emit renderWasPassthroughChanged();
    renderedFileURL_ = destination;

    auto posterMaking = closures_.poster();
    auto poster = co_await std::move(posterMaking);
    if (!self) co_return;
    renderedPosterURL_ = poster;

    auto captionsMaking = closures_.captions();
    auto captionsSettling = Platform::settled(std::move(captionsMaking));
    auto captions = co_await std::move(captionsSettling);
    if (!self) co_return;
    if (captions.error) {
        setState(ShareState::failedAfterMint(shareURL, ShareFailPhase::render, Platform::errorText(captions.error)));
        co_return;
    }
    renderedCaptions_ = *captions.value;
    setState(ShareState::rendering(1, passthrough));
    auto sending = upload(shareURL, false);
    co_await std::move(sending);
}

QCoro::Task<void> ShareController::upload(std::string shareURL, bool resume) {
    QPointer<ShareController> self(this);
    uploadStartedAt_ = std::chrono::steady_clock::now();
    setState(ShareState::uploading(0));
    if (!resume && !renderedFileURL_) {
        setState(ShareState::failedAfterMint(shareURL, ShareFailPhase::render, "no rendered file"));
        co_return;
    }
    auto reporter = progressReporter(ProgressPhase::upload);
    auto sending = resume
                       ? uploader_->resumeUpload(reporter)
                       : uploader_->uploadRendered(*renderedFileURL_, renderedPosterURL_, renderedCaptions_, reporter);
    auto sentSettling = Platform::settled(std::move(sending));
    auto sent = co_await std::move(sentSettling);
    if (!self) co_return;
    if (sent.error) {
        setState(ShareState::failedAfterMint(shareURL, ShareFailPhase::upload, Platform::errorText(sent.error)));
        co_return;
    }
    uploadedThisSession_ = true;
    std::string sentFingerprint = renderedFingerprint_ ? *renderedFingerprint_ : closures_.fingerprint();
    uploadStartedAt_.reset();
    auto persisting = persist(recordFor(ProjectShareStatus::ready, shareURL, sentFingerprint));
    auto refusal = co_await std::move(persisting);
    if (!self) co_return;
    if (refusal) {
        // The video is up, but the project does not know its link: showing it as shared would be a lie.
        setState(ShareState::failedAfterMint(shareURL, ShareFailPhase::upload, *refusal));
        co_return;
    }
    bool current = sentFingerprint == closures_.fingerprint();
    setState(current ? ShareState::safe(shareURL) : ShareState::stale(shareURL));
}

QCoro::Task<void> ShareController::saveToFile(std::filesystem::path destination) {
    QPointer<ShareController> self(this);
    setState(ShareState::exportingFile(0));
    auto rendering = closures_.render(destination, progressReporter(ProgressPhase::file));
    auto renderedSettling = Platform::settled(std::move(rendering));
    auto rendered = co_await std::move(renderedSettling);
    if (!self) co_return;
    setState(rendered.error ? ShareState::fileSaveFailed(Platform::errorText(rendered.error))
                            : ShareState::fileSaved(destination));
}

void ShareController::editsDidChange() {
    if (!uploadedThisSession_ && !uploader_->hasReservation()) return;
    const auto& record = record_.record();
    auto stored = record ? record->lastUploadedEditFingerprint : std::nullopt;
    auto current = closures_.fingerprint();
    switch (state_.kind) {
    case Kind::stale:
        if (stored && *stored == current) setState(ShareState::safe(state_.shareURL));
        break;
    case Kind::safe:
        if (!stored || *stored != current) setState(ShareState::stale(state_.shareURL));
        break;
    case Kind::failedAfterMint:
        emit stateChanged();
        break;
    default:
        break;
    }
}

ShareController::Progress ShareController::progressReporter(ProgressPhase phase) {
    QPointer<ShareController> self(this);
    return [self, phase](double fraction) {
        auto apply = [self, phase, fraction] {
            if (self) self->setProgress(fraction, phase);
        };
        QMetaObject::invokeMethod(QCoreApplication::instance(), apply, Qt::QueuedConnection);
    };
}

void ShareController::setProgress(double fraction, ProgressPhase phase) {
    if (phase == ProgressPhase::render && state_.kind == Kind::rendering)
        setState(ShareState::rendering(fraction, state_.passthrough));
    else if (phase == ProgressPhase::upload && state_.kind == Kind::uploading)
        setState(ShareState::uploading(fraction));
    else if (phase == ProgressPhase::file && state_.kind == Kind::exportingFile)
        setState(ShareState::exportingFile(fraction));
}

void ShareController::copyCurrentLink() {
    auto link = state_.link();
    if (!link) {
        const auto& record = record_.record();
        if (record) link = record->shareURL;
    }
    if (link) closures_.clipboard(*link);
}

std::optional<std::string> ShareController::currentShareURL() const {
    if (auto link = state_.link()) return link;
    if (auto link = uploader_->shareURL()) return link;
    const auto& record = record_.record();
    return record ? record->shareURL : std::nullopt;
}

std::optional<int64_t> ShareController::uploadedSizeBytes() const {
    const auto& entry = uploader_->entry();
    if (entry && entry->sizeBytes > ShareUploader::placeholderSizeBytes) return entry->sizeBytes;
    const auto& record = record_.record();
    return record ? record->uploadedSizeBytes : std::nullopt;
}

bool ShareController::retryIsEditedBuild() const {
    return state_.kind == Kind::failedAfterMint && renderedFingerprint_ &&
           *renderedFingerprint_ != closures_.fingerprint();
}

std::optional<std::string> ShareController::uploadEtaLabel() const {
    if (state_.kind != Kind::uploading || !uploadStartedAt_) return std::nullopt;
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - *uploadStartedAt_;
    return etaLabel(state_.progress, elapsed.count());
}

std::optional<std::string> ShareController::etaLabel(double progress, double elapsedSeconds) {
    if (!(progress > 0.02 && progress < 1) || !(elapsedSeconds > 0.75)) return std::nullopt;
    double remaining = (1 - progress) * (elapsedSeconds / progress);
    if (!std::isfinite(remaining)) return std::nullopt;
    double seconds = std::round(remaining); // halves away from zero
    if (seconds < 1) return "almost done";
    return "\u2248 " + std::to_string(static_cast<int64_t>(seconds)) + "s left";
}

Editor::ProjectShareRecord ShareController::recordFor(ProjectShareStatus status, std::optional<std::string> shareURL,
                                                      std::optional<std::string> fingerprint) const {
    const auto& previous = record_.record();
    const auto& entry = uploader_->entry();
    Editor::ProjectShareRecord record;
    record.slug = entry && entry->slug ? entry->slug : previous ? previous->slug : std::nullopt;
    record.shareURL = shareURL ? shareURL : previous ? previous->shareURL : std::nullopt;
    record.status = status;
    record.lastUploadedEditFingerprint = std::move(fingerprint);
    record.videoId = entry && entry->videoId ? entry->videoId : previous ? previous->videoId : std::nullopt;
    record.uploadedSizeBytes = entry && entry->sizeBytes > ShareUploader::placeholderSizeBytes
                                   ? std::optional(entry->sizeBytes)
                               : previous ? previous->uploadedSizeBytes
                                          : std::nullopt;
    return record;
}

QCoro::Task<std::optional<std::string>> ShareController::persist(Editor::ProjectShareRecord record) {
    // The keeper logs the failure with the record's place; the user sees why the link is not kept.
    auto writing = record_.write(std::move(record));
    auto settling = Platform::settled(std::move(writing));
    auto written = co_await std::move(settling);
    if (!written.error) co_return std::nullopt;
    co_return "The link could not be saved with this project: " + Platform::errorText(written.error);
}

} // namespace PallimorShare
