#pragma once

#include "Platform/foundation/Error.h"

#include <filesystem>
#include <string>

namespace Platform {

// A media library call failed: the step that failed and the library's own message for it.
class MediaError : public ErrorOf<MediaError> {
public:
    // "<step> failed: <detail>"
    MediaError(std::string step, std::string detail);
    // "<step> <path>: <the library's text for code>"
    MediaError(std::string step, const std::filesystem::path& path, int code);

    const std::string& step() const { return step_; }
    const std::string& detail() const { return detail_; }
    // The library's (negative) error code, 0 when the failure was not the library's.
    int code() const { return code_; }

private:
    std::string step_;
    std::string detail_;
    int code_ = 0;
};

// The media library's text for one of its error codes.
std::string mediaErrorText(int code);

} // namespace Platform
