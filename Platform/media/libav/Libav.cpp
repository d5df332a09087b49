#include "Platform/media/libav/Libav.h"

namespace Platform::libav {

std::string errorText(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

int check(int code, const char* step) {
    if (code < 0) throw MediaError(step, errorText(code));
    return code;
}

} // namespace Platform::libav
