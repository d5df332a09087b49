#include "Platform/audio/AudioCaptureStream.h"

#include "Platform/audio/PulseConnection.h"
#include "Platform/foundation/HostClock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace Platform {

using Pulse::Connection;
using Pulse::Operation;

namespace {

// What the queued jobs need: they may outlive the stream object, and must do nothing once it stopped.
struct Delivery {
    std::atomic<bool> active{true};
    AudioCaptureStream::BufferHandler onBuffer;
    AudioCaptureStream::EndHandler onEnded;
};

pa_sample_spec sampleSpec(const PcmFormat& format) {
    pa_sample_spec spec{};
    spec.format = format.sampleType == PcmFormat::SampleType::float32 ? PA_SAMPLE_FLOAT32LE : PA_SAMPLE_S16LE;
    spec.rate = uint32_t(format.sampleRate);
    spec.channels = uint8_t(format.channels);
    return spec;
}

} // namespace

// Everything below is touched on the sound event thread, or with the main loop's lock held.
struct AudioCaptureStream::Impl {
    std::shared_ptr<Connection> connection;
    std::shared_ptr<SerialQueue> queue;
    std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();
    std::string sourceId;
    PcmFormat format;
    pa_sample_spec spec{};
    Pulse::StreamPtr stream;
    Operation classification;
    std::vector<uint8_t> carry; // bytes of an incomplete frame, waiting for the rest
    int64_t lastHostTime = std::numeric_limits<int64_t>::min();
    std::string failureText;
    bool ready = false;
    bool started = false;
    bool ended = false;
    bool sourceStillThere = false;

    void open(SourceWake wake);
    void detach();
    int64_t nanoseconds(size_t bytes) const {
        return int64_t(bytes / size_t(format.bytesPerFrame())) * 1'000'000'000 / format.sampleRate;
    }
    int64_t hostTimeAtReadIndex(size_t peekedBytes);
    void deliver(const void* data, size_t length, int64_t hostTimeOfData);
    void report(Ended::Kind kind);

    static void onState(pa_stream* stream, void* userdata);
    static void onRead(pa_stream* stream, size_t, void* userdata);
    static void onClassified(pa_context*, const pa_source_info* info, int eol, void* userdata);
    static void onCorked(pa_stream*, int success, void* userdata);
};

void AudioCaptureStream::Impl::open(SourceWake wake) {
    spec = sampleSpec(format);
    auto refuse = [&](const std::string& why) {
        return AudioError(AudioError::Kind::streamRefused, "the sound server refused a recording stream: " + why);
    };
    if (!pa_sample_spec_valid(&spec)) throw refuse("the format is not valid");
    pa_channel_map map;
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    stream.reset(pa_stream_new(connection->context(), "Pallimor recording", &spec, &map));
    if (!stream) throw refuse(connection->lastErrorText());
    pa_stream_set_state_callback(stream.get(), &Impl::onState, this);
    pa_stream_set_read_callback(stream.get(), &Impl::onRead, this);

    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(pa_usec_to_bytes(fragmentMilliseconds * PA_USEC_PER_MSEC, &spec));
    auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY |
                                   PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (wake == SourceWake::letSleep) flags = pa_stream_flags_t(flags | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
    auto unavailable = [&] {
        return AudioError(AudioError::Kind::deviceUnavailable,
                          "could not open the recording stream: " + connection->lastErrorText());
    };
    if (pa_stream_connect_record(stream.get(), sourceId.c_str(), &attributes, flags) < 0) throw unavailable();
    for (;;) {
        pa_stream_state_t state = pa_stream_get_state(stream.get());
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) throw unavailable();
        connection->wait();
    }
    ready = true;
}

void AudioCaptureStream::Impl::detach() {
    classification.cancel();
    if (!stream) return;
    pa_stream_set_state_callback(stream.get(), nullptr, nullptr);
    pa_stream_set_read_callback(stream.get(), nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream.get()))) pa_stream_disconnect(stream.get());
    stream.reset();
}

int64_t AudioCaptureStream::Impl::hostTimeAtReadIndex(size_t peekedBytes) {
    int64_t now = HostClock::nowNanoseconds();
    // The newest of these bytes cannot have been captured later than now. Without timing from the server yet
    // that is our best guess; a source that renders ahead of time (a generated tone) even reports it.
    int64_t latest = now - nanoseconds(peekedBytes);
    pa_usec_t latency = 0;
    int negative = 0;
    // A recording stream's latency is how long ago the sample at the read index was captured.
    if (pa_stream_get_latency(stream.get(), &latency, &negative) != 0 || negative) return latest;
    return std::min(latest, now - int64_t(latency) * 1000);
}

