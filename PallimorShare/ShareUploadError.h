#pragma once

#include "Platform/foundation/Error.h"

namespace PallimorShare {

// An upload was asked of a share uploader that holds no reservation. Its text is its case name.
class ShareUploadError : public Platform::ErrorOf<ShareUploadError> {
public:
    enum class Kind { noReservation };

    static ShareUploadError noReservation() { return ShareUploadError(Kind::noReservation, "noReservation"); }
    Kind kind() const { return kind_; }

private:
    ShareUploadError(Kind kind, std::string text) : ErrorOf(std::move(text)), kind_(kind) {}
    Kind kind_;
};

} // namespace PallimorShare
