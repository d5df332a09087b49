#pragma once

// The owner of one demuxer opened on a local media file. It closes the input when it dies (an input closes
// differently from an output, so outputs get their own owner). Every call blocks on file reads: use it off the
// main thread. One owner is used by one thread at a time.

#include <filesystem>

struct AVFormatContext;

namespace Platform {

class InputFormatContext {
public:
    // Opens the file for reading through the library's file protocol only, so neither a name that looks like a
    // URL nor a playlist inside the file can make the library reach anything else, and only to the containers the
    // product reads (MOV/MP4/M4A, MP3, WAV, AAC): a file that probes as any other is refused. Reads the container
    // header, not the stream information (see readStreamInfo). A fragmented movie cut off inside a fragment's header is
    // opened without the up-front index, so its complete fragments still read. Anything but a regular file (or a
    // link to one) is refused before the library sees it. Throws MediaError.
    static InputFormatContext open(const std::filesystem::path& path);

    InputFormatContext(InputFormatContext&& other) noexcept : context_(other.context_), path_(std::move(other.path_)) {
        other.context_ = nullptr;
    }
    InputFormatContext& operator=(InputFormatContext&& other) noexcept;
    InputFormatContext(const InputFormatContext&) = delete;
    InputFormatContext& operator=(const InputFormatContext&) = delete;
    ~InputFormatContext();

    // Reads the first packets to fill in what the header leaves out (codec parameters, frame rates), decoding a
    // picture where the header leaves its size or form out (a cover, a Motion JPEG or VP9 track). The library refuses
    // to make a picture of more than `largestPicturePixels` there: the stream it belongs to is then left without a
    // size. Throws MediaError.
    void readStreamInfo(long long largestPicturePixels);

    const std::filesystem::path& path() const { return path_; }
    AVFormatContext* get() const { return context_; }
    AVFormatContext* operator->() const { return context_; }

private:
    InputFormatContext(AVFormatContext* context, std::filesystem::path path)
        : context_(context), path_(std::move(path)) {}

    AVFormatContext* context_ = nullptr;
    std::filesystem::path path_;
};

} // namespace Platform
