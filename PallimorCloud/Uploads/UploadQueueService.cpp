#include "PallimorCloud/Uploads/UploadQueueService.h"

#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Uploads/Uploader.h"
#include "Platform/files/FolderLock.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

namespace PallimorCloud {

namespace {

std::chrono::system_clock::duration seconds(double value) {
    return std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(value));
}

double secondsBetween(Platform::Date from, Platform::Date to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

UploadQueueService::UploadQueueService(PendingUploadStore store, double baseSeconds, double capSeconds, Log log)
    : store_(std::move(store)), baseSeconds_(baseSeconds), capSeconds_(capSeconds),
      log_(log ? std::move(log) : Log(Uploader::printLine)), transport_(std::make_shared<URLSessionUploadTransport>()) {
}

bool UploadQueueService::awaitsRender(const PendingUpload& upload) {
    return upload.videoPath.empty() && !upload.videoUploaded;
}

double UploadQueueService::retryDelay(int64_t attempts) const {
    if (attempts < 1) return 0;
    // Past 64 doublings every base above zero has long passed the cap.
    double doubled = attempts > 64 ? INFINITY : baseSeconds_ * std::ldexp(1.0, static_cast<int>(attempts - 1));
    return std::min(doubled, capSeconds_);
}

Platform::Date UploadQueueService::dueTime(const PendingUpload& upload) const {
    if (!upload.lastAttemptAt) return Platform::Date::min();
    return *upload.lastAttemptAt + seconds(retryDelay(upload.attempts));
}

std::vector<UploadQueueService::EntrySummary> UploadQueueService::sweep(Platform::Date now, bool signedIn) const {
    std::vector<EntrySummary> summaries;
    for (auto& upload : store_.all()) {
        if (upload.completed) continue;
        EntryState state;
        if (awaitsRender(upload)) {
            state = EntryState::awaitingRender();
        } else if (upload.blockedOnAuth.value_or(false) || !signedIn) {
            state = EntryState::blockedOnAuth();
        } else if (auto due = dueTime(upload); now >= due) {
            state = EntryState::eligible();
        } else {
            state = EntryState::backingOff(secondsBetween(now, due));
        }
        summaries.push_back({std::move(upload), state});
    }
    return summaries;
}

void UploadQueueService::recordFailure(PendingUpload upload, const std::string& error, Platform::Date now) const {
    upload.recordFailure(error, now);
    store_.saveIfPossible(upload);
    auto delay = static_cast<int64_t>(retryDelay(upload.attempts));
    log_("upload " + upload.id.substr(0, 8) + " failed (attempt " + std::to_string(upload.attempts) +
         "); will retry in ~" + std::to_string(delay) + "s \u2014 recording safe at " + upload.videoPath);
}

QCoro::Task<UploadQueueService::RunResult>
UploadQueueService::resumePending(std::shared_ptr<const PallimorUploadAPI> api, Platform::Date now, bool force) const {
    RunResult result;
    auto records = store_.all();
    if (records.empty()) co_return result;
    auto lock = Platform::FolderLock::tryLock(store_.directory());
    if (!lock) {
        result.anotherProcessResuming = true;
        co_return result;
    }
    Uploader uploader(api, store_, transport_, {}, log_, {});
    for (auto& upload : records) {
        if (upload.completed) continue;
        if (awaitsRender(upload)) {
            result.awaitingRender.push_back(upload.id);
            continue;
        }
        if (!force && dueTime(upload) > now) {
            result.skippedBackoff.push_back(upload.id);
            continue;
        }
        auto run = uploader.resume(&upload);
        auto failure = co_await std::move(run);
        if (!failure) {
            (upload.completed ? result.completed : result.stillPending).push_back(upload.id);
            continue;
        }
        result.stillPending.push_back(upload.id);
        if (!failure->tokenExpired) {
            recordFailure(upload, failure->text, now);
            continue;
        }
        upload.recordWaitForSignIn("authentication expired \u2014 run `pallimor login`", now);
        store_.saveIfPossible(upload);
        log_("upload " + upload.id.substr(0, 8) + " is waiting for sign-in \u2014 recording is safe at " +
             upload.videoPath);
        result.needAuth = true;
        co_return result;
    }
    co_return result;
}

} // namespace PallimorCloud
