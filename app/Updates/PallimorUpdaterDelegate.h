#pragma once

// The updater's delegate: names the feed, and refuses every check while a take is recording, paused or stopping,
// so that the program neither checks for nor downloads an update during a recording.

#include "Platform/update/UpdateUserDriver.h"

#include <functional>
#include <optional>
#include <string>

namespace App {

class PallimorUpdaterDelegate : public Platform::UpdaterDelegate {
public:
    // The refusal: domain "com.pallimor.updater", code 1.
    static Platform::UpdateCheckRefusal pausedWhileRecording();

    PallimorUpdaterDelegate(std::function<bool()> isBusy, std::optional<std::string> feedURL)
        : isBusy(std::move(isBusy)), feedURL_(std::move(feedURL)) {}

    std::optional<std::string> feedURL() override { return feedURL_; }
    std::optional<Platform::UpdateCheckRefusal> mayPerformUpdateCheck(Platform::UpdateCheckKind kind) override;

    std::function<bool()> isBusy;

private:
    std::optional<std::string> feedURL_;
};

} // namespace App
