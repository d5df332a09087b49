#pragma once

// The three upload calls of the cloud service, as the uploader, the retry queue and the launch-time reconciler
// reach them. `PallimorAPI` is the real one; tests may stand in their own.

#include "PallimorCloud/Service/APIRecords.h"

#include <QCoroTask>

#include <cstdint>
#include <optional>
#include <string>

namespace PallimorCloud {

class PallimorUploadAPI {
public:
    virtual ~PallimorUploadAPI() = default;

    virtual QCoro::Task<UploadReservation> createUpload(std::optional<std::string> title, int64_t sizeBytes,
                                                        int64_t durationMs, int64_t width, int64_t height) const = 0;
    virtual QCoro::Task<RefreshResult> refreshPresign(std::string videoId) const = 0;
    virtual QCoro::Task<CompleteResult> completeUpload(std::string videoId, int64_t sizeBytes) const = 0;
    // By default the declaration is dropped and the plain completion is sent.
    virtual QCoro::Task<CompleteResult> completeUpload(std::string videoId, int64_t sizeBytes,
                                                       CaptionsDeclaration captions) const;
};

} // namespace PallimorCloud
