#include "Platform/InputFormatContext.h"

#include "Platform/MediaError.h"
#include "Platform/MediaLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace Platform {

InputFormatContext InputFormatContext::open(const std::filesystem::path& path) {
    prepareMediaLibrary();
    std::error_code ignored;
    auto absolute = std::filesystem::absolute(path, ignored);
    // The "file:" prefix keeps a colon in the name from being read as a protocol.
    std::string url = "file:" + (absolute.empty() ? path : absolute).string();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    int status = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) throw MediaError("could not open", path, status); // the library freed the context
    return InputFormatContext(context, path);
}

InputFormatContext& InputFormatContext::operator=(InputFormatContext&& other) noexcept {
    if (this != &other) {
        if (context_) avformat_close_input(&context_);
        context_ = other.context_;
        other.context_ = nullptr;
        path_ = std::move(other.path_);
    }
    return *this;
}

InputFormatContext::~InputFormatContext() {
    if (context_) avformat_close_input(&context_);
}

void InputFormatContext::readStreamInfo() {
    int status = avformat_find_stream_info(context_, nullptr);
    if (status < 0) throw MediaError("could not read the streams of", path_, status);
}

} // namespace Platform
