#include "PallimorShare/ShareUploader.h"

#include "PallimorShare/ShareLog.h"
#include "PallimorShare/ShareUploadBridge.h"
#include "PallimorShare/ShareUploadError.h"

#include <QPointer>
#include <QUrl>

#include <exception>
#include <filesystem>

namespace PallimorShare {
namespace {

PallimorCloud::PendingUpload placeholderRecord(const ShareMetadata& metadata) {
    return PallimorCloud::PendingUpload::make("", std::nullopt, metadata.title, ShareUploader::placeholderSizeBytes,
                                              metadata.durationMs, metadata.width, metadata.height);
}

// Which upload, of which file, to which storage host: never its addresses, whose queries carry the signatures.
void logFailure(const PallimorCloud::PendingUpload& upload, const char* what) {
    const QString host = upload.putVideoURL ? QUrl(QString::fromStdString(*upload.putVideoURL)).host() : QString();
    qCWarning(shareLog(), "the share upload %s of %s to %s failed: %s", upload.id.c_str(),
              std::filesystem::path(upload.videoPath).filename().string().c_str(),
              host.isEmpty() ? "the service (no storage address yet)" : qUtf8Printable(host), what);
}

QCoro::Task<PallimorCloud::Uploader> readyUploader(PallimorCloud::Uploader uploader) { co_return uploader; }

} // namespace

ShareUploader::MakeUploader ShareUploader::immediate(std::function<PallimorCloud::Uploader(Progress)> build) {
    return [build = std::move(build)](Progress progress) { return readyUploader(build(std::move(progress))); };
}

ShareUploader::ShareUploader(MakeUploader makeUploader, QObject* parent)
    : QObject(parent), makeUploader_(std::move(makeUploader)) {}

std::optional<std::string> ShareUploader::shareURL() const { return entry_ ? entry_->shareURL : std::nullopt; }
std::optional<std::string> ShareUploader::slug() const { return entry_ ? entry_->slug : std::nullopt; }
std::optional<std::string> ShareUploader::videoId() const { return entry_ ? entry_->videoId : std::nullopt; }

QCoro::Task<std::string> ShareUploader::mint(ShareMetadata metadata) {
    QPointer<ShareUploader> self(this);
    auto record = placeholderRecord(metadata);
    auto making = makeUploader_([](double) {});
    PallimorCloud::Uploader uploader = co_await std::move(making);
    auto reserving = uploader.reserve(&record, false);
    std::string link = co_await std::move(reserving);
    if (self) self->entry_ = record;
    co_return link;
}

QCoro::Task<void> ShareUploader::uploadRendered(std::filesystem::path fileURL,
                                                std::optional<std::filesystem::path> posterURL,
                                                std::optional<ShareCaptions> captions, Progress progress) {
    if (!entry_) throw ShareUploadError::noReservation();
    auto upload = *entry_;
    upload.videoPath = fileURL.string();
    upload.sizeBytes = ShareUploadBridge::fileSize(fileURL);
    upload.videoUploaded = false;
    upload.completed = false;
    if (posterURL) {
        upload.thumbPath = posterURL->string();
        upload.thumbUploaded = false;
    }
    // Declared in every case: the completion then says either the captions' language or that there are none.
    upload.captionsDeclared = true;
    upload.captionsPath = captions ? std::optional(captions->fileURL.string()) : std::nullopt;
    upload.captionsLanguage = captions ? std::optional(captions->language) : std::nullopt;
    upload.captionsUploaded = false;
    auto running = run(std::move(upload), true, std::move(progress));
    co_await std::move(running);
}

QCoro::Task<void> ShareUploader::resumeUpload(Progress progress) {
    if (!entry_) throw ShareUploadError::noReservation();
    auto running = run(*entry_, false, std::move(progress));
    co_await std::move(running);
}

QCoro::Task<void> ShareUploader::run(PallimorCloud::PendingUpload upload, bool replacingBytes, Progress progress) {
    QPointer<ShareUploader> self(this);
    auto making = makeUploader_(std::move(progress));
    PallimorCloud::Uploader uploader = co_await std::move(making);
    std::exception_ptr failure;
    try {
        auto sending = uploader.runRemaining(&upload, replacingBytes);
        co_await std::move(sending);
    } catch (const std::exception& error) {
        failure = std::current_exception();
        logFailure(upload, error.what());
    } catch (...) {
        failure = std::current_exception();
        logFailure(upload, "unknown error");
    }
    if (self) self->entry_ = upload;
    if (failure) std::rethrow_exception(failure);
}

void ShareUploader::adoptCompleted(std::string videoId, std::string slug, std::string shareURL,
                                   ShareMetadata metadata) {
    auto upload = placeholderRecord(metadata);
    upload.videoId = std::move(videoId);
    upload.slug = std::move(slug);
    upload.shareURL = std::move(shareURL);
    upload.presignExpiresAt.reset();
    upload.completed = true;
    entry_ = std::move(upload);
}

} // namespace PallimorShare
