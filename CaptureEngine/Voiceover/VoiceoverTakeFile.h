#pragma once

// One voiceover take's audio file, and the take's clock and waveform. The file is an MPEG-4 audio file (M4A)
// written as movie fragments of one second, one AAC track of 48 kHz mono at 96 kbit/s, so a take cut off at any
// moment keeps every completed second.
//
// The take's clock is the count of frames handed to it: each buffer is placed at that count / 48000 s. A buffer
// the writer has no room for waits here, in order, until it has (finishing hands over whatever still waits): a
// stall of the disk or the scheduler costs the take no sound. Only past `maxHeldFrames` is a buffer dropped, still
// counted, so the take stays on real time.
//
// Threads: everything but `finish`'s completion runs on the recorder's queue; the completion runs on the
// writer's own thread.

#include "Platform/foundation/AudioBuffer.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

class VoiceoverTakeFile {
public:
    // Frames per waveform level: 48000 / 100 levels a second, so 10 ms each.
    static constexpr int bucketSize = 480;
    // Most sound waiting for the writer: a minute, about 11 MB.
    static constexpr int64_t maxHeldFrames = int64_t(60) * 48000;

    // What writes the file: the M4A writer, or a stand-in in tests.
    class Writer {
    public:
        enum class Status { writing, completed, failed, other };
        virtual ~Writer() = default;
        virtual Status status() const = 0;
        // The writer's error, when it has one.
        virtual std::optional<std::string> errorText() const = 0;
        virtual bool isReadyForMoreMediaData() const = 0;
        // Queues one buffer, placed at its presentation time (zero is the start of the file). Never blocks.
        virtual void append(Platform::AudioBuffer buffer) = 0;
        // Finishes the file after everything queued. `completion` runs on the writer's thread once the status is
        // completed or failed, or at once when the writer is not writing.
        virtual void finish(std::function<void()> completion) = 0;
    };
    using WriterFactory = std::function<std::unique_ptr<Writer>(const std::filesystem::path& url)>;

    // The M4A writer. It creates the file exclusively (an existing file is never replaced) and throws the
    // create's or the encoder's error.
    static WriterFactory m4aWriter();

    // Creates the file and starts writing at time zero; throws the writer's error.
    explicit VoiceoverTakeFile(std::filesystem::path url, const WriterFactory& makeWriter = m4aWriter());

    // Hands one buffer (of VoiceoverFormat) and its peak to the take. False once the writer stopped writing or
    // failed; a buffer of no frames changes nothing.
    bool append(const Platform::AudioBuffer& buffer, float peak);
    // Finishes the file. `completion` gets nothing when the file is complete, else the writer's error text (or
    // "unknown error"); it runs on the writer's own thread.
    void finish(std::function<void(std::optional<std::string>)> completion);

    const std::filesystem::path& url() const { return url_; }
    int64_t frames() const { return frames_; }
    float peak() const { return peak_; }
    const std::vector<float>& levels() const { return levels_; }
    Writer::Status writerStatus() const { return writer_->status(); }
    std::optional<std::string> writerErrorText() const { return writer_->errorText(); }

    // Take time in seconds of the last free-space check; kept here for the recorder.
    double lastDiskCheck = 0;

private:
    void fillLevels(const Platform::AudioBuffer& buffer);
    void hold(Platform::AudioBuffer stamped);
    void handOverHeld(bool evenWithoutRoom);

    std::filesystem::path url_;
    std::unique_ptr<Writer> writer_;
    std::deque<Platform::AudioBuffer> held_;
    int64_t heldFrames_ = 0;
    int64_t frames_ = 0;
    float peak_ = 0;
    std::vector<float> levels_;
    float bucketPeak_ = 0;
    int bucketFill_ = 0;
};

} // namespace CaptureEngine
