#pragma once

// The editor's queue of transcription work for one open project. Handed the project's coordinator after it
// loads, after every edit and when the transcript panel is first shown, it makes sure every caption target has a
// transcript in the timeline: for each missing target, in target order and one at a time, it reads the target's
// cache file beside the recording and, only when that gives nothing usable, transcribes the track on a
// low-priority worker thread, writes the cache and stores the transcript through the coordinator.
//
// Runs and generations: every start and every stop bumps `generation`; a run, its transcription and its progress
// reports act only while the generation they began under is current, so a late result of an abandoned run
// changes nothing. An update that arrives while a run is in flight is folded into one more run after it. After a
// failure nothing starts by itself until `retry()`.
//
// A cache file is used only when it names the target's own source and track; anything else there (another
// track's transcript, a stale or planted file) is a miss, transcribed again and overwritten. A cache that cannot
// be written is a warning: the transcript still lands in the timeline, which is where it is kept; the cache only
// spares a later transcription.
//
// Main thread only. Cache files are read and written on the thread pool, transcription on the queue's own
// low-priority thread; a stop asks a running transcription to end through its stop token.

#include "Editor/Captions/CaptionCoordinating.h"
#include "Editor/Captions/SpeechEngine.h"
#include "Editor/Timeline/TimelineCaptions.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace Editor {

class CaptionJobs : public QObject {
    Q_OBJECT

public:
    struct Status {
        enum class Kind { off, checking, transcribing, ready, failed };

        Kind kind = Kind::off;
        // transcribing: the target's display name, its 1-based position among the run's missing targets, their
        // number, and the fraction last reported (0 at the start of each target).
        std::string name;
        int index = 0;
        int count = 0;
        double progress = 0;
        // failed: the text shown.
        std::string message;

        static Status off() { return {}; }
        static Status checking() { return of(Kind::checking); }
        static Status transcribing(std::string name, int index, int count, double progress) {
            Status status = of(Kind::transcribing);
            status.name = std::move(name);
            status.index = index;
            status.count = count;
            status.progress = progress;
            return status;
        }
        static Status ready() { return of(Kind::ready); }
        static Status failed(std::string message) {
            Status status = of(Kind::failed);
            status.message = std::move(message);
            return status;
        }
        static Status of(Kind kind) {
            Status status;
            status.kind = kind;
            return status;
        }

        bool operator==(const Status&) const = default;
    };

    // Transcribes one target; runs on the queue's worker thread. Throws TranscriptionError, or
    // TranscriptionCancelled once the token is stopped.
    using Transcribe =
        std::function<TranscriptionResult(const CaptionTarget&, const TranscriptionProgress&, std::stop_token)>;

    // A queue over the system's transcriber with the engine the environment picks.
    explicit CaptionJobs(QObject* parent = nullptr);
    // A queue over another transcription, for tests.
    explicit CaptionJobs(Transcribe transcribe, QObject* parent = nullptr);
    // The system's transcriber with the given engine (the environment's when null); the engine is kept alive for
    // as long as a transcription may use it.
    static Transcribe transcriberWith(std::shared_ptr<const SpeechEngine> engine);
    ~CaptionJobs() override;

    const Status& status() const { return status_; }
    // The sources of the current run's targets that have not landed yet.
    const std::set<std::string>& pendingSources() const { return pendingSources_; }
    // Cache files of the current run that could not be written, one sentence each.
    const std::vector<std::string>& warnings() const { return warnings_; }
    // Whether a run is in flight.
    bool isRunning() const { return running_; }

    // Called after each transcript has been stored in the timeline.
    std::function<void()> onTranscriptReady = [] {};
    // When set, the queue works even while captions are off; the owner sets it once the transcript panel shows.
    bool transcriptWanted = false;

    // Remembers the coordinator (weakly) and starts a run, folds into the running one, or stops.
    void update(CaptionCoordinating* coordinator);
    // Ends any work; the status stays as it is. The owner calls it when the editor window closes.
    void stop();
    // Starts again after a failure; nothing when the coordinator is gone.
    void retry();
    // Stops, then shows the given state; for the render tools.
    void setPreviewStatus(Status status, std::set<std::string> pending);

signals:
    // Emitted on every assignment, also of an equal value.
    void statusChanged();
    void pendingSourcesChanged();
    void warningsChanged();

private:
    struct ProgressRelay;
    enum class Outcome { done, transcribed, cancelled, failed };

    void start();
    QCoro::Task<void> job(int generation);
    QCoro::Task<void> run(int generation, std::stop_token stop);
    QCoro::Task<Outcome> handle(CaptionTarget target, int index, int count, int generation, std::stop_token stop);
    void apply(const TimelineTranscript& transcript);
    void landed(const std::vector<CaptionTarget>& targets, std::size_t index);
    void showProgress(int generation, double fraction);
    TranscriptionProgress progressReporter(int generation) const;

    void setStatus(Status status);
    void setPendingSources(std::set<std::string> sources);
    void addWarning(std::string warning);

    Transcribe transcribe_;
    std::shared_ptr<ProgressRelay> relay_;
    Status status_;
    std::set<std::string> pendingSources_;
    std::vector<std::string> warnings_;
    QPointer<CaptionCoordinating> coordinator_;
    bool running_ = false;
    std::stop_source stopSource_;
    int generation_ = 0;
    bool recheck_ = false;
};

} // namespace Editor
