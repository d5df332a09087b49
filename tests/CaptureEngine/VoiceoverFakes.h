#pragma once

// Stand-ins for the voiceover recorder's live input and file writer, so its rules can be driven frame by frame.

#include "CaptureEngine/Voiceover/VoiceoverInput.h"
#include "CaptureEngine/Voiceover/VoiceoverTakeFile.h"
#include "Platform/foundation/AudioBuffer.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <latch>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace VoiceoverFakes {

// Mono 48 kHz float frames, all of one value.
inline Platform::AudioBuffer tone(int64_t frames, float value = 0.5f) {
    return Platform::AudioBuffer::ofFloat(std::vector<float>(size_t(frames), value), 1, 48000,
                                          Platform::MediaTime::zero());
}

class FakeInput : public CaptureEngine::VoiceoverInput {
public:
    void start() override {
        ++starts;
        if (failure) throw *failure;
    }
    void stop() override {
        ++stops;
        if (stopHeld) stopHeld->wait(); // as a sound server that is slow to answer
    }
    void push(Platform::AudioBuffer buffer) { deliverBuffer(std::move(buffer)); }
    void lose(std::string reason) { reportLost(std::move(reason)); }

    std::optional<std::runtime_error> failure;
    std::atomic<int> starts = 0;
    std::atomic<int> stops = 0;
    std::latch* stopHeld = nullptr; // while set, a stop returns once it is counted down
};

// What every writer the factory makes shares with the test.
struct WriterLog {
    std::mutex mutex;
    std::vector<std::filesystem::path> created;
    std::vector<int64_t> appendedFrames;
    std::vector<Platform::MediaTime> appendedTimes;
    std::vector<float> appendedFirstSamples;
    int finishes = 0;

    std::atomic<bool> ready = true;
    std::atomic<bool> failNow = false;      // the status turns to failed
    std::atomic<bool> failFinish = false;   // finishing ends failed
    std::optional<std::string> errorText;   // the error once failed
    std::optional<std::string> createError; // the factory throws this

    // While held, finishing waits until `release()`.
    void hold() {
        std::lock_guard lock(mutex);
        held = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            held = false;
        }
        wake.notify_all();
    }
    void waitWhileHeld() {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return !held; });
    }

private:
    std::condition_variable wake;
    bool held = false;
};

class FakeWriter : public CaptureEngine::VoiceoverTakeFile::Writer {
public:
    explicit FakeWriter(std::shared_ptr<WriterLog> log) : log_(std::move(log)) {}

    Status status() const override {
        if (log_->failNow) return Status::failed;
        return status_;
    }
    std::optional<std::string> errorText() const override {
        return status() == Status::failed ? log_->errorText : std::nullopt;
    }
    bool isReadyForMoreMediaData() const override { return log_->ready; }
    void append(Platform::AudioBuffer buffer) override {
        std::lock_guard lock(log_->mutex);
        log_->appendedFrames.push_back(buffer.frameCount());
        log_->appendedTimes.push_back(buffer.presentationTime());
        log_->appendedFirstSamples.push_back(buffer.floatSamples() ? buffer.floatSamples()[0] : 0.0f);
    }
    // Like the real writer, the completion comes on a thread of the writer's own.
    void finish(std::function<void()> completion) override {
        {
            std::lock_guard lock(log_->mutex);
            ++log_->finishes;
        }
        std::thread([this, completion = std::move(completion)] {
            log_->waitWhileHeld();
            status_ = log_->failFinish ? Status::failed : Status::completed;
            if (log_->failFinish) log_->failNow = true;
            completion();
        }).detach();
    }

private:
    std::shared_ptr<WriterLog> log_;
    std::atomic<Status> status_ = Status::writing;
};

inline CaptureEngine::VoiceoverTakeFile::WriterFactory factory(std::shared_ptr<WriterLog> log) {
    return [log](const std::filesystem::path& url) -> std::unique_ptr<CaptureEngine::VoiceoverTakeFile::Writer> {
        if (log->createError) throw std::runtime_error(*log->createError);
        {
            std::lock_guard lock(log->mutex);
            log->created.push_back(url);
        }
        return std::make_unique<FakeWriter>(log);
    };
}

} // namespace VoiceoverFakes
