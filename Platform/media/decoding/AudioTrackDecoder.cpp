#include "Platform/media/decoding/AudioTrackDecoder.h"

#include "Platform/foundation/PlatformLog.h"
#include "Platform/media/libav/InputFormatContext.h"
#include "Platform/media/libav/Libav.h"
#include "Platform/media/pictures/FrameSizeLimit.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

namespace Platform {
namespace {

// Timestamps of compressed audio are rounded to their container's time base; closer than this is continuous.
constexpr int toleranceDivisor = 500; // 2 ms
// Decoders of compressed audio need a few packets before the first one they give right; a seek starts this early.
constexpr double seekPreroll = 0.2;
// A forward move of up to this much is read through rather than sought.
constexpr double readThroughSeconds = 1.0;
// Beyond any real time line; keeps every conversion of an outside time inside 64 bits.
constexpr double latestSeconds = 1e9;

double checkedStart(double seconds) {
    if (!std::isfinite(seconds)) throw std::invalid_argument("an audio position must be finite");
    return std::clamp(seconds, 0.0, latestSeconds);
}

int audioStreamIndex(const AVFormatContext& context, int audioTrackIndex) {
    int seen = 0;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        if (context.streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (seen++ == audioTrackIndex) return int(i);
    }
    return -1;
}

AVChannelLayout layoutOf(const AVFrame& frame) {
    AVChannelLayout layout{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame.ch_layout) == 0)
        av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
    else
        av_channel_layout_copy(&layout, &frame.ch_layout);
    return layout;
}

// A run of output frames waiting to be read: decoded samples, or a stretch of silence that costs no memory.
struct Piece {
    std::int64_t silence = 0;
    std::vector<float> samples;
    std::size_t offset = 0; // samples already handed out

    std::int64_t frames(int channels) const {
        return silence > 0 ? silence : std::int64_t(samples.size() - offset) / channels;
    }
};

} // namespace

struct AudioTrackDecoder::Impl {
    std::filesystem::path path;
    int audioTrackIndex = 0;
    OutputFormat format;

    std::unique_ptr<InputFormatContext> input;
    int streamIndex = -1;
    CodecContextPtr decoder;
    libav::ResamplerPtr resampler;
    libav::PacketPtr packet = allocatePacket();
    libav::FramePtr frame = allocateFrame();

    // The current run: samples fed to the resampler without a break since it was made.
    bool inRun = false;
    int runRate = 0;
    int runFormat = -1;
    AVChannelLayout runLayout{};
    std::int64_t nextInput = 0; // source samples on the file's time line

    std::int64_t writePosition = 0; // output frames on the file's time line of the next frame queued
    std::int64_t dropOutput = 0;    // frames of the run's coming output that lie before writePosition
    std::int64_t readPosition = 0;  // output frames of the next frame `read` returns
    std::deque<Piece> queue;
    std::int64_t queuedFrames = 0;
    bool demuxEnded = false;
    bool freshlyOpened = false;
    std::optional<Fault> fault;
    std::optional<int> unconfirmedDecodeFault;

    ~Impl() { av_channel_layout_uninit(&runLayout); }

    void open() {
        input = std::make_unique<InputFormatContext>(InputFormatContext::open(path));
        input->readStreamInfo(FrameSizeLimit::decoderPixels);
        streamIndex = audioStreamIndex(*input->get(), audioTrackIndex);
        if (streamIndex < 0) throw MediaError("find audio track " + std::to_string(audioTrackIndex), path.string());
        for (unsigned i = 0; i < (*input)->nb_streams; ++i)
            if (int(i) != streamIndex) (*input)->streams[i]->discard = AVDISCARD_ALL;
        const AVStream& stream = *(*input)->streams[streamIndex];
        const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
        if (!codec) throw MediaError("find an audio decoder", path.string());
        decoder.reset(libav::checkAllocated(avcodec_alloc_context3(codec), "open the audio decoder"));
        decoder->pkt_timebase = stream.time_base;
        libav::checkCall("open the audio decoder",
                         [&] { return avcodec_parameters_to_context(decoder.get(), stream.codecpar); });
        libav::checkCall("open the audio decoder", [&] { return avcodec_open2(decoder.get(), codec, nullptr); });
        freshlyOpened = true;
    }

