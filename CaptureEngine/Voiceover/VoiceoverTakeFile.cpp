#include "CaptureEngine/Voiceover/VoiceoverTakeFile.h"

#include "CaptureEngine/Voiceover/VoiceoverFormat.h"
#include "Platform/media/encoding/MediaWriter.h"

#include <cmath>

namespace CaptureEngine {
namespace {

class M4AWriter : public VoiceoverTakeFile::Writer {
public:
    explicit M4AWriter(const std::filesystem::path& url)
        : writer_(url, {Platform::MediaMuxer::Container::m4a, Platform::MediaTime(600, 600)},
                  "pallimor.voiceover.file") {
        track_ = writer_.addAudioTrack({48000, 1, 96000});
        try {
            writer_.startWriting();
        } catch (...) {
            // The file was created by us a moment ago and holds nothing worth keeping.
            std::error_code ignored;
            std::filesystem::remove(url, ignored);
            throw;
        }
        writer_.startSession(Platform::MediaTime::zero());
    }

    Status status() const override {
        switch (writer_.status()) {
        case Platform::MediaWriter::Status::writing:
            return Status::writing;
        case Platform::MediaWriter::Status::completed:
            return Status::completed;
        case Platform::MediaWriter::Status::failed:
            return Status::failed;
        default:
            return Status::other;
        }
    }
    std::optional<std::string> errorText() const override {
        auto error = writer_.error();
        if (!error) return std::nullopt;
        return std::string(error->what());
    }
    bool isReadyForMoreMediaData() const override { return writer_.isReadyForMoreMediaData(track_); }
    void append(Platform::AudioBuffer buffer) override { writer_.appendAudio(track_, std::move(buffer)); }
    void finish(std::function<void()> completion) override { writer_.finishWriting(std::move(completion)); }

private:
    Platform::MediaWriter writer_;
    Platform::MediaWriter::TrackID track_ = 0;
};

} // namespace

VoiceoverTakeFile::WriterFactory VoiceoverTakeFile::m4aWriter() {
    return [](const std::filesystem::path& url) { return std::make_unique<M4AWriter>(url); };
}

VoiceoverTakeFile::VoiceoverTakeFile(std::filesystem::path url, const WriterFactory& makeWriter)
    : url_(std::move(url)), writer_(makeWriter(url_)) {}

bool VoiceoverTakeFile::append(const Platform::AudioBuffer& buffer, float peak) {
    if (writer_->status() != Writer::Status::writing) return false;
    int64_t n = buffer.frameCount();
    if (n == 0) return true;
    hold(buffer.withPresentationTime(Platform::MediaTime(frames_, 48000)));
    handOverHeld(false);
    frames_ += n;
    if (peak > peak_) peak_ = peak;
    fillLevels(buffer);
    return writer_->status() != Writer::Status::failed;
}

void VoiceoverTakeFile::hold(Platform::AudioBuffer stamped) {
    int64_t n = stamped.frameCount();
    if (heldFrames_ + n > maxHeldFrames) return;
    heldFrames_ += n;
    held_.push_back(std::move(stamped));
}

void VoiceoverTakeFile::handOverHeld(bool evenWithoutRoom) {
    while (!held_.empty() && (evenWithoutRoom || writer_->isReadyForMoreMediaData())) {
        heldFrames_ -= held_.front().frameCount();
        writer_->append(std::move(held_.front()));
        held_.pop_front();
    }
}

void VoiceoverTakeFile::fillLevels(const Platform::AudioBuffer& buffer) {
    const float* samples = buffer.floatSamples();
    if (!samples) return;
    int channels = buffer.channels();
    for (int64_t frame = 0; frame < buffer.frameCount(); ++frame) {
        float magnitude = std::fabs(samples[frame * channels]);
        if (magnitude > bucketPeak_) bucketPeak_ = magnitude;
        // A bucket may span two buffers; a partial one at the end of the take is never flushed.
        if (++bucketFill_ == bucketSize) {
            levels_.push_back(bucketPeak_);
            bucketPeak_ = 0;
            bucketFill_ = 0;
        }
    }
}

void VoiceoverTakeFile::finish(std::function<void(std::optional<std::string>)> completion) {
    // The writer queues without a bound; its room is only a hint for a take that goes on.
    if (writer_->status() == Writer::Status::writing) handOverHeld(true);
    Writer* writer = writer_.get();
    writer->finish([writer, completion = std::move(completion)] {
        if (writer->status() == Writer::Status::completed) return completion(std::nullopt);
        completion(writer->errorText().value_or("unknown error"));
    });
}

} // namespace CaptureEngine
