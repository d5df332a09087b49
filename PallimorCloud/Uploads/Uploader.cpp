#include "PallimorCloud/Uploads/Uploader.h"

#include "PallimorCloud/Service/PallimorAPI.h"
#include "Platform/foundation/TextFormat.h"

#include <QCoroTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>

namespace PallimorCloud {

namespace {

constexpr auto presignLifetime = std::chrono::seconds(3600);

bool isUsableAddress(const std::optional<std::string>& address) {
    if (!address) return false;
    QUrl url(QString::fromStdString(*address), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

bool fileExists(const std::optional<std::string>& path) {
    std::error_code error;
    return path && std::filesystem::exists(*path, error);
}

bool storedBytesMissing(const PallimorAPI::APIError& error) {
    return error.kind() == PallimorAPI::APIError::Kind::http && error.status() == 409 &&
           (error.code() == "object_missing" || error.code() == "captions_missing");
}

void copyAddresses(PendingUpload& upload, const std::string& video, const std::string& thumb,
                   const std::optional<std::string>& captions) {
    upload.putVideoURL = video;
    upload.putThumbURL = thumb;
    upload.putCaptionsURL = captions;
    upload.presignExpiresAt = std::chrono::system_clock::now() + presignLifetime;
}

} // namespace

void Uploader::printLine(const std::string& line) {
    static std::mutex mutex; // lines come from worker threads too; keep each whole
    std::lock_guard lock(mutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

Uploader::Uploader(std::shared_ptr<const PallimorUploadAPI> api, PendingUploadStore store,
                   std::shared_ptr<const UploadTransport> transport, Checkpoint checkpoint, Log log, Progress progress)
    : api_(std::move(api)), store_(std::move(store)), transport_(std::move(transport)),
      checkpoint_(std::move(checkpoint)), log_(std::move(log)), progress_(std::move(progress)) {}

QCoro::Task<std::string> Uploader::reserve(PendingUpload* upload, bool replacingBytes) const {
    if (!upload->videoId) {
        auto call =
            api_->createUpload(upload->title, upload->sizeBytes, upload->durationMs, upload->width, upload->height);
        auto reservation = co_await std::move(call);
        upload->videoId = reservation.videoId;
        upload->slug = reservation.slug;
        upload->shareURL = reservation.shareURL;
        copyAddresses(*upload, reservation.putVideoURL, reservation.putThumbURL, reservation.putCaptionsURL);
        upload->videoUploaded = false;
        upload->thumbUploaded = false;
        upload->captionsUploaded = false;
        upload->lastError.reset();
        store_.save(*upload);
        co_return reservation.shareURL;
    }
    // A copy: QCoro moves out of any non-const lvalue handed to co_return, and this one is the caller's record.
    if (upload->reservationIsValid() && upload->shareURL) co_return std::string(*upload->shareURL);
    auto call = api_->refreshPresign(*upload->videoId);
    auto refreshed = co_await std::move(call);
    copyAddresses(*upload, refreshed.putVideoURL, refreshed.putThumbURL, refreshed.putCaptionsURL);
    upload->videoUploaded = !replacingBytes && refreshed.videoPresent;
    upload->thumbUploaded = !replacingBytes && refreshed.thumbPresent;
    upload->captionsUploaded = !replacingBytes && refreshed.captionsPresent.value_or(false);
    upload->lastError.reset();
    store_.save(*upload);
    co_return upload->shareURL.value_or(refreshed.shareURL);
}

QCoro::Task<void> Uploader::sendFiles(PendingUpload* upload) const {
    if (!upload->videoUploaded) {
        if (!isUsableAddress(upload->putVideoURL)) throw UploadError::badReservation();
        if (!upload->videoFileUnchanged()) throw UploadError::videoChanged();
        log_("uploading video (" + Platform::fileByteCount(upload->sizeBytes) + ")\u2026");
        auto put = putFileWithRetry(upload->videoPath, *upload->putVideoURL, "video/mp4", "video");
        co_await std::move(put);
        upload->videoUploaded = true;
        store_.save(*upload);
    }
    if (upload->thumbPath && !upload->thumbUploaded) {
        // A thumbnail that cannot be sent never stops an upload.
        if (isUsableAddress(upload->putThumbURL) && fileExists(upload->thumbPath)) {
            log_("uploading thumbnail\u2026");
            auto put = putFileWithRetry(*upload->thumbPath, *upload->putThumbURL, "image/jpeg", "thumb");
            co_await std::move(put);
        }
        upload->thumbUploaded = true;
        store_.save(*upload);
    }
    bool captionsToSend = upload->captionsDeclared.value_or(false) && upload->captionsPath &&
                          upload->captionsLanguage && !upload->captionsUploaded.value_or(false);
    if (captionsToSend) {
        if (!fileExists(upload->captionsPath)) throw UploadError::captionsFileMissing();
        if (!isUsableAddress(upload->putCaptionsURL)) throw UploadError::captionsUnsupported();
        log_("uploading captions\u2026");
        auto put = putFileWithRetry(*upload->captionsPath, *upload->putCaptionsURL, "text/vtt", "captions");
        co_await std::move(put);
        upload->captionsUploaded = true;
        store_.save(*upload);
    }
}

Uploader::Outcome Uploader::finish(const PendingUpload& upload) const {
    store_.remove(upload.id);
    log_("done \u2014 " + upload.shareURL.value_or("uploaded"));
    return Outcome::completed;
}

QCoro::Task<Uploader::Outcome> Uploader::runRemaining(PendingUpload* upload, bool replacingBytes) const {
    for (int restarts = 0;; ++restarts) {
        auto reservation = reserve(upload, replacingBytes);
        co_await std::move(reservation);
        // Whatever the caller did before, the record is on disk before its first byte is sent.
        store_.save(*upload);
        auto files = sendFiles(upload);
        co_await std::move(files);
        if (checkpoint_) checkpoint_("after-video-put");
        if (upload->completed) co_return finish(*upload);
        if (!upload->videoId) throw UploadError::badReservation();
        log_("finalizing\u2026");
        bool bytesMissing = false;
        try {
            auto call = api_->completeUpload(*upload->videoId, upload->sizeBytes, upload->captionsDeclaration());
            auto result = co_await std::move(call);
            upload->completed = result.status == "ready";
            store_.save(*upload);
        } catch (const PallimorAPI::APIError& error) {
            if (!storedBytesMissing(error) || restarts == maximumRestarts) throw;
            bytesMissing = true;
        }
        if (!bytesMissing) co_return upload->completed ? finish(*upload) : Outcome::processing;
        log_("bytes were reclaimed before finalize \u2014 re-uploading before retrying complete");
        upload->videoUploaded = false;
        upload->thumbUploaded = false;
        upload->captionsUploaded = false;
        upload->presignExpiresAt.reset();
        store_.save(*upload);
        replacingBytes = false;
    }
}

QCoro::Task<std::optional<Uploader::RunFailure>> Uploader::resume(PendingUpload* upload) const {
    std::optional<RunFailure> failure;
    try {
        auto run = runRemaining(upload, false);
        co_await std::move(run);
    } catch (const PallimorAPI::APIError& error) {
        failure = RunFailure{error.what(), error.kind() == PallimorAPI::APIError::Kind::tokenExpired};
    } catch (const std::exception& error) {
        failure = RunFailure{error.what(), false};
    }
    co_return failure;
}

QCoro::Task<void> Uploader::putFileWithRetry(std::filesystem::path file, std::string url, std::string contentType,
                                             std::string label) const {
    constexpr int attempts = 3;
    // Across attempts a file's progress only moves forward, once per new tenth: a retry starts the transfer
    // again, but the figure shown does not fall back.
    auto highestTenth = std::make_shared<std::atomic<int>>(-1);
    auto log = log_;
    auto progress = progress_;
    auto report = [log, progress, label, highestTenth](double fraction) {
        int tenth = static_cast<int>(fraction * 10);
        int highest = highestTenth->load();
        if (tenth <= highest && highest >= 0) return;
        highestTenth->store(tenth);
        log("  " + label + " " + std::to_string(static_cast<int>(fraction * 100)) + "%");
        if (progress) progress(fraction);
    };
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        std::string text;
        bool retryable = false;
        try {
            auto put = transport_->put(file, url, contentType, report);
            co_await std::move(put);
            co_return;
        } catch (const UploadError& error) {
            failure = std::current_exception();
            text = error.what();
            retryable = error.isRetryable();
        } catch (const std::exception& error) {
            failure = std::current_exception();
            text = error.what();
        }
        bool again = retryable && attempt < attempts;
        log_("  " + label + " attempt " + std::to_string(attempt) + " failed: " + text + " " +
             (again ? "(retrying)" : ""));
        if (!again) std::rethrow_exception(failure);
        auto wait = QCoro::sleepFor(std::chrono::seconds(1 << (attempt - 1)));
        co_await std::move(wait);
    }
}

} // namespace PallimorCloud
