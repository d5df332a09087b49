#include "CaptureEngine/Voiceover/VoiceoverRecorder.h"

#include "CaptureEngine/Voiceover/VoiceoverError.h"
#include "Platform/files/FileWriting.h"
#include "Platform/files/VolumeSpace.h"
#include "Platform/foundation/SerialQueue.h"

#include <QCoroFuture>
#include <QPromise>

#include <cmath>
#include <cstddef>
#include <future>
#include <limits>
#include <mutex>

namespace CaptureEngine {

using Platform::AudioBuffer;
using Result = std::optional<VoiceoverTakeResult>;

// Everything the recorder keeps. All fields below the callbacks are touched only on `queue`.
struct VoiceoverRecorder::Core : std::enable_shared_from_this<Core> {
    using Completion = std::function<void(Result)>;

    std::shared_ptr<Platform::SerialQueue> queue = std::make_shared<Platform::SerialQueue>("pallimor.voiceover");
    std::shared_ptr<VoiceoverInput> input;
    int64_t diskFloorBytes = 0;
    FreeBytesProbe freeBytes;
    VoiceoverTakeFile::WriterFactory makeWriter;

    // Plain properties, set before the input starts.
    std::function<void(float)> onLevel;
    std::function<void(VoiceoverTakeResult)> onTakeEnded;
    std::function<void(std::string)> onInputLost;

    // What the running take has recorded so far, published by the queue for any thread to read without waiting
    // for it: the queue may be busy with a buffer, a disk check or a take's start.
    struct Published {
        std::mutex mutex;
        double duration = 0;       // guarded by mutex
        std::vector<float> levels; // guarded by mutex
    };
    Published published;

    bool running = false;
    std::shared_ptr<VoiceoverTakeFile> take;
    // The take being finished: kept here, not by its writer's completion, so that the file and its writer's thread
    // end on this queue once the take is done, never on the writer's own thread.
    std::shared_ptr<VoiceoverTakeFile> finishing;
    std::optional<std::vector<Completion>> finishingWaiters; // present exactly while a take is being finished
    Result lastResult;
    float gain = 1.0f;
    std::mutex callbackMutex;
    bool recorderGone = false; // guarded by callbackMutex

    // Runs `call` (which calls out through a callback) unless the recorder is gone: its destructor waits for a call
    // under way, and no longer, so none runs once it has returned.
    template <typename Call>
    void callOut(Call call) {
        std::lock_guard lock(callbackMutex);
        if (!recorderGone) call();
    }

