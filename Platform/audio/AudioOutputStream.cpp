#include "Platform/audio/AudioOutputStream.h"

#include "Platform/audio/HeardPosition.h"
#include "Platform/audio/PulseConnection.h"
#include "Platform/foundation/HostClock.h"

#include <algorithm>

namespace Platform {

using Pulse::Connection;
using Pulse::Operation;

// Touched on the sound event thread, or with the main loop's lock held.
struct AudioOutputStream::Impl {
    std::shared_ptr<Connection> connection;
    pa_sample_spec spec{};
    Pulse::StreamPtr stream;
    std::int64_t framesWritten = 0;
    HeardPosition heard;
    bool interrupted = false;
    Operation drain;
    std::function<void()> onPlayedOut;

    int frameBytes() const { return int(pa_frame_size(&spec)); }
    bool isGood() const { return stream && PA_STREAM_IS_GOOD(pa_stream_get_state(stream.get())); }
    void open(int bufferMilliseconds);
    void detach();

    static void onWake(pa_stream*, void* userdata) { static_cast<Impl*>(userdata)->connection->signal(); }
    static void onRoom(pa_stream*, size_t, void* userdata) { static_cast<Impl*>(userdata)->connection->signal(); }
    static void onTiming(pa_stream* stream, void* userdata) {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (!timing) return;
        auto* self = static_cast<Impl*>(userdata);
        self->heard.report(reportOf(*timing, self->spec));
    }
    static HeardPosition::Report reportOf(const pa_timing_info& timing, const pa_sample_spec& spec) {
        HeardPosition::Report report;
        report.takenSeconds = double(pa_bytes_to_usec(uint64_t(std::max<int64_t>(timing.read_index, 0)), &spec)) / 1e6;
        report.latencySeconds = double(timing.sink_usec) / 1e6;
        report.playing = timing.playing != 0;
        // The report has just arrived; it was current when it left the server, its transport time ago.
        report.hostSeconds = double(HostClock::nowNanoseconds()) / 1e9 - double(timing.transport_usec) / 1e6;
        return report;
    }
    static void onDrained(pa_stream*, int success, void* userdata) {
        auto* self = static_cast<Impl*>(userdata);
        if (success && self->onPlayedOut) self->onPlayedOut();
    }
};

void AudioOutputStream::Impl::open(int bufferMilliseconds) {
    if (!pa_sample_spec_valid(&spec)) {
        throw AudioError(AudioError::Kind::streamRefused,
                         "the sound server refused a playback stream: the format is not valid");
    }
    pa_channel_map map;
    pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    stream.reset(pa_stream_new(connection->context(), "Pallimor playback", &spec, &map));
    if (!stream) {
        throw AudioError(AudioError::Kind::streamRefused,
                         "the sound server refused a playback stream: " + connection->lastErrorText());
    }
    pa_stream_set_state_callback(stream.get(), &Impl::onWake, this);
    pa_stream_set_write_callback(stream.get(), &Impl::onRoom, this);
    pa_stream_set_underflow_callback(stream.get(), &Impl::onWake, this);
    pa_stream_set_latency_update_callback(stream.get(), &Impl::onTiming, this);

    pa_buffer_attr attributes{};
    attributes.maxlength = attributes.prebuf = attributes.minreq = attributes.fragsize = uint32_t(-1);
    attributes.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(bufferMilliseconds) * PA_USEC_PER_MSEC, &spec));
    // The heard time runs on between the server's reports (which come ever more rarely) by itself: the library's
    // own interpolation runs ahead of an output that starts late.
    auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
    auto unavailable = [&] {
        return AudioError(AudioError::Kind::deviceUnavailable,
                          "could not open the playback stream: " + connection->lastErrorText());
    };
    if (pa_stream_connect_playback(stream.get(), nullptr, &attributes, flags, nullptr, nullptr) < 0)
        throw unavailable();
    for (;;) {
        pa_stream_state_t state = pa_stream_get_state(stream.get());
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) throw unavailable();
        connection->wait();
    }
}

void AudioOutputStream::Impl::detach() {
    drain.cancel();
    if (!stream) return;
    pa_stream_set_state_callback(stream.get(), nullptr, nullptr);
    pa_stream_set_write_callback(stream.get(), nullptr, nullptr);
    pa_stream_set_underflow_callback(stream.get(), nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream.get(), nullptr, nullptr);
    if (isGood()) pa_stream_disconnect(stream.get());
    stream.reset();
}

AudioOutputStream::AudioOutputStream(int sampleRate, int channels, int bufferMilliseconds)
    : impl_(std::make_unique<Impl>()) {
    impl_->connection = Connection::shared();
    impl_->spec.format = PA_SAMPLE_FLOAT32LE;
    impl_->spec.rate = uint32_t(sampleRate);
    impl_->spec.channels = uint8_t(channels);
    Connection::Lock lock(*impl_->connection);
    try {
        impl_->open(bufferMilliseconds);
    } catch (...) {
        impl_->detach();
        throw;
    }
}

AudioOutputStream::~AudioOutputStream() {
    Connection::Lock lock(*impl_->connection);
    impl_->detach();
}

std::int64_t AudioOutputStream::write(const float* interleaved, std::int64_t frames) {
    Connection::Lock lock(*impl_->connection);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(interleaved);
    std::int64_t frameBytes = impl_->frameBytes();
    std::int64_t done = 0;
    while (done < frames && !impl_->interrupted && impl_->isGood()) {
        std::int64_t room = std::int64_t(pa_stream_writable_size(impl_->stream.get())) / frameBytes;
        if (room <= 0) {
            impl_->connection->wait();
            continue;
        }
        std::int64_t count = std::min(room, frames - done);
        if (pa_stream_write(impl_->stream.get(), bytes + done * frameBytes, size_t(count * frameBytes), nullptr, 0,
                            PA_SEEK_RELATIVE) < 0)
            break;
        done += count;
        impl_->framesWritten += count;
    }
    return done;
}

void AudioOutputStream::finish(std::function<void()> onPlayedOut) {
    Connection::Lock lock(*impl_->connection);
    if (!impl_->isGood()) return;
    impl_->onPlayedOut = std::move(onPlayedOut);
    // Nobody waits for the trigger's answer: the stream simply starts.
    Operation(pa_stream_trigger(impl_->stream.get(), nullptr, nullptr));
    impl_->drain = Operation(pa_stream_drain(impl_->stream.get(), &Impl::onDrained, impl_.get()));
}

void AudioOutputStream::interrupt() {
    Connection::Lock lock(*impl_->connection);
    impl_->interrupted = true;
    if (impl_->isGood()) Operation(pa_stream_flush(impl_->stream.get(), nullptr, nullptr));
    impl_->connection->signal();
}

std::optional<double> AudioOutputStream::playedSeconds() const {
    Connection::Lock lock(*impl_->connection);
    double written = double(impl_->framesWritten) / impl_->spec.rate;
    return impl_->heard.at(double(HostClock::nowNanoseconds()) / 1e9, written);
}

bool AudioOutputStream::hasFailed() const {
    Connection::Lock lock(*impl_->connection);
    return !impl_->isGood();
}

} // namespace Platform
