#pragma once

// A new pending-upload record for a rendered file, and the size of a file as a reservation declares it.

#include "PallimorCloud/Uploads/PendingUpload.h"
#include "PallimorShare/ShareState.h"

#include <cstdint>
#include <filesystem>

namespace PallimorShare::ShareUploadBridge {

// The file's size in bytes; 0 when it cannot be read (nothing is thrown). Blocks on the file system briefly.
int64_t fileSize(const std::filesystem::path& file);
PallimorCloud::PendingUpload pendingUpload(const std::filesystem::path& renderedFile, const ShareMetadata& metadata);

} // namespace PallimorShare::ShareUploadBridge
