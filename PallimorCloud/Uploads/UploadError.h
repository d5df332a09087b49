#pragma once

// Why sending a pending upload failed, as the uploader and its transport tell it.

#include "Platform/foundation/Error.h"

#include <optional>
#include <string>

namespace PallimorCloud {

class UploadError : public Platform::ErrorOf<UploadError> {
public:
    enum class Kind { put, badReservation, captionsUnsupported, captionsFileMissing, videoChanged };
    // Status -1: there was no HTTP answer.
    static UploadError put(int status, std::optional<std::string> body);
    static UploadError badReservation();
    static UploadError captionsUnsupported();
    static UploadError captionsFileMissing();
    // The recording is not the file the upload began with: sending it would not match the declared size.
    static UploadError videoChanged();

    Kind kind() const { return kind_; }
    int status() const { return status_; }
    bool isRetryable() const;

private:
    UploadError(Kind kind, std::string description);
    Kind kind_;
    int status_ = 0;
};

} // namespace PallimorCloud
