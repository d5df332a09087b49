#include "PallimorCloud/Service/PallimorUploadAPI.h"

namespace PallimorCloud {

QCoro::Task<CompleteResult> PallimorUploadAPI::completeUpload(std::string videoId, int64_t sizeBytes,
                                                              CaptionsDeclaration) const {
    auto result = co_await completeUpload(std::move(videoId), sizeBytes);
    co_return result;
}

} // namespace PallimorCloud