    void ingest(AudioBuffer buffer);
    void publish();
    void checkDisk(const std::shared_ptr<VoiceoverTakeFile>& file);
    void loseInput(const std::string& reason);
    void beginTake(const std::filesystem::path& fileURL, const std::filesystem::path& markerURL,
                   const std::string& marker);
    void finishTake(VoiceoverStopReason reason, Completion completion);
    void endTakeByItself(VoiceoverStopReason reason);
    void finished(const VoiceoverStopReason& reason, const std::optional<std::string>& message);
    void stopInputNow();
    static void endOnPool(std::shared_ptr<Core> core);
};

namespace {

AudioBuffer withGain(const AudioBuffer& buffer, float gain) {
    const float* samples = buffer.floatSamples();
    if (!samples || buffer.frameCount() == 0) return buffer;
    int channels = buffer.channels();
    std::vector<float> scaled(samples, samples + buffer.frameCount() * channels);
    for (int64_t frame = 0; frame < buffer.frameCount(); ++frame) scaled[size_t(frame * channels)] *= gain;
    return AudioBuffer::ofFloat(std::move(scaled), channels, buffer.sampleRate(), buffer.presentationTime());
}

} // namespace

void VoiceoverRecorder::Core::ingest(AudioBuffer buffer) {
    // The take's clock and its 10 ms buckets count 48 kHz mono frames; the microphone never delivers
    // anything else, and anything else would put the take off time.
    if (!VoiceoverFormat::matches(buffer)) return;
    if (gain < 0.999f) buffer = withGain(buffer, gain);
    float level = peak(buffer);
    if (onLevel) callOut([&] { onLevel(level); });
    if (!take) return;
    auto file = take;
    if (file->append(buffer, level)) {
        publish();
        checkDisk(file);
        return;
    }
    std::string text = file->writerErrorText().value_or("unknown error");
    if (take == file) endTakeByItself(VoiceoverStopReason::writerFailed(std::move(text)));
}

void VoiceoverRecorder::Core::publish() {
    std::lock_guard lock(published.mutex);
    if (!take) {
        published.duration = 0;
        published.levels.clear();
        return;
    }
    published.duration = double(take->frames()) / VoiceoverFormat::sampleRate;
    const auto& levels = take->levels();
    published.levels.insert(published.levels.end(), levels.begin() + std::ptrdiff_t(published.levels.size()),
                            levels.end());
}

void VoiceoverRecorder::Core::checkDisk(const std::shared_ptr<VoiceoverTakeFile>& file) {
    // Once a second of take time, not of wall-clock time: the first check comes after the first full second.
    double now = double(file->frames()) / VoiceoverFormat::sampleRate;
    if (now - file->lastDiskCheck < 1.0) return;
    file->lastDiskCheck = now;
    auto free = freeBytes ? freeBytes(file->url().parent_path()) : std::nullopt;
    if (free && *free < diskFloorBytes && take == file) endTakeByItself(VoiceoverStopReason::diskFull());
}

void VoiceoverRecorder::Core::loseInput(const std::string& reason) {
    if (take) endTakeByItself(VoiceoverStopReason::inputLost(reason));
    if (onInputLost) callOut([&] { onInputLost(reason); });
}

void VoiceoverRecorder::Core::beginTake(const std::filesystem::path& fileURL, const std::filesystem::path& markerURL,
                                        const std::string& marker) {
    using Kind = VoiceoverError::Kind;
    if (take || finishingWaiters) throw VoiceoverError(Kind::alreadyRecording);
    if (!running) throw VoiceoverError(Kind::inputNotRunning);
    auto folder = fileURL.parent_path();
    auto free = freeBytes ? freeBytes(folder.empty() ? "." : folder) : std::nullopt;
    if (free && *free < diskFloorBytes) throw VoiceoverError(Kind::notEnoughSpace);
    try {
        // Written first, so a take cut off at any moment can be found and recovered. Never through a link.
        Platform::replaceWithoutFollowing(markerURL, marker);
    } catch (const std::exception& error) {
        throw VoiceoverError::couldNotStart("the project folder can't be written to (" + std::string(error.what()) +
                                            ").");
    }
    try {
        take = std::make_shared<VoiceoverTakeFile>(fileURL, makeWriter);
    } catch (const std::exception& error) {
        std::error_code ignored;
        std::filesystem::remove(markerURL, ignored);
        throw VoiceoverError::couldNotStart("the file couldn't be created (" + std::string(error.what()) + ").");
    }
    lastResult.reset();
    publish();
}

void VoiceoverRecorder::Core::finishTake(VoiceoverStopReason reason, Completion completion) {
    if (finishingWaiters) {
        if (completion) finishingWaiters->push_back(std::move(completion));
        return;
    }
    if (!take) {
        if (completion) completion(lastResult);
        return;
    }
    auto file = std::move(take);
    take.reset();
    publish();
    finishingWaiters.emplace();
    if (completion) finishingWaiters->push_back(std::move(completion));
    finishing = file;
    // Whoever waits for the take holds the core (the recorder, or its end on the pool) until the file is done.
    auto arrived = [weak = weak_from_this(), reason](std::optional<std::string> message) {
        if (auto core = weak.lock()) core->queue->async([core, reason, message] { core->finished(reason, message); });
    };
    if (file->writerStatus() == VoiceoverTakeFile::Writer::Status::writing) {
        file->finish(std::move(arrived));
    } else {
        arrived(file->writerErrorText());
    }
}

void VoiceoverRecorder::Core::endTakeByItself(VoiceoverStopReason reason) {
    finishTake(std::move(reason), [weak = weak_from_this()](Result result) {
        auto core = weak.lock();
        if (result && core && core->onTakeEnded) core->callOut([&] { core->onTakeEnded(*result); });
    });
}

void VoiceoverRecorder::Core::finished(const VoiceoverStopReason& reason, const std::optional<std::string>& message) {
    const std::shared_ptr<VoiceoverTakeFile> done = std::move(finishing);
    const VoiceoverTakeFile& file = *done;
    VoiceoverTakeResult result;
    result.fileURL = file.url();
    result.duration = double(file.frames()) / VoiceoverFormat::sampleRate;
    result.peakDB = file.peak() > 0 ? 20.0f * std::log10(file.peak()) : -std::numeric_limits<float>::infinity();
    // A take that ended for its own reason keeps it even when finishing failed too.
    bool plainStop = reason.kind == VoiceoverStopReason::Kind::stopped;
    result.reason = plainStop && message ? VoiceoverStopReason::writerFailed(*message) : reason;
    lastResult = result;
    auto waiters = std::move(*finishingWaiters);
    finishingWaiters.reset();
    for (auto& waiter : waiters) waiter(result);
}

void VoiceoverRecorder::Core::stopInputNow() {
    if (!running) return;
    running = false;
    input->stop();
    input->setOnBuffer(nullptr);
    input->setOnLost(nullptr);
}

void VoiceoverRecorder::Core::endOnPool(std::shared_ptr<Core> core) {
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> done = answered->get_future();
    core->queue->sync([&core, answered] {
        core->stopInputNow();
        core->finishTake(VoiceoverStopReason::stopped(), [answered](const Result&) { answered->set_value(); });
    });
    done.wait();
    // The job that answered lets the take's file, and with it the writer's thread, go before the next one runs.
    core->queue->sync([] {});
    // The last hold on the core: the input's thread and the queue's are joined here.
    core.reset();
}

std::optional<int64_t> VoiceoverRecorder::volumeFreeBytes(const std::filesystem::path& folder) {
    return Platform::VolumeSpace::availableBytes(folder);
}

float VoiceoverRecorder::peak(const AudioBuffer& buffer) {
    const float* samples = buffer.floatSamples();
    if (!samples) return 0;
    float largest = 0;
    for (int64_t frame = 0; frame < buffer.frameCount(); ++frame) {
        float magnitude = std::fabs(samples[frame * buffer.channels()]);
        if (magnitude > largest) largest = magnitude;
    }
    return largest;
}

VoiceoverRecorder::VoiceoverRecorder(std::shared_ptr<VoiceoverInput> input, int64_t diskFloorBytes,
                                     FreeBytesProbe freeBytes, VoiceoverTakeFile::WriterFactory makeWriter)
    : core_(std::make_shared<Core>()) {
    core_->input = std::move(input);
    core_->diskFloorBytes = diskFloorBytes;
    core_->freeBytes = std::move(freeBytes);
    core_->makeWriter = std::move(makeWriter);
}

VoiceoverRecorder::~VoiceoverRecorder() {
    // Nothing waits here for the queue, the sound server or the take's file: a job of the blocking pool, which the
    // process's teardown waits for, stops the input, finishes the take and lets every thread of the recorder end.
    {
        std::lock_guard lock(core_->callbackMutex);
        core_->recorderGone = true;
    }
    Platform::blockingPool()->start([core = std::move(core_)]() mutable { Core::endOnPool(std::move(core)); });
}

void VoiceoverRecorder::startInput() {
    core_->queue->sync([core = core_] {
        if (core->running) return;
        std::weak_ptr<Core> weak = core;
        auto queue = core->queue;
        core->input->setOnBuffer([weak, queue](AudioBuffer buffer) {
            queue->async([weak, buffer = std::move(buffer)]() mutable {
                if (auto core = weak.lock()) core->ingest(std::move(buffer));
            });
        });
        core->input->setOnLost([weak, queue](std::string reason) {
            queue->async([weak, reason = std::move(reason)] {
                if (auto core = weak.lock()) core->loseInput(reason);
            });
        });
        core->input->start();
        core->running = true;
    });
}

void VoiceoverRecorder::beginTake(const std::filesystem::path& fileURL, const std::filesystem::path& markerURL,
                                  const std::string& marker) {
    core_->queue->sync([&, core = core_] { core->beginTake(fileURL, markerURL, marker); });
}

QCoro::Task<Result> VoiceoverRecorder::stopTake() { return stopTakeOf(core_); }

QCoro::Task<Result> VoiceoverRecorder::stopTakeOf(std::shared_ptr<Core> core) {
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    core->queue->async([core, promise] {
        core->finishTake(VoiceoverStopReason::stopped(), [promise](Result result) {
            promise->addResult(std::move(result));
            promise->finish();
        });
    });
    co_return co_await future;
}

QCoro::Task<Result> VoiceoverRecorder::stopInput() { return stopInputAfter(core_, stopTake()); }

QCoro::Task<Result> VoiceoverRecorder::stopInputAfter(std::shared_ptr<Core> core, QCoro::Task<Result> finishing) {
    Result result = co_await std::move(finishing);
    // The input's stop waits for the sound server: on the queue, not on the awaiting thread.
    auto stopping = Platform::runOn(core->queue, [core] { core->stopInputNow(); });
    co_await std::move(stopping);
    co_return result;
}

float VoiceoverRecorder::inputGain() const {
    return core_->queue->sync([core = core_] { return core->gain; });
}

void VoiceoverRecorder::setInputGain(float gain) {
    float clamped = !(gain > 0) ? 0.0f : gain > 1 ? 1.0f : gain;
    core_->queue->async([core = core_, clamped] { core->gain = clamped; });
}

bool VoiceoverRecorder::isRecordingTake() const {
    return core_->queue->sync([core = core_] { return core->take != nullptr; });
}

double VoiceoverRecorder::takeDuration() const {
    std::lock_guard lock(core_->published.mutex);
    return core_->published.duration;
}

std::vector<float> VoiceoverRecorder::takeLevels(int index) const {
    std::lock_guard lock(core_->published.mutex);
    const auto& levels = core_->published.levels;
    if (index <= 0) return levels;
    if (size_t(index) >= levels.size()) return {};
    return std::vector<float>(levels.begin() + index, levels.end());
}

void VoiceoverRecorder::setOnLevel(std::function<void(float)> callback) { core_->onLevel = std::move(callback); }

void VoiceoverRecorder::setOnTakeEnded(std::function<void(VoiceoverTakeResult)> callback) {
    core_->onTakeEnded = std::move(callback);
}

void VoiceoverRecorder::setOnInputLost(std::function<void(std::string)> callback) {
    core_->onInputLost = std::move(callback);
}

} // namespace CaptureEngine
