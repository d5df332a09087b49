#include "PallimorCloud/UploadReconciler.h"

#include "PallimorCloud/PallimorAPI.h"
#include "PallimorCloud/UploadQueueService.h"
#include "PallimorCloud/Uploader.h"
#include "Platform/FolderLock.h"

#include <cstdint>
#include <map>
#include <optional>

namespace PallimorCloud {

namespace {

void saveIgnoringFailure(const PendingUploadStore& store, const PendingUpload& upload) {
    try {
        store.save(upload);
    } catch (const Platform::Error&) {
    }
}

} // namespace

UploadReconciler::UploadReconciler(std::shared_ptr<const ProjectShares> projects, PendingUploadStore queue,
                                   std::shared_ptr<const PallimorUploadAPI> api,
                                   std::shared_ptr<const UploadTransport> transport, Log log)
    : projects_(std::move(projects)), queue_(std::move(queue)), api_(std::move(api)), transport_(std::move(transport)),
      log_(log ? std::move(log) : Log(Uploader::printLine)) {}

void UploadReconciler::updateShare(const std::map<std::string, std::string>& projectOfSlug, const PendingUpload& upload,
                                   ProjectShares::Status status, std::optional<std::string> error) const {
    if (!upload.slug) return;
    auto it = projectOfSlug.find(*upload.slug);
    if (it == projectOfSlug.end()) return;
    try {
        projects_->markShare(it->second, status, std::move(error));
    } catch (const std::exception& failure) {
        log_("[Pallimor] reconcile: share-record update failed for " + it->second + ": " + failure.what());
    }
}

QCoro::Task<UploadReconciler::Summary> UploadReconciler::reconcile(Platform::Date now) const {
    Summary summary;
    auto records = queue_.all();
    if (records.empty()) co_return summary;
    auto lock = Platform::FolderLock::tryLock(queue_.directory());
    if (!lock) co_return summary;

    std::map<std::string, std::string> projectOfSlug;
    for (const auto& [projectId, slug] : projects_->shareSlugs()) {
        if (slug) projectOfSlug[*slug] = projectId; // the later of two projects with one slug wins
    }
    Uploader uploader(api_, queue_, transport_, {}, log_, {});
    for (auto& upload : records) {
        if (upload.completed || UploadQueueService::awaitsRender(upload)) continue;
        std::optional<std::string> failure;
        bool tokenExpired = false;
        try {
            auto run = uploader.runRemaining(&upload, false);
            co_await std::move(run);
        } catch (const PallimorAPI::APIError& error) {
            tokenExpired = error.kind() == PallimorAPI::APIError::Kind::tokenExpired;
            failure = error.what();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!failure) {
            if (!upload.completed) continue;
            ++summary.completed;
            updateShare(projectOfSlug, upload, ProjectShares::Status::ready, std::nullopt);
            continue;
        }
        auto shortId = upload.id.substr(0, 8);
        upload.lastAttemptAt = now;
        if (tokenExpired) {
            upload.blockedOnAuth = true;
            upload.lastError = "authentication expired \u2014 sign in again";
            saveIgnoringFailure(queue_, upload);
            ++summary.blocked;
            updateShare(projectOfSlug, upload, ProjectShares::Status::pending, signInAgainText);
            log_("upload " + shortId + " is waiting for sign-in \u2014 recording is safe at " + upload.videoPath);
            continue;
        }
        if (upload.attempts < INT64_MAX) upload.attempts += 1;
        upload.lastError = *failure;
        upload.blockedOnAuth = false;
        saveIgnoringFailure(queue_, upload);
        ++summary.failed;
        updateShare(projectOfSlug, upload, ProjectShares::Status::pending, retryText);
        log_("upload " + shortId + " resume failed (attempt " + std::to_string(upload.attempts) +
             ") \u2014 recording safe at " + upload.videoPath);
    }
    co_return summary;
}

} // namespace PallimorCloud
