#pragma once

// The queue that keeps a cleaned copy of the voice beside every source whose voice clean-up is switched on.
//
// One queue belongs to each open editor. Its owner hands it the project after every edit (`update`), stops it when
// the editor closes and rebuilds the preview from `onCleanedFileReady`. A job finds the targets (the sources that
// want clean-up and have a voice track), keeps the copies that are still good (`cleanedKeys`), and makes the
// missing ones one at a time on a low-priority worker thread, publishing what it does in `status`.
//
// Every start and stop raises `generation`; a job, its progress reports and its closing step act only while the
// generation is still their own, so work overtaken by a stop or a new start publishes nothing. Edits that arrive
// while a job runs are folded into one follow-up update. After a failure the queue waits for `retry()` or for the
// set of wanted keys to change.
//
// Main thread only. Reading files and cleaning never happen on it: the job awaits them on worker threads.

#include "Editor/Audio/VoiceCleanupProject.h"
#include "Platform/foundation/WorkerPool.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace Editor {

class VoiceCleanupJobs : public QObject {
    Q_OBJECT

public:
    struct Off {
        bool operator==(const Off&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    struct NothingToClean {
        bool operator==(const NothingToClean&) const = default;
    };
    struct Cleaning {
        std::string name;
        int index = 1; // from 1, among the copies this job makes
        int count = 1;
        double progress = 0;
        bool operator==(const Cleaning&) const = default;
    };
    struct Ready {
        int count = 0; // every target the job found, those already good included
        bool operator==(const Ready&) const = default;
    };
    struct Failed {
        std::string text;
        bool operator==(const Failed&) const = default;
    };
    using Status = std::variant<Cleaning, Ready, Failed, Off, Checking, NothingToClean>;

    struct Target {
        std::string key;
        std::filesystem::path source;
        int trackIndex = 0; // among the source's audio tracks
        std::string name;   // "the recording", or the source's display name
        std::filesystem::path cleaned;
        bool operator==(const Target&) const = default;
    };

    explicit VoiceCleanupJobs(QObject* parent = nullptr);
    // Stops the job and waits for its clean to wind down.
    ~VoiceCleanupJobs() override;

    const Status& status() const { return status_; }
    const std::set<std::string>& cleanedKeys() const { return cleanedKeys_; }
    // Called after each copy the queue finishes.
    std::function<void()> onCleanedFileReady = [] {};

    // The project as it stands now; starts a job when there is work and none is running.
    void update(VoiceCleanupProject& project);
    // Ends all work; `status` and `cleanedKeys` keep their values.
    void stop();
    // Starts over after a failure with the project last given.
    void retry();
    // Shows a fixed state: stops, then publishes exactly these values.
    void setPreviewStatus(Status status, std::set<std::string> cleanedKeys);

    // The sources of `project` to clean, the recording first, then the video and audio sources in timeline order.
    // Blocks on reading the files: call it off the main thread.
    static std::vector<Target> targets(const VoiceCleanupProject::Recording& recording,
                                       const TimelineEditSnapshot& snapshot, const std::set<std::string>& keys);
    // Where the source track of `target` ends, in seconds; 0 when it cannot be read. Blocks.
    static double trackEnd(const Target& target);

signals:
    void statusChanged();
    void cleanedKeysChanged();

private:
    struct Survey;

    void start();
    static QCoro::Task<void> run(QPointer<VoiceCleanupJobs> self, int64_t generation);
    static QCoro::Task<void> runAndClose(QPointer<VoiceCleanupJobs> self, int64_t generation);
    bool isCurrent(int64_t generation) const { return generation_ == generation; }
    VoiceCleanupProject* project() const;
    void setStatus(Status status);
    void setCleanedKeys(std::set<std::string> keys);
    void applyProgress(int64_t generation, int index, double progress);

    Status status_ = Off{};
    std::set<std::string> cleanedKeys_;
    VoiceCleanupProject* project_ = nullptr;
    QPointer<QObject> projectLifetime_;
    bool running_ = false;
    int64_t generation_ = 0;
    bool recheck_ = false;
    std::set<std::string> requested_;
    std::shared_ptr<std::stop_source> cleanStop_;
    // One background thread for the cleans; declared last so that it is waited for first.
    Platform::WorkerPool worker_{1, Platform::WorkerPool::Priority::background};
};

} // namespace Editor
