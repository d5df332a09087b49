#include "PallimorCloud/Uploads/UploadReconciler.h"

#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Uploads/UploadQueueService.h"
#include "PallimorCloud/Uploads/Uploader.h"
#include "Platform/files/FolderLock.h"

#include <cstdint>
#include <map>
#include <optional>

namespace PallimorCloud {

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
        auto run = uploader.resume(&upload);
        auto failure = co_await std::move(run);
        if (!failure) {
            if (!upload.completed) continue;
            ++summary.completed;
            updateShare(projectOfSlug, upload, ProjectShares::Status::ready, std::nullopt);
            continue;
        }
        auto shortId = upload.id.substr(0, 8);
        if (failure->tokenExpired) {
            upload.recordWaitForSignIn("authentication expired \u2014 sign in again", now);
            queue_.saveIfPossible(upload);
            ++summary.blocked;
            updateShare(projectOfSlug, upload, ProjectShares::Status::pending, signInAgainText);
            log_("upload " + shortId + " is waiting for sign-in \u2014 recording is safe at " + upload.videoPath);
            continue;
        }
        upload.recordFailure(failure->text, now);
        queue_.saveIfPossible(upload);
        ++summary.failed;
        updateShare(projectOfSlug, upload, ProjectShares::Status::pending, retryText);
        log_("upload " + shortId + " resume failed (attempt " + std::to_string(upload.attempts) +
             ") \u2014 recording safe at " + upload.videoPath);
    }
    co_return summary;
}

} // namespace PallimorCloud
