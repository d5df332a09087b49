#pragma once

#include "Platform/foundation/Error.h"

#include <string>

namespace CaptureEngine {

// Why a take's facecam cannot be recorded; `what()` is the text the user is shown.
class FacecamError : public Platform::ErrorOf<FacecamError> {
public:
    enum class Kind { permissionDenied, noCamera, cannotConfigure };

    explicit FacecamError(Kind kind) : ErrorOf(description(kind)), kind_(kind) {}

    Kind kind() const { return kind_; }
    static std::string description(Kind kind);

private:
    Kind kind_;
};

} // namespace CaptureEngine
