#include "Editor/Captions/CaptionJobs.h"

#include "Editor/Captions/Transcriber.h"
#include "Editor/Captions/TranscriptCache.h"
#include "Editor/Captions/TranscriptionError.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/WorkerPool.h"

#include <QMetaObject>
#include <QThread>

#include <mutex>

namespace Editor {
namespace {

// Transcription is long background work: it runs on a background pool of its own, so it neither holds up the
// shared pool's short jobs nor takes the processor from playback.
Platform::WorkerPool& transcriptionPool() {
    static auto& pool = Platform::WorkerPool::forProcess(2, Platform::WorkerPool::Priority::background);
    return pool;
}

std::set<std::string> sourcesFrom(const std::vector<CaptionTarget>& targets, std::size_t first) {
    std::set<std::string> sources;
    for (std::size_t i = first; i < targets.size(); ++i) sources.insert(targets[i].source);
    return sources;
}

// What a transcription ended with, carried out of the catch blocks (a coroutine may not await inside one).
struct Transcribed {
    std::optional<TranscriptionResult> result;
    bool cancelled = false;
    std::string error;
};

} // namespace

// The worker's way back to the queue: progress is posted to the queue's thread while the queue lives. The queue
// clears `owner` when it dies; a report already posted is dropped with it by Qt.
struct CaptionJobs::ProgressRelay {
    std::mutex mutex;
    CaptionJobs* owner = nullptr; // guarded by mutex
};

CaptionJobs::CaptionJobs(QObject* parent) : CaptionJobs(transcriberWith(nullptr), parent) {}

CaptionJobs::Transcribe CaptionJobs::transcriberWith(std::shared_ptr<const SpeechEngine> engine) {
    return [engine](const CaptionTarget& target, const TranscriptionProgress& progress, std::stop_token stop) {
        return Transcriber::transcribe(target.url, target.trackIndex, target.name, progress, std::move(stop),
                                       engine.get());
    };
}

CaptionJobs::CaptionJobs(Transcribe transcribe, QObject* parent)
    : QObject(parent), transcribe_(std::move(transcribe)), relay_(std::make_shared<ProgressRelay>()) {
    relay_->owner = this;
}

CaptionJobs::~CaptionJobs() {
    stopSource_.request_stop();
    std::lock_guard lock(relay_->mutex);
    relay_->owner = nullptr;
}

void CaptionJobs::update(CaptionCoordinating* coordinator) {
    coordinator_ = coordinator;
    if (!coordinator) return;
    if (!coordinator->captionsOn() && !transcriptWanted && !coordinator->hasTranscripts()) {
        stop();
        setStatus(Status::off());
        return;
    }
    if (running_) {
        recheck_ = true;
        return;
    }
    if (status_.kind == Status::Kind::failed) return;
    start();
}

void CaptionJobs::stop() {
    ++generation_;
    stopSource_.request_stop();
    running_ = false;
    recheck_ = false;
    setPendingSources({});
}

void CaptionJobs::retry() {
    if (!coordinator_) return;
    setStatus(Status::checking());
    update(coordinator_);
}

void CaptionJobs::setPreviewStatus(Status status, std::set<std::string> pending) {
    stop();
    setStatus(std::move(status));
    setPendingSources(std::move(pending));
}

void CaptionJobs::start() {
    int generation = ++generation_;
    if (status_.kind == Status::Kind::off) setStatus(Status::checking());
    stopSource_ = std::stop_source();
    running_ = true;
    if (!warnings_.empty()) {
        warnings_.clear();
        emit warningsChanged();
    }
    job(generation); // detached: it holds the queue through a QPointer and checks the generation
}

QCoro::Task<void> CaptionJobs::job(int generation) {
    QPointer<CaptionJobs> self(this);
    auto running = run(generation, stopSource_.get_token());
    co_await std::move(running);
    if (!self || generation_ != generation) co_return;
    running_ = false;
    if (recheck_ && coordinator_) {
        recheck_ = false;
        update(coordinator_);
    }
}

QCoro::Task<void> CaptionJobs::run(int generation, std::stop_token stop) {
    QPointer<CaptionJobs> self(this);
    QPointer<CaptionCoordinating> coordinator = coordinator_;
    if (!coordinator) co_return;
    auto listing = coordinator->missingCaptionTargets();
    std::vector<CaptionTarget> targets = co_await std::move(listing);
    if (!self || generation_ != generation) co_return;
    setPendingSources(sourcesFrom(targets, 0));
    int count = int(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (stop.stop_requested() || generation_ != generation) {
            if (generation_ == generation) setPendingSources({});
            co_return;
        }
        auto handling = handle(targets[i], int(i) + 1, count, generation, stop);
        Outcome outcome = co_await std::move(handling);
        if (!self) co_return;
        if (outcome == Outcome::cancelled) {
            if (generation_ == generation) setPendingSources({});
            co_return;
        }
        if (outcome == Outcome::failed || generation_ != generation) co_return;
        landed(targets, i);
        onTranscriptReady();
        if (!self || generation_ != generation) co_return;
    }
    if (generation_ == generation) setStatus(Status::ready());
    if (generation_ == generation) setPendingSources({});
}

// Brings one target's transcript into the timeline, from its cache or by transcribing it. `done` means it was
// applied; a failure has already been shown.
QCoro::Task<CaptionJobs::Outcome> CaptionJobs::handle(CaptionTarget target, int index, int count, int generation,
                                                      std::stop_token stop) {
    QPointer<CaptionJobs> self(this);
    auto reading = [target] { return TranscriptCache::read(target); };
    auto readTask = Platform::runInPool(std::move(reading));
    std::optional<TimelineTranscript> cached = co_await std::move(readTask);
    if (!self || generation_ != generation) co_return Outcome::cancelled;
    if (cached) {
        apply(*cached);
        co_return Outcome::done;
    }

    setStatus(Status::transcribing(target.name, index, count, 0));
    auto transcribing = [transcribe = transcribe_, target, progress = progressReporter(generation), stop] {
        Transcribed outcome;
        try {
            outcome.result = transcribe(target, progress, stop);
        } catch (const TranscriptionCancelled&) {
            outcome.cancelled = true;
        } catch (const std::exception& error) {
            outcome.error = error.what();
        }
        return outcome;
    };
    auto transcribeTask = transcriptionPool().run(std::move(transcribing));
    Transcribed transcribed = co_await std::move(transcribeTask);
    if (!self) co_return Outcome::cancelled;
    if (transcribed.cancelled) co_return Outcome::cancelled;
    if (generation_ != generation) co_return Outcome::failed;
    if (!transcribed.result) {
        setStatus(Status::failed(transcribed.error));
        setPendingSources({});
        co_return Outcome::failed;
    }

    TimelineTranscript transcript{target.source, target.track, transcribed.result->language,
                                  std::move(transcribed.result->words)};
    auto writing = [target, transcript]() -> std::string {
        try {
            TranscriptCache::write(target, transcript);
            return {};
        } catch (const std::exception& error) {
            return error.what();
        }
    };
    auto writeTask = Platform::runInPool(std::move(writing));
    std::string writeError = co_await std::move(writeTask);
    if (!self || generation_ != generation) co_return Outcome::failed;
    if (!writeError.empty())
        addWarning("Couldn't save the captions of " + target.name + " beside the recording: " + writeError);
    apply(transcript);
    co_return Outcome::done;
}

void CaptionJobs::apply(const TimelineTranscript& transcript) {
    if (!coordinator_) return;
    coordinator_->announceChange();
    coordinator_->storeTranscript(transcript);
}

void CaptionJobs::landed(const std::vector<CaptionTarget>& targets, std::size_t index) {
    setPendingSources(sourcesFrom(targets, index + 1));
}

TranscriptionProgress CaptionJobs::progressReporter(int generation) const {
    return [relay = relay_, generation](double fraction) {
        std::lock_guard lock(relay->mutex);
        if (!relay->owner) return;
        CaptionJobs* owner = relay->owner;
        QMetaObject::invokeMethod(
            owner, [owner, generation, fraction] { owner->showProgress(generation, fraction); }, Qt::QueuedConnection);
    };
}

void CaptionJobs::showProgress(int generation, double fraction) {
    if (generation_ != generation || status_.kind != Status::Kind::transcribing) return;
    Status status = status_;
    status.progress = fraction;
    setStatus(std::move(status));
}

void CaptionJobs::setStatus(Status status) {
    status_ = std::move(status);
    emit statusChanged();
}

void CaptionJobs::setPendingSources(std::set<std::string> sources) {
    pendingSources_ = std::move(sources);
    emit pendingSourcesChanged();
}

void CaptionJobs::addWarning(std::string warning) {
    warnings_.push_back(std::move(warning));
    emit warningsChanged();
}

} // namespace Editor