void AudioCaptureStream::Impl::deliver(const void* data, size_t length, int64_t hostTimeOfData) {
    int64_t hostTime = hostTimeOfData - nanoseconds(carry.size());
    size_t carried = carry.size();
    carry.resize(carried + length);
    // A hole in the stream is sound we never got; silence keeps the time line whole.
    if (data)
        std::memcpy(carry.data() + carried, data, length);
    else
        std::memset(carry.data() + carried, 0, length);

    size_t frameBytes = size_t(format.bytesPerFrame());
    size_t frames = carry.size() / frameBytes;
    if (frames == 0) return;
    size_t samples = frames * size_t(format.channels);
    hostTime = hostTime > lastHostTime ? hostTime : lastHostTime + 1;
    lastHostTime = hostTime;
    auto time = MediaTime::fromNanoseconds(hostTime);
    AudioBuffer buffer;
    if (format.sampleType == PcmFormat::SampleType::float32) {
        std::vector<float> floats(samples);
        std::memcpy(floats.data(), carry.data(), samples * sizeof(float));
        buffer = AudioBuffer::ofFloat(std::move(floats), format.channels, format.sampleRate, time);
    } else {
        std::vector<int16_t> integers(samples);
        std::memcpy(integers.data(), carry.data(), samples * sizeof(int16_t));
        buffer = AudioBuffer::ofInt16(std::move(integers), format.channels, format.sampleRate, time);
    }
    carry.erase(carry.begin(), carry.begin() + ptrdiff_t(frames * frameBytes));
    queue->async([delivery = delivery, buffer = std::move(buffer)]() mutable {
        if (delivery->active && delivery->onBuffer) delivery->onBuffer(std::move(buffer));
    });
}

void AudioCaptureStream::Impl::report(Ended::Kind kind) {
    Ended ended{kind, kind == Ended::Kind::deviceRemoved ? std::string() : failureText};
    queue->async([delivery = delivery, ended = std::move(ended)]() mutable {
        if (delivery->active && delivery->onEnded) delivery->onEnded(std::move(ended));
    });
}

void AudioCaptureStream::Impl::onRead(pa_stream* stream, size_t, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    for (;;) {
        const void* data = nullptr;
        size_t length = 0;
        if (pa_stream_peek(stream, &data, &length) < 0 || length == 0) return;
        int64_t hostTime = self->hostTimeAtReadIndex(length);
        self->deliver(data, length, hostTime);
        pa_stream_drop(stream);
    }
}

void AudioCaptureStream::Impl::onState(pa_stream* stream, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    self->connection->signal();
    pa_stream_state_t state = pa_stream_get_state(stream);
    if (PA_STREAM_IS_GOOD(state) || !self->ready || self->ended) return;
    self->ended = true;
    self->failureText = self->connection->lastErrorText();
    if (!self->connection->isAlive()) {
        self->report(Ended::Kind::failed);
        return;
    }
    // A stream pinned to its source is killed when the source goes; whether the source is still there tells a
    // removed device from any other end.
    self->classification = Operation(pa_context_get_source_info_by_name(
        self->connection->context(), self->sourceId.c_str(), &Impl::onClassified, self));
    if (!self->classification) self->report(Ended::Kind::failed);
}

void AudioCaptureStream::Impl::onClassified(pa_context* context, const pa_source_info* info, int eol, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    if (eol == 0) {
        self->sourceStillThere = info != nullptr;
        return;
    }
    bool removed = eol < 0 ? pa_context_errno(context) == PA_ERR_NOENTITY : !self->sourceStillThere;
    self->report(removed ? Ended::Kind::deviceRemoved : Ended::Kind::failed);
}

void AudioCaptureStream::Impl::onCorked(pa_stream*, int success, void* userdata) {
    auto* result = static_cast<std::pair<Connection*, bool>*>(userdata);
    result->second = success != 0;
    result->first->signal();
}

AudioCaptureStream::AudioCaptureStream(std::string sourceId, PcmFormat format, std::shared_ptr<SerialQueue> queue,
                                       BufferHandler onBuffer, EndHandler onEnded, SourceWake wake)
    : sourceId_(std::move(sourceId)), format_(format), impl_(std::make_unique<Impl>()) {
    impl_->connection = Connection::shared();
    impl_->queue = std::move(queue);
    impl_->delivery->onBuffer = std::move(onBuffer);
    impl_->delivery->onEnded = std::move(onEnded);
    impl_->sourceId = sourceId_;
    impl_->format = format_;
    Connection::Lock lock(*impl_->connection);
    try {
        impl_->open(wake);
    } catch (...) {
        impl_->detach();
        throw;
    }
}

AudioCaptureStream::~AudioCaptureStream() { stop(); }

void AudioCaptureStream::start() {
    Connection::Lock lock(*impl_->connection);
    if (impl_->started) return;
    if (!impl_->stream || impl_->ended) {
        throw AudioError(AudioError::Kind::startFailed, "could not start the recording stream: it has ended");
    }
    std::pair<Connection*, bool> result{impl_->connection.get(), false};
    Operation uncork(pa_stream_cork(impl_->stream.get(), 0, &Impl::onCorked, &result));
    if (!impl_->connection->await(uncork) || !result.second) {
        throw AudioError(AudioError::Kind::startFailed,
                         "could not start the recording stream: " + impl_->connection->lastErrorText());
    }
    impl_->started = true;
}

void AudioCaptureStream::stop() {
    impl_->delivery->active = false;
    {
        Connection::Lock lock(*impl_->connection);
        impl_->detach();
    }
    // Wait out a handler that is running right now; later jobs see `active` cleared and do nothing.
    if (!impl_->queue->isCurrent()) impl_->queue->sync([] {});
}

} // namespace Platform
