#pragma once

#include "Platform/Error.h"

#include <string>

namespace Platform {

// A failure of the media layer: the step that failed ("open the H.264 encoder", "write a movie fragment", ...) and
// FFmpeg's own message for it. `what()` reads "<step> failed: <detail>".
class MediaError : public ErrorOf<MediaError> {
public:
    MediaError(std::string step, std::string detail);

    const std::string& step() const { return step_; }
    const std::string& detail() const { return detail_; }

private:
    std::string step_;
    std::string detail_;
};

} // namespace Platform
