#include "Platform/media/encoding/AudioEncoder.h"

#include "Platform/media/encoding/AudioPlacement.h"
#include "Platform/media/encoding/LibavEncode.h"
#include "Platform/media/libav/Libav.h"

#include <algorithm>

namespace Platform {
namespace {

libav::CodecContextPtr openContext(const AudioEncoder::Settings& settings) {
    const char* step = "open the AAC encoder";
    if (settings.channels < 1 || settings.sampleRate < 1 || settings.bitRate < 1) {
        throw MediaError(step, "the channel count, sample rate and bit rate must be positive");
    }
    libav::installLogHandler();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) throw MediaError(step, "no AAC encoder is available");
    libav::CodecContextPtr context(libav::checkAllocated(avcodec_alloc_context3(codec), step));
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = settings.sampleRate;
    av_channel_layout_default(&context->ch_layout, settings.channels);
    context->bit_rate = settings.bitRate;
    context->time_base = {1, settings.sampleRate};
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // the fragmented header needs the decoder configuration up front
    AVDictionary* options = nullptr;
    // The default two-loop search costs about five times as much for little audible gain at these bit rates, and
    // a live writer encodes every track of a take on one thread.
    av_dict_set(&options, "aac_coder", "fast", 0);
    libav::checkCall(step, [&] {
        const int status = avcodec_open2(context.get(), codec, &options);
        av_dict_free(&options);
        return status;
    });
    return context;
}

AVSampleFormat packedFormat(AudioBuffer::SampleFormat format) {
    return format == AudioBuffer::SampleFormat::float32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
}

} // namespace

struct AudioEncoder::Impl {
    Settings settings;
    libav::CodecContextPtr context;
    libav::FramePtr frame;
    libav::AudioFifoPtr fifo;
    libav::ResamplerPtr resampler;
    AudioBuffer::SampleFormat resamplerFormat = AudioBuffer::SampleFormat::float32;
    int resamplerChannels = 0;
    int resamplerRate = 0;
    std::vector<std::vector<float>> converted; // one plane per channel, reused
    int frameSize = 0;
    int64_t tolerance = 0;
    int64_t expected = 0;     // where the next sample goes on the track
    int64_t fifoPosition = 0; // where the FIFO's first sample goes
    int64_t primingEnd = 0;   // where the track's first sample goes

    explicit Impl(Settings s) : settings(s), context(openContext(s)) {
        frameSize = context->frame_size > 0 ? context->frame_size : 1024;
        tolerance = resyncTolerance.convertScale(settings.sampleRate).value();
        frame.reset(libav::checkAllocated(av_frame_alloc(), "allocate an audio frame"));
        frame->format = context->sample_fmt;
        frame->nb_samples = frameSize;
        frame->sample_rate = context->sample_rate;
        libav::checkCall("allocate an audio frame",
                         [&] { return av_channel_layout_copy(&frame->ch_layout, &context->ch_layout); });
        libav::checkCall("allocate an audio frame", [&] { return av_frame_get_buffer(frame.get(), 0); });
        fifo.reset(libav::checkAllocated(av_audio_fifo_alloc(context->sample_fmt, settings.channels, frameSize * 4),
                                         "allocate the audio FIFO"));
        converted.resize(settings.channels);
        // The track starts at zero, whenever its first buffer comes: a muxer that writes its index up front cannot
        // say that a track starts later, and would slide it to zero. The first packet carries the encoder's
        // priming, so the first sample goes right after it and no packet time is negative.
        expected = fifoPosition = primingEnd = context->initial_padding;
    }

    void prepareResampler(const AudioBuffer& buffer) {
        if (resampler && resamplerFormat == buffer.sampleFormat() && resamplerChannels == buffer.channels() &&
            resamplerRate == buffer.sampleRate()) {
            return;
        }
        const char* step = "convert audio";
        AVChannelLayout inputLayout;
        av_channel_layout_default(&inputLayout, buffer.channels());
        SwrContext* raw = nullptr;
        libav::checkCall(step, [&] {
            return swr_alloc_set_opts2(&raw, &context->ch_layout, context->sample_fmt, context->sample_rate,
                                       &inputLayout, packedFormat(buffer.sampleFormat()), buffer.sampleRate(), 0,
                                       nullptr);
        });
        resampler.reset(raw);
        libav::checkCall(step, [&] { return swr_init(resampler.get()); });
        resamplerFormat = buffer.sampleFormat();
        resamplerChannels = buffer.channels();
        resamplerRate = buffer.sampleRate();
    }

