#pragma once

// Carries one pending upload from wherever it stands to a finished video: the reservation (or fresh presigned
// addresses when the old ones are about to expire), the PUTs of the video, the thumbnail and the captions with
// retries, then the completion. The record is saved after every step, and before the first byte is sent, so a
// run that fails or is killed resumes at the first step not done.
//
// The record is in-out and owned by the caller for the whole run (it must outlive the awaited task). The log,
// progress and checkpoint closures may be called from any thread.

#include "PallimorCloud/Service/PallimorUploadAPI.h"
#include "PallimorCloud/Uploads/PendingUploadStore.h"
#include "PallimorCloud/Uploads/UploadError.h"
#include "PallimorCloud/Uploads/UploadTransport.h"
#include "Platform/foundation/Error.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace PallimorCloud {

class Uploader {
public:
    // Kept under this name for the callers that name it through the uploader.
    using UploadError = PallimorCloud::UploadError;

    enum class Outcome {
        completed,  // the service reported the video ready; the record was removed from the store
        processing, // the service took the completion without reporting the video ready; the record stays
    };

    using Checkpoint = std::function<void(const std::string& label)>;
    using Log = std::function<void(const std::string& line)>;
    using Progress = std::function<void(double fraction)>;

    // Prints the line to standard output.
    static void printLine(const std::string& line);

    Uploader(std::shared_ptr<const PallimorUploadAPI> api, PendingUploadStore store,
             std::shared_ptr<const UploadTransport> transport, Checkpoint checkpoint = {}, Log log = printLine,
             Progress progress = {});

    // Makes sure the record holds a usable reservation and returns the share link.
    QCoro::Task<std::string> reserve(PendingUpload* upload, bool replacingBytes) const;
    QCoro::Task<Outcome> runRemaining(PendingUpload* upload, bool replacingBytes) const;

    // How a resumed run failed, for the retry queue and the reconciler, which write it into the record.
    struct RunFailure {
        std::string text;
        bool tokenExpired = false;
    };
    // `runRemaining` without new bytes, its failure reported rather than thrown.
    QCoro::Task<std::optional<RunFailure>> resume(PendingUpload* upload) const;

    // A service that keeps saying stored bytes are missing is taken at its word this many times in one run.
    static constexpr int maximumRestarts = 2;

private:
    QCoro::Task<void> sendFiles(PendingUpload* upload) const;
    QCoro::Task<void> putFileWithRetry(std::filesystem::path file, std::string url, std::string contentType,
                                       std::string label) const;
    Outcome finish(const PendingUpload& upload) const;

    std::shared_ptr<const PallimorUploadAPI> api_;
    PendingUploadStore store_;
    std::shared_ptr<const UploadTransport> transport_;
    Checkpoint checkpoint_;
    Log log_;
    Progress progress_;
};

} // namespace PallimorCloud
