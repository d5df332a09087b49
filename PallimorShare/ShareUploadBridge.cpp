#include "PallimorShare/ShareUploadBridge.h"

#include <system_error>

namespace PallimorShare::ShareUploadBridge {

int64_t fileSize(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<int64_t>(size);
}

PallimorCloud::PendingUpload pendingUpload(const std::filesystem::path& renderedFile, const ShareMetadata& metadata) {
    return PallimorCloud::PendingUpload::make(renderedFile.string(), std::nullopt, metadata.title,
                                              fileSize(renderedFile), metadata.durationMs, metadata.width,
                                              metadata.height);
}

} // namespace PallimorShare::ShareUploadBridge
