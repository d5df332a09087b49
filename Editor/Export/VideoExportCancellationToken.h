#pragma once

// Shared between whoever may cancel an export and the export's worker stages; once cancelled it stays so.

#include <atomic>

namespace Editor {

class VideoExportCancellationToken {
public:
    void cancel() { cancelled_.store(true, std::memory_order_release); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> cancelled_{false};
};

} // namespace Editor
