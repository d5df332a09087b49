#include "Platform/media/MediaError.h"

namespace Platform {

MediaError::MediaError(std::string step, std::string detail)
    : ErrorOf(step + " failed: " + detail), step_(std::move(step)), detail_(std::move(detail)) {}

} // namespace Platform
