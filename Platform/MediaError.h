#pragma once

#include "Platform/Error.h"

#include <filesystem>
#include <string>

namespace Platform {

// A media library call failed: the step that failed, the file and the library's own message.
class MediaError : public ErrorOf<MediaError> {
public:
    MediaError(std::string step, const std::filesystem::path& path, int code);

    // The library's (negative) error code.
    int code() const { return code_; }

private:
    int code_;
};

// The media library's text for one of its error codes.
std::string mediaErrorText(int code);

} // namespace Platform
