#pragma once

// The retry queue over the pending-upload store: which unfinished uploads may be tried now, which wait out an
// exponential back-off, which wait for the user to sign in again, and a pass that resumes the due ones one
// after the other, writing each failure into its record. Everything it knows is in the records on disk.
//
// A record with no video yet (a share reserved its link before the render finished) can never be sent as it
// stands: it is listed as awaiting its render, and no pass tries it. A pass holds the pending-uploads folder's
// lock, so two processes never resume the same uploads at once; when another process holds it, the pass
// tries nothing.

#include "PallimorCloud/Service/PallimorUploadAPI.h"
#include "PallimorCloud/Uploads/PendingUploadStore.h"
#include "PallimorCloud/Uploads/UploadTransport.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PallimorCloud {

class UploadQueueService {
public:
    struct EntryState {
        enum class Kind { eligible, backingOff, blockedOnAuth, awaitingRender };
        Kind kind = Kind::eligible;
        double retryIn = 0; // seconds, above 0; `backingOff` only

        static EntryState eligible() { return {Kind::eligible, 0}; }
        static EntryState backingOff(double retryIn) { return {Kind::backingOff, retryIn}; }
        static EntryState blockedOnAuth() { return {Kind::blockedOnAuth, 0}; }
        static EntryState awaitingRender() { return {Kind::awaitingRender, 0}; }
        bool operator==(const EntryState&) const = default;
    };

    struct EntrySummary {
        PendingUpload entry;
        EntryState state;
    };

    struct RunResult {
        std::vector<std::string> completed;
        std::vector<std::string> stillPending;
        std::vector<std::string> skippedBackoff;
        std::vector<std::string> awaitingRender;
        bool needAuth = false;
        bool anotherProcessResuming = false;
        bool operator==(const RunResult&) const = default;
    };

    using Log = std::function<void(const std::string& line)>;

    UploadQueueService(PendingUploadStore store, double baseSeconds, double capSeconds, Log log = nullptr);

    double retryDelay(int64_t attempts) const;
    std::vector<EntrySummary> sweep(Platform::Date now, bool signedIn) const;
    // Never throws: failures are written into the records and reported by the result and the log. The queue
    // must outlive the task (the pass reads its fields after it first suspends): never call it on a temporary.
    QCoro::Task<RunResult> resumePending(std::shared_ptr<const PallimorUploadAPI> api, Platform::Date now,
                                         bool force) const;

    // The transport of a pass; tests may put their own in.
    void setTransport(std::shared_ptr<const UploadTransport> transport) { transport_ = std::move(transport); }

    static bool awaitsRender(const PendingUpload& upload);

private:
    Platform::Date dueTime(const PendingUpload& upload) const;
    void recordFailure(PendingUpload upload, const std::string& error, Platform::Date now) const;

    PendingUploadStore store_;
    double baseSeconds_;
    double capSeconds_;
    Log log_;
    std::shared_ptr<const UploadTransport> transport_;
};

} // namespace PallimorCloud
