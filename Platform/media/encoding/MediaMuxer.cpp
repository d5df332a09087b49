#include "Platform/media/encoding/MediaMuxer.h"

#include "Platform/files/FileWriting.h"
#include "Platform/media/libav/Libav.h"
#include "Platform/media/libav/OutputFormatContext.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace {

constexpr int ioBufferSize = 64 * 1024;

const char* muxerName(MediaMuxer::Container container) {
    switch (container) {
    case MediaMuxer::Container::mpeg4:
        return "mp4";
    case MediaMuxer::Container::quickTimeMovie:
        return "mov";
    case MediaMuxer::Container::m4a:
        return "ipod"; // the MPEG-4 muxer with the "M4A " brand
    }
    return "mp4";
}

// FFmpeg writes through these two callbacks into our descriptor; they report failures as FFmpeg error codes.
int writeToFile(void* opaque, uint8_t* bytes, int size) {
    int fd = *static_cast<int*>(opaque);
    int left = size;
    while (left > 0) {
        ssize_t written = ::write(fd, bytes, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        bytes += written;
        left -= int(written);
    }
    return size;
}

int64_t seekInFile(void* opaque, int64_t offset, int whence) {
    int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat status;
        return ::fstat(fd, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
    }
    off_t position = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : int64_t(position);
}

} // namespace

struct MediaMuxer::Impl {
    std::filesystem::path path;
    Settings settings;
    UniqueFd file;
    int fd = -1; // what the I/O callbacks see
    libav::IOContextPtr io;
    // After `io`, so it goes first: it writes through `io` and leaves it to us.
    libav::OutputFormatContext format;
    // Per stream, the packet waiting for the next one, which tells how long it lasts: fragments store each
    // sample's duration, and a guessed one would shift every later fragment's samples.
    std::vector<std::optional<EncodedPacket>> held;
    std::vector<int64_t> lastDuration;    // per stream, in the stream's time base; 0 before the second packet
    std::vector<MediaTime> nominalFrames; // per stream, how long a last frame lasts
    MediaTime nextFragmentCut;
    bool samplesSinceCut = false;
    bool started = false;
    bool finished = false;
    // A file the caller made may have no name until it is complete.
    bool mustKeepName = true;

    Impl(const std::filesystem::path& p, Settings s) : Impl(createExclusive(p), p, s) {}

    Impl(UniqueFd f, std::filesystem::path p, Settings s)
        : path(std::move(p)), settings(s), file(std::move(f)),
          format(muxerName(settings.container), path, "create the movie") {
        fd = file.get();
        const char* step = "create the movie";
        auto* buffer = static_cast<unsigned char*>(libav::checkAllocated(av_malloc(ioBufferSize), step));
        io.reset(avio_alloc_context(buffer, ioBufferSize, 1, &fd, nullptr, writeToFile, seekInFile));
        if (!io) {
            av_free(buffer);
            throw MediaError(step, "out of memory");
        }
        format.useIO(io.get());
    }

    bool fragmented() const { return settings.fragmentInterval.isNumeric(); }

    // Hands everything FFmpeg has buffered to the kernel and reports a write that failed on the way.
    void flushToFile(const char* step) {
        avio_flush(io.get());
        if (io->error < 0) {
            int error = io->error;
            io->error = 0;
            libav::check(error, step);
        }
    }

    // Writes a packet whose duration is known, cutting a fragment first when it reaches the next cut (unless the
    // caller cuts right after it).
    void writeNow(EncodedPacket& packet, bool cutBefore = true) {
        const char* step = "write a packet";
        AVPacket* native = packet.native();
        int64_t time = native->dts != AV_NOPTS_VALUE ? native->dts : native->pts;
        if (cutBefore && time != AV_NOPTS_VALUE) {
            AVRational timeBase = format->streams[native->stream_index]->time_base;
            cutFragmentIfDue(MediaTime(time * timeBase.num, timeBase.den));
        }
        format.writePacket(*native, libav::OutputFormatContext::Order::asGiven, step);
        samplesSinceCut = true;
        if (io->error < 0) flushToFile(step);
    }

    // The last packet of a stream lasts as long as the one before it, or a nominal frame when that is shorter (a
    // still screen's frames come a second apart, and the movie should end at its last frame, not a second later).
    // A movie told where it ends makes its last frame reach the end, and cuts any last packet short there.
    void writeLast(size_t stream, bool cutBefore = true, MediaTime end = MediaTime::invalid()) {
        if (!held[stream]) return;
        AVPacket* native = held[stream]->native();
        AVRational timeBase = format->streams[stream]->time_base;
        if (native->duration <= 0) {
            int64_t duration = lastDuration[stream];
            if (nominalFrames[stream].isNumeric()) {
                int64_t nominal = nominalFrames[stream].convertScale(timeBase.den / timeBase.num).value();
                duration = duration > 0 ? std::min(duration, nominal) : nominal;
            }
            native->duration = duration;
        }
        if (end.isNumeric() && native->pts != AV_NOPTS_VALUE) {
            const int64_t untilEnd = end.convertScale(timeBase.den / timeBase.num).value() - native->pts;
            const bool video = nominalFrames[stream].isNumeric();
            if (untilEnd > 0 && (video || untilEnd < native->duration)) native->duration = untilEnd;
        }
        writeNow(*held[stream], cutBefore);
        held[stream].reset();
    }

