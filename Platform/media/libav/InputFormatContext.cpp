#include "Platform/media/libav/InputFormatContext.h"

#include "Platform/files/FileReading.h"
#include "Platform/media/libav/MediaError.h"
#include "Platform/media/libav/MediaLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <vector>

namespace Platform {

namespace {

// The containers the product reads: its own movies and the ones the user adds (MOV, MP4, M4V and M4A share one
// demuxer), and the audio it adds (MP3, WAV, raw AAC). A file from elsewhere that probes as anything else (a
// playlist that names other files, a raw stream, an image sequence) is refused before a demuxer runs on it.
constexpr const char* readContainers = "mov,mp3,wav,aac";

// Returns the library's status; on failure the library has freed the context.
int openInput(const std::string& url, bool indexAtOpen, AVFormatContext*& context) {
    context = avformat_alloc_context();
    if (!context) return AVERROR(ENOMEM);
    if (!indexAtOpen) context->flags |= AVFMT_FLAG_IGNIDX;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", readContainers, 0);
    int status = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    return status;
}

// The library opens whatever is at the path and blocks there for ever on a FIFO (or reads a device without end)
// before it looks at a byte; only a regular file, or a link to one (the user's own media may be linked), goes to it.
void requireRegularFile(const std::filesystem::path& path) {
    try {
        openRegularFile(path, LinkPolicy::follow);
    } catch (const FileError& error) {
        throw MediaError("could not open", path, AVERROR(error.errorNumber()));
    }
}

} // namespace

InputFormatContext InputFormatContext::open(const std::filesystem::path& path) {
    prepareMediaLibrary();
    requireRegularFile(path);
    std::error_code ignored;
    auto absolute = std::filesystem::absolute(path, ignored);
    // The "file:" prefix keeps a colon in the name from being read as a protocol.
    std::string url = "file:" + (absolute.empty() ? path : absolute).string();
    AVFormatContext* context = nullptr;
    int status = openInput(url, true, context);
    // A fragmented movie cut off inside a fragment's header cannot be indexed whole up front; without the
    // up-front index the demuxer reads the fragments that are complete and stops at the broken one.
    if (status < 0 && status != AVERROR(ENOENT) && status != AVERROR(EACCES)) status = openInput(url, false, context);
    if (status < 0) throw MediaError("could not open", path, status);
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

void InputFormatContext::readStreamInfo(long long largestPicturePixels) {
    // The library takes one set of options for each stream's decoder, and leaves in each what its decoder did not use.
    std::vector<AVDictionary*> options(context_->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : options) av_dict_set_int(&streamOptions, "max_pixels", largestPicturePixels, 0);
    int status = avformat_find_stream_info(context_, options.data());
    for (AVDictionary*& streamOptions : options) av_dict_free(&streamOptions);
    if (status < 0) throw MediaError("could not read the streams of", path_, status);
}

} // namespace Platform
