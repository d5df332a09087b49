#pragma once

// The one owner of a muxer's context, and the steps every muxer of ours shares: the movie writer, the remuxer and
// the GIF writer each create a context for their container, add streams, open where the bytes go, write the header
// with their options, write packets stamped in each stream's time base, write the trailer and close.
//
// Where the bytes go decides how the context is freed, and the owner keeps track of it: a file it opened by name is
// closed with it (its last buffered bytes lost, which only an unfinished file has); an I/O context handed in stays
// the caller's, since FFmpeg must not close what it did not open. Freeing never reports; `closeFile` does.
//
// Included only by Platform/media's .cpp files. One thread at a time; every call may block on the disk. Failures
// throw MediaError with the step and what FFmpeg said about that call.

#include "Platform/media/libav/Libav.h"

#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Platform::libav {

class OutputFormatContext {
public:
    using Options = std::initializer_list<std::pair<const char*, const char*>>;

    // A context for FFmpeg's muxer `formatName` ("mp4", "mov", "ipod", "gif"); `path` is where `openFile` writes
    // and where `nameURL` points the muxer.
    OutputFormatContext(const char* formatName, std::filesystem::path path, const char* step);
    ~OutputFormatContext();
    OutputFormatContext(const OutputFormatContext&) = delete;
    OutputFormatContext& operator=(const OutputFormatContext&) = delete;

    AVFormatContext* get() const { return context_; }
    AVFormatContext* operator->() const { return context_; }
    const std::filesystem::path& path() const { return path_; }

    // Before `writeHeader`. A stream with `parameters`, whose packets come stamped in `packetTimeBase` (the muxer
    // may choose the stream's own time base in `writeHeader`; `stamp` converts).
    AVStream& addStream(const AVCodecParameters& parameters, AVRational packetTimeBase, const char* step);

    // Creates (or truncates) `path` and writes there.
    void openFile();
    // Writes through `io`, which stays the caller's and must outlive this owner.
    void useIO(AVIOContext* io);
    // Lets the muxer read the file back by its name (moving an index up front does), when it writes elsewhere.
    void nameURL(const char* step);

    void writeHeader(Options options, const char* step);
    // Converts `packet`'s times from `stream`'s packet time base into the stream's own and addresses it there.
    void stamp(AVPacket& packet, int stream) const;
    // Writes a stamped packet. Interleaved writes let the muxer order the streams' packets; the others go out in
    // the order given.
    enum class Order { interleaved, asGiven };
    void writePacket(AVPacket& packet, Order order, const char* step);
    // Asks the muxer to write out what it holds: for a fragmented movie, a fragment.
    void flush(const char* step);
    void writeTrailer(const char* step);
    // Closes the file `openFile` opened, reporting a failed last write.
    void closeFile(const char* step);

private:
    AVFormatContext* context_ = nullptr;
    std::filesystem::path path_;
    std::vector<AVRational> packetTimeBases_;
    bool ownsFile_ = false;
};

} // namespace Platform::libav
