#pragma once

#include <mutex>

namespace CaptureEngine {

class CameraSessionBroker;

// One consumer's claim on the shared camera session. Only the broker makes tokens; the consumer keeps its token
// and gives it back once with `CameraSessionBroker::release`. A token is live from creation to its first
// release. Safe to read from any thread.
class CameraConsumerToken {
public:
    enum class Kind { preview, recorder };

    Kind kind() const { return kind_; }
    bool isLive() const {
        std::lock_guard guard(lock_);
        return live_;
    }

private:
    friend class CameraSessionBroker;
    explicit CameraConsumerToken(Kind kind) : kind_(kind) {}
    // Ends the claim; true only for the first call, so a second release is told apart and changes nothing.
    bool endClaim() {
        std::lock_guard guard(lock_);
        bool wasLive = live_;
        live_ = false;
        return wasLive;
    }

    const Kind kind_;
    mutable std::mutex lock_;
    bool live_ = true; // guarded by lock_
};

} // namespace CaptureEngine
