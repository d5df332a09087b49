#include "PallimorCloud/Uploads/UploadError.h"

namespace PallimorCloud {

UploadError::UploadError(Kind kind, std::string description) : ErrorOf(std::move(description)), kind_(kind) {}

UploadError UploadError::put(int status, std::optional<std::string> body) {
    UploadError error(Kind::put, "PUT failed (" + std::to_string(status) + ")" + (body ? ": " + *body : ""));
    error.status_ = status;
    return error;
}

UploadError UploadError::badReservation() {
    return UploadError(Kind::badReservation, "missing/invalid upload reservation");
}

UploadError UploadError::captionsUnsupported() {
    return UploadError(
        Kind::captionsUnsupported,
        "The Pallimor server can't take captions yet. Turn captions off in the Captions tab to share now.");
}

UploadError UploadError::captionsFileMissing() {
    return UploadError(Kind::captionsFileMissing, "The captions file for this share is missing. Try sharing again.");
}

UploadError UploadError::videoChanged() {
    return UploadError(Kind::videoChanged, "the recording was changed or replaced after its upload began, so it was "
                                           "not sent \u2014 upload the file again as a new upload");
}

bool UploadError::isRetryable() const {
    return kind_ == Kind::put && (status_ == 429 || status_ == -1 || status_ > 499);
}

} // namespace PallimorCloud