    // Converts the buffer into `converted`; returns the number of frames there.
    int convert(const AudioBuffer& buffer) {
        prepareResampler(buffer);
        int capacity = libav::checkCall("convert audio",
                                        [&] { return swr_get_out_samples(resampler.get(), int(buffer.frameCount())); });
        std::vector<uint8_t*> planes;
        for (auto& plane : converted) {
            plane.resize(std::max<size_t>(plane.size(), size_t(capacity)));
            planes.push_back(reinterpret_cast<uint8_t*>(plane.data()));
        }
        const uint8_t* input[1] = {buffer.bytes()};
        return libav::checkCall("convert audio", [&] {
            return swr_convert(resampler.get(), planes.data(), capacity, input, int(buffer.frameCount()));
        });
    }

    void write(void** planes, int count, std::vector<EncodedPacket>& packets) {
        if (av_audio_fifo_write(fifo.get(), planes, count) < count) throw MediaError("queue audio", "out of memory");
        while (av_audio_fifo_size(fifo.get()) >= frameSize) encodeFromFifo(frameSize, packets);
    }

    void writeSilence(int64_t count, std::vector<EncodedPacket>& packets) {
        std::vector<float> zeros(size_t(frameSize), 0.0f);
        std::vector<void*> planes(size_t(settings.channels), zeros.data());
        while (count > 0) {
            int chunk = int(std::min<int64_t>(count, frameSize));
            write(planes.data(), chunk, packets);
            count -= chunk;
        }
    }

    void writeConverted(int64_t offset, int count, std::vector<EncodedPacket>& packets) {
        std::vector<void*> planes;
        for (auto& plane : converted) planes.push_back(plane.data() + offset);
        write(planes.data(), count, packets);
    }

    void encodeFromFifo(int count, std::vector<EncodedPacket>& packets) {
        const char* step = "encode audio";
        libav::checkCall(step, [&] { return av_frame_make_writable(frame.get()); });
        frame->nb_samples = count;
        if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->data), count) < count) {
            throw MediaError(step, "the audio FIFO ran short");
        }
        frame->pts = fifoPosition;
        fifoPosition += count;
        for (auto& packet : libav::encode(*context, frame.get(), step)) packets.push_back(std::move(packet));
    }
};

AudioEncoder::AudioEncoder(Settings settings) : impl_(std::make_unique<Impl>(settings)) {}
AudioEncoder::~AudioEncoder() = default;

const AudioEncoder::Settings& AudioEncoder::settings() const { return impl_->settings; }

StreamFormat AudioEncoder::streamFormat() const {
    CodecParametersPtr owned = allocateCodecParameters();
    AVCodecParameters* parameters = owned.get();
    libav::checkCall("describe the audio stream",
                     [&] { return avcodec_parameters_from_context(parameters, impl_->context.get()); });
    return StreamFormat(*parameters, impl_->context->time_base.num, impl_->context->time_base.den);
}

std::vector<EncodedPacket> AudioEncoder::encode(const AudioBuffer& buffer, MediaTime time) {
    if (buffer.isEmpty()) return {};
    if (!time.isNumeric()) throw MediaError("encode audio", "the buffer has no time");
    Impl& d = *impl_;
    int count = d.convert(buffer);
    int64_t position = time.convertScale(d.settings.sampleRate).value();
    // What lies before the end of the priming is before the track's start: cut exactly, however short the buffer.
    // Left to the placement, a short first buffer would count as jitter and slide everything after it later.
    int beforeStart = int(std::clamp<int64_t>(d.primingEnd - position, 0, count));
    AudioPlacement placement = placeAudio(d.expected, position + beforeStart, count - beforeStart, d.tolerance);
    int skipped = beforeStart + int(placement.skippedFrames);
    int kept = count - skipped;
    std::vector<EncodedPacket> packets;
    if (kept == 0) return packets;
    d.writeSilence(placement.silenceFrames, packets);
    d.writeConverted(skipped, kept, packets);
    d.expected += placement.silenceFrames + kept;
    return packets;
}

std::vector<EncodedPacket> AudioEncoder::finish() {
    Impl& d = *impl_;
    std::vector<EncodedPacket> packets;
    int rest = av_audio_fifo_size(d.fifo.get());
    if (rest > 0) {
        // The encoder takes a short last frame, so the track ends on its last real sample.
        bool takesShortFrame = d.context->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        if (!takesShortFrame) d.writeSilence(d.frameSize - rest, packets);
        if (takesShortFrame) d.encodeFromFifo(rest, packets);
    }
    for (auto& packet : libav::encode(*d.context, nullptr, "finish the audio stream")) {
        packets.push_back(std::move(packet));
    }
    return packets;
}

} // namespace Platform