    // A movie whose name was removed (its folder deleted, say) would be written on into a file nobody can find:
    // that is a failure, not a recording.
    void requireName(const char* step) {
        if (!mustKeepName) return;
        struct stat status;
        if (::fstat(fd, &status) == 0 && status.st_nlink == 0)
            throw MediaError(step, "the movie's file was deleted while it was being written");
    }

    void cutFragmentIfDue(MediaTime packetTime) {
        if (!fragmented() || !packetTime.isNumeric() || packetTime < nextFragmentCut) return;
        cutFragment();
        while (nextFragmentCut <= packetTime) nextFragmentCut += settings.fragmentInterval;
    }

    void cutFragment() {
        requireName("write a movie fragment");
        if (!samplesSinceCut) return;
        format.flush("write a movie fragment");
        flushToFile("write a movie fragment");
        // The kernel keeps the fragment if the process dies; start its way to the disk too, so a power cut
        // loses little more. This only starts the write-back: the encoder never waits for the disk here.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        samplesSinceCut = false;
    }
};

MediaMuxer::MediaMuxer(std::filesystem::path path, Settings settings)
    : impl_(std::make_unique<Impl>(std::move(path), settings)) {}

MediaMuxer::MediaMuxer(UniqueFd file, std::filesystem::path path, Settings settings)
    : impl_(std::make_unique<Impl>(std::move(file), std::move(path), settings)) {
    impl_->mustKeepName = false;
}

MediaMuxer::~MediaMuxer() = default;

const std::filesystem::path& MediaMuxer::path() const { return impl_->path; }

int MediaMuxer::addStream(const StreamFormat& streamFormat) {
    const char* step = "add a stream to the movie";
    if (impl_->started) throw MediaError(step, "the movie has already started");
    const AVRational timeBase{streamFormat.timeBaseNum(), streamFormat.timeBaseDen()};
    AVStream& stream = impl_->format.addStream(streamFormat.native(), timeBase, step);
    impl_->held.emplace_back();
    impl_->lastDuration.push_back(0);
    impl_->nominalFrames.push_back(streamFormat.nominalFrameDuration());
    return stream.index;
}

void MediaMuxer::start() {
    Impl& d = *impl_;
    const char* step = "write the movie header";
    if (d.fragmented()) {
        // An empty index up front and fragments on our request only, each self-contained (default-base-is-moof),
        // so every completed fragment is readable without anything written after it.
        d.format.writeHeader({{"movflags", "empty_moov+default_base_moof+frag_custom"}}, step);
    } else if (d.settings.indexUpFront) {
        // Moving the index reads the samples back through the file's name.
        d.format.nameURL(step);
        d.format.writeHeader({{"movflags", "+faststart"}}, step);
    } else {
        d.format.writeHeader({}, step);
    }
    d.flushToFile(step);
    d.nextFragmentCut = d.settings.fragmentInterval;
    d.started = true;
}

void MediaMuxer::write(int stream, EncodedPacket packet) {
    Impl& d = *impl_;
    const char* step = "write a packet";
    if (!d.started || d.finished) throw MediaError(step, "the movie is not open for writing");
    if (stream < 0 || stream >= int(d.held.size())) throw MediaError(step, "no such stream");
    AVPacket* native = packet.native();
    if (!native) return;
    d.format.stamp(*native, stream);
    auto& previous = d.held[size_t(stream)];
    if (previous) {
        int64_t gap = native->dts - previous->native()->dts;
        if (gap > 0) {
            previous->native()->duration = gap;
            d.lastDuration[size_t(stream)] = gap;
        }
        d.writeNow(*previous);
    }
    previous = std::move(packet);
}

void MediaMuxer::reachTime(MediaTime time) {
    Impl& d = *impl_;
    if (!d.started || d.finished || !d.fragmented() || !time.isNumeric()) return;
    const auto nanoseconds = time.nanoseconds();
    if (!nanoseconds) return;
    bool placedAtTheCut = false;
    for (size_t stream = 0; stream < d.held.size(); ++stream) {
        if (!d.held[stream] || !d.nominalFrames[stream].isNumeric()) continue;
        const int64_t at =
            av_rescale_q(*nanoseconds, AVRational{1, 1'000'000'000}, d.format->streams[stream]->time_base);
        // A frame the writer placed at the cut itself goes into the fragment cut now, lasting a nominal frame;
        // the writer's next frame follows exactly then. Any other held packet waits: only its successor knows
        // its length, and a guessed one would shift every later sample.
        if (std::abs(d.held[stream]->native()->dts - at) > 1) continue;
        d.writeLast(stream, false);
        placedAtTheCut = true;
    }
    // A packet of another stream (the sound, which comes with less delay) may have cut the fragment that was due
    // a moment ago. The frame placed at the cut then gets a fragment of its own: left in the open one, it and the
    // still stretch before it would be lost to a kill.
    if (placedAtTheCut) d.cutFragment();
    d.cutFragmentIfDue(time);
}

void MediaMuxer::finish(MediaTime end) {
    Impl& d = *impl_;
    const char* step = "finish the movie";
    if (!d.started || d.finished) throw MediaError(step, "the movie is not open for writing");
    d.finished = true;
    d.requireName(step);
    for (size_t stream = 0; stream < d.held.size(); ++stream) d.writeLast(stream, true, end);
    d.format.writeTrailer(step);
    d.flushToFile(step);
    if (::fsync(d.fd) != 0) throw MediaError(step, std::strerror(errno));
    d.fd = -1;
    if (::close(d.file.release()) != 0) throw MediaError(step, std::strerror(errno));
}

} // namespace Platform
