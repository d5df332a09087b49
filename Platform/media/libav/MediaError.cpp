#include "Platform/media/libav/MediaError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace Platform {

MediaError::MediaError(std::string step, std::string detail)
    : ErrorOf(step + " failed: " + detail), step_(std::move(step)), detail_(std::move(detail)) {}

MediaError::MediaError(std::string step, const std::filesystem::path& path, int code)
    : ErrorOf(step + " " + path.string() + ": " + mediaErrorText(code)), step_(std::move(step)),
      detail_(mediaErrorText(code)), code_(code) {}

std::string mediaErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
    return text;
}

} // namespace Platform