    const AVStream& stream() const { return *(*input)->streams[streamIndex]; }

    std::int64_t outputFramesAt(double seconds) const { return std::llround(seconds * format.sampleRate); }

    void restartAt(std::int64_t target) {
        queue.clear();
        queuedFrames = 0;
        inRun = false;
        resampler.reset();
        demuxEnded = false;
        writePosition = readPosition = target;
        dropOutput = 0;
        double from = double(target) / format.sampleRate - seekPreroll;
        if (freshlyOpened && from <= 0) return;
        freshlyOpened = false;
        avcodec_flush_buffers(decoder.get());
        auto timestamp = std::int64_t(std::max(from, 0.0) / av_q2d(stream().time_base));
        // A movie that cannot seek (one cut off before its index) is read again from its start.
        if (av_seek_frame(input->get(), streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0) {
            open();
            freshlyOpened = false;
        }
    }

    void queuePiece(Piece piece) {
        std::int64_t frames = piece.frames(format.channels);
        if (frames <= 0) return;
        queuedFrames += frames;
        writePosition += frames;
        queue.push_back(std::move(piece));
    }

    void queueOutput(std::vector<float> samples) {
        auto frames = std::int64_t(samples.size()) / format.channels;
        std::int64_t dropped = std::min(dropOutput, frames);
        dropOutput -= dropped;
        queuePiece({0, std::move(samples), std::size_t(dropped) * std::size_t(format.channels)});
    }

    // Converts `count` source frames (all of them null: drains the resampler) into the queue.
    // Returns the number of frames the resampler gave.
    int convert(const std::uint8_t** planes, int count) {
        int capacity =
            libav::checkCall("convert audio", [&] { return swr_get_out_samples(resampler.get(), count); }) + 16;
        std::vector<float> samples(std::size_t(capacity) * std::size_t(format.channels));
        std::uint8_t* output[1] = {reinterpret_cast<std::uint8_t*>(samples.data())};
        int made = libav::checkCall("convert audio",
                                    [&] { return swr_convert(resampler.get(), output, capacity, planes, count); });
        samples.resize(std::size_t(made) * std::size_t(format.channels));
        queueOutput(std::move(samples));
        return made;
    }

    void endRun() {
        if (!inRun) return;
        inRun = false;
        while (convert(nullptr, 0) > 0) {
        }
    }

    // Level kept for the two common cases: a mono voice plays at full level on every speaker, and a stereo pair
    // folds to mono as the mean of its sides (the standard matrix would lower the first by 3 dB and let the second
    // clip).
    void setMatrix(int inputChannels) {
        int outputChannels = format.channels;
        std::vector<double> matrix;
        if (inputChannels == 1)
            matrix.assign(std::size_t(outputChannels), 1.0);
        else if (inputChannels == 2 && outputChannels == 1)
            matrix = {0.5, 0.5};
        if (!matrix.empty())
            libav::checkCall("convert audio",
                             [&] { return swr_set_matrix(resampler.get(), matrix.data(), inputChannels); });
    }

    void startRun(const AVFrame& source, std::int64_t start) {
        AVChannelLayout inputLayout = layoutOf(source);
        AVChannelLayout outputLayout{};
        av_channel_layout_default(&outputLayout, format.channels);
        SwrContext* raw = nullptr;
        libav::checkCall("convert audio", [&] {
            const int status =
                swr_alloc_set_opts2(&raw, &outputLayout, AV_SAMPLE_FMT_FLT, format.sampleRate, &inputLayout,
                                    AVSampleFormat(source.format), source.sample_rate, 0, nullptr);
            resampler.reset(raw);
            av_channel_layout_uninit(&runLayout);
            runLayout = inputLayout;
            av_channel_layout_uninit(&outputLayout);
            return status;
        });
        setMatrix(inputLayout.nb_channels);
        libav::checkCall("convert audio", [&] { return swr_init(resampler.get()); });
        runRate = source.sample_rate;
        runFormat = source.format;
        inRun = true;
        nextInput = start;
        std::int64_t anchor = av_rescale_rnd(start, format.sampleRate, runRate, AV_ROUND_NEAR_INF);
        if (anchor > writePosition) queuePiece({anchor - writePosition, {}, 0});
        dropOutput = writePosition - anchor;
    }

    bool sameFormatAsRun(const AVFrame& source) const {
        if (source.sample_rate != runRate || source.format != runFormat) return false;
        AVChannelLayout layout = layoutOf(source);
        bool same = av_channel_layout_compare(&layout, &runLayout) == 0;
        av_channel_layout_uninit(&layout);
        return same;
    }

    void handleFrame(const AVFrame& source) {
        int rate = source.sample_rate;
        int count = source.nb_samples;
        if (rate <= 0 || count <= 0 || source.ch_layout.nb_channels <= 0) return;
        if (inRun && !sameFormatAsRun(source)) endRun();
        std::int64_t start = source.best_effort_timestamp == AV_NOPTS_VALUE
                                 ? (inRun ? nextInput : av_rescale(writePosition, rate, format.sampleRate))
                                 : av_rescale_q_rnd(source.best_effort_timestamp, stream().time_base, {1, rate},
                                                    AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        int skip = 0;
        if (inRun) {
            std::int64_t tolerance = std::max(1, rate / toleranceDivisor);
            if (start > nextInput + tolerance) {
                endRun();
            } else {
                if (start < nextInput - tolerance) skip = int(std::min<std::int64_t>(nextInput - start, count));
                start = nextInput - skip;
            }
        }
        if (skip >= count) return;
        if (!inRun) {
            // Wholly before the position: not worth resampling.
            if (av_rescale(start + count, format.sampleRate, rate) < writePosition) return;
            startRun(source, start);
        }
        convert(framePlanes(source, skip).data(), count - skip);
        nextInput = start + count;
    }

    static std::vector<const std::uint8_t*> framePlanes(const AVFrame& source, int skip) {
        auto sampleFormat = AVSampleFormat(source.format);
        int bytes = av_get_bytes_per_sample(sampleFormat);
        int channels = source.ch_layout.nb_channels;
        std::vector<const std::uint8_t*> planes;
        if (av_sample_fmt_is_planar(sampleFormat)) {
            for (int c = 0; c < channels; ++c) planes.push_back(source.extended_data[c] + std::size_t(skip) * bytes);
        } else {
            planes.push_back(source.extended_data[0] + std::size_t(skip) * bytes * channels);
        }
        return planes;
    }

    // Logged once, and once more should a read error end the track after a packet that did not decode.
    void noteFault(const char* what, int code, bool ended) {
        if (fault && (fault->endedEarly || !ended)) return;
        std::string message = std::string(what) + ": " + mediaErrorText(code);
        qCWarning(platformLog, "the sound of %s is not read whole: %s", path.c_str(), message.c_str());
        if (!fault) fault = Fault{std::move(message), false};
        fault->endedEarly = ended;
    }

    // A packet that did not decode is damage once another follows it. The last one before the file's end is one
    // that a crash cut off, which the demuxers of raw streams do not mark as such.
    void confirmDecodeFault() {
        if (unconfirmedDecodeFault) noteFault("a packet did not decode", *unconfirmedDecodeFault, false);
        unconfirmedDecodeFault.reset();
    }

    // Returns a status of the decoder's that no frame came with: wanting more input, drained, or failed.
    int receiveFrames() {
        for (;;) {
            int status = avcodec_receive_frame(decoder.get(), frame.get());
            if (status < 0) return status;
            handleFrame(*frame);
            av_frame_unref(frame.get());
        }
    }

    void decodePacket() {
        confirmDecodeFault();
        int status = avcodec_send_packet(decoder.get(), packet.get());
        if (status >= 0) status = receiveFrames();
        // The gap it leaves is silence. A packet the file ends inside is marked by the demuxer: the track's end.
        const bool cutOff = packet->flags & AV_PKT_FLAG_CORRUPT;
        if (status < 0 && status != AVERROR(EAGAIN) && status != AVERROR_EOF && !cutOff)
            unconfirmedDecodeFault = status;
    }

    // Why reading stopped, when it was not the file's end: the file could not be read further, or the demuxer
    // found its structure broken before the end. Broken at the end is a file cut off inside a header: its end.
    int readFailure(int status) const {
        AVIOContext* io = (*input)->pb;
        if (io && io->error < 0) return io->error;
        if (status == AVERROR_EOF || (io && avio_feof(io))) return 0;
        return status;
    }

    // Reads one packet of the track and queues what it decodes to; at the end drains decoder and resampler.
    void decodeMore() {
        freshlyOpened = false;
        int status = av_read_frame(input->get(), packet.get());
        if (status < 0) {
            if (int failure = readFailure(status); failure < 0) {
                confirmDecodeFault();
                noteFault("reading stopped", failure, true);
            }
            unconfirmedDecodeFault.reset();
            avcodec_send_packet(decoder.get(), nullptr);
            receiveFrames();
            endRun();
            demuxEnded = true;
            return;
        }
        if (packet->stream_index == streamIndex) decodePacket();
        av_packet_unref(packet.get());
    }

    std::vector<float> read(int maxFrames) {
        std::vector<float> out;
        if (maxFrames <= 0) return out;
        int channels = format.channels;
        out.reserve(std::size_t(maxFrames) * std::size_t(channels));
        std::int64_t wanted = maxFrames;
        while (wanted > 0) {
            if (queue.empty()) {
                if (demuxEnded) break;
                decodeMore();
                continue;
            }
            Piece& piece = queue.front();
            std::int64_t take = std::min(wanted, piece.frames(channels));
            if (piece.silence > 0) {
                out.insert(out.end(), std::size_t(take) * std::size_t(channels), 0.0f);
                piece.silence -= take;
            } else {
                auto first = piece.samples.begin() + std::ptrdiff_t(piece.offset);
                out.insert(out.end(), first, first + std::ptrdiff_t(take * channels));
                piece.offset += std::size_t(take * channels);
            }
            if (piece.frames(channels) == 0) queue.pop_front();
            queuedFrames -= take;
            wanted -= take;
        }
        readPosition += std::int64_t(out.size()) / channels;
        return out;
    }

    void seek(double seconds) {
        std::int64_t target = outputFramesAt(checkedStart(seconds));
        std::int64_t ahead = target - readPosition;
        if (ahead >= 0 && ahead <= outputFramesAt(readThroughSeconds)) {
            while (ahead > 0) {
                auto skipped = std::int64_t(read(int(std::min<std::int64_t>(ahead, 65536))).size()) / format.channels;
                if (skipped == 0) break;
                ahead -= skipped;
            }
            readPosition = target;
            return;
        }
        restartAt(target);
    }
};

int AudioTrackDecoder::audioTrackCount(const std::filesystem::path& file) {
    InputFormatContext input = InputFormatContext::open(file);
    int count = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++count;
    return count;
}

AudioTrackDecoder::AudioTrackDecoder(const std::filesystem::path& file, int audioTrackIndex, OutputFormat format,
                                     double startSeconds)
    : impl_(std::make_unique<Impl>()) {
    if (format.sampleRate < 1 || format.sampleRate > 384000 || format.channels < 1 || format.channels > 64)
        throw std::invalid_argument("an unsupported audio output format");
    double start = checkedStart(startSeconds);
    impl_->path = file;
    impl_->audioTrackIndex = audioTrackIndex;
    impl_->format = format;
    impl_->open();
    impl_->restartAt(impl_->outputFramesAt(start));
}

AudioTrackDecoder::~AudioTrackDecoder() = default;
AudioTrackDecoder::AudioTrackDecoder(AudioTrackDecoder&&) noexcept = default;
AudioTrackDecoder& AudioTrackDecoder::operator=(AudioTrackDecoder&&) noexcept = default;

std::vector<float> AudioTrackDecoder::read(int maxFrames) { return impl_->read(maxFrames); }
void AudioTrackDecoder::seek(double seconds) { impl_->seek(seconds); }
double AudioTrackDecoder::position() const { return double(impl_->readPosition) / impl_->format.sampleRate; }
std::int64_t AudioTrackDecoder::positionFrames() const { return impl_->readPosition; }
const std::optional<AudioTrackDecoder::Fault>& AudioTrackDecoder::fault() const { return impl_->fault; }
const AudioTrackDecoder::OutputFormat& AudioTrackDecoder::format() const { return impl_->format; }
int AudioTrackDecoder::sourceSampleRate() const { return impl_->stream().codecpar->sample_rate; }
int AudioTrackDecoder::sourceChannels() const { return impl_->stream().codecpar->ch_layout.nb_channels; }

} // namespace Platform
