#pragma once

#include "Platform/foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

// Why a screen capturer could not be made. Its text is what the coordinator reports when a start is refused.
class CaptureError : public Platform::ErrorOf<CaptureError> {
public:
    enum class Kind {
        permissionDenied,
        displayNotFound,
        windowNotFound,
        outputExists,
        areaDisplayUnavailable,
        areaOutsideDisplay
    };

    // On X11 there is no recording permission: a display that cannot be reached or read is what reports this.
    static CaptureError permissionDenied(const std::string& underlying);
    static CaptureError displayNotFound(std::optional<uint32_t> requested, const std::vector<uint32_t>& available);
    static CaptureError windowNotFound(uint32_t requested);
    static CaptureError outputExists(const std::filesystem::path& url);
    static CaptureError areaDisplayUnavailable(uint32_t displayID);
    // The area shares no pixel with its display: there would be nothing to record.
    static CaptureError areaOutsideDisplay(uint32_t displayID);

    Kind kind() const { return kind_; }

private:
    CaptureError(Kind kind, std::string text);
    Kind kind_;
};

} // namespace CaptureEngine
