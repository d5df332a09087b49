#include "app/Modes/CloudQueueCommands.h"

#include "PallimorCloud/Account/SignInState.h"
#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "app/Modes/CloudCommandRunner.h"
#include "app/Modes/CloudExitStatus.h"

#include <chrono>
#include <cmath>
#include <filesystem>

namespace App::CloudQueueCommands {
namespace {

using CloudCommandRunner::printError;
using CloudCommandRunner::printLine;
using CloudCommandRunner::shown;
using PallimorCloud::PallimorAPI;
using PallimorCloud::PallimorConfig;
using PallimorCloud::UploadQueueService;

constexpr double retryBaseSeconds = 30;
constexpr double retryCapSeconds = 3600;

UploadQueueService makeQueue() {
    return UploadQueueService(PallimorCloud::PendingUploadStore(PallimorConfig::pendingUploadsDirectory()),
                              retryBaseSeconds, retryCapSeconds, &CloudCommandRunner::printShownLine);
}

std::string shortId(const std::string& id) { return id.substr(0, 8); }

std::string stateText(const UploadQueueService::EntryState& state) {
    using Kind = UploadQueueService::EntryState::Kind;
    switch (state.kind) {
    case Kind::eligible:
        return "ready to upload";
    case Kind::blockedOnAuth:
        return "waiting for sign-in";
    case Kind::awaitingRender:
        return "waiting for its video to be rendered";
    case Kind::backingOff:
        break;
    }
    auto seconds = static_cast<int64_t>(std::trunc(std::min(state.retryIn, 1e15)));
    return "waiting (retry in ~" + std::to_string(seconds) + "s)";
}

std::string stepText(const PallimorCloud::PendingUpload& upload) {
    if (upload.thumbUploaded) return "finalizing";
    if (upload.videoUploaded) return "thumb";
    if (upload.videoId) return "video";
    return "reserving";
}

QCoro::Task<int> resume(bool force) {
    auto token = loadToken();
    if (!token) {
        printError("pallimor: not signed in \u2014 run `pallimor login`");
        co_return CloudExitStatus::signInNeeded;
    }
    auto entries = makeQueue().sweep(std::chrono::system_clock::now(), true);
    if (entries.empty()) {
        printLine("No pending uploads.");
        co_return CloudExitStatus::success;
    }
    printLine("Resuming " + std::to_string(entries.size()) + " pending upload(s)\u2026");
    auto run = resumeAll(*token, force);
    co_return co_await std::move(run);
}

QCoro::Task<void> printAccount(std::optional<std::string> token) {
    if (!token) {
        printLine("Not signed in \u2014 run `pallimor login`.");
        co_return;
    }
    try {
        PallimorAPI api(*token, PallimorConfig::baseURL());
        auto call = api.me();
        auto me = co_await std::move(call);
        printLine("Signed in as " + shown(me.email) + ".");
    } catch (const PallimorAPI::APIError& error) {
        if (error.kind() == PallimorAPI::APIError::Kind::tokenExpired)
            printLine("Signed in: session EXPIRED \u2014 run `pallimor login` again.");
        else
            printLine("Signed in (could not reach server: " + shown(error.what()) + ").");
    }
}

QCoro::Task<int> status(bool resumeAfter) {
    auto token = loadToken();
    auto header = printAccount(token);
    co_await std::move(header);
    auto entries = makeQueue().sweep(std::chrono::system_clock::now(), token.has_value());
    if (entries.empty()) {
        printLine("No pending uploads.");
        co_return CloudExitStatus::success;
    }
    printLine("\n" + std::to_string(entries.size()) + " upload(s) pending:");
    for (const auto& entry : entries)
        for (const auto& line : entryLines(entry)) printLine(line);
    if (!resumeAfter) {
        printLine("\nThese resume automatically (launch sweep / `pallimor resume`).");
        co_return CloudExitStatus::success;
    }
    if (!token) {
        printError("pallimor: cannot resume \u2014 not signed in.");
        co_return CloudExitStatus::signInNeeded;
    }
    printLine("");
    auto run = resumeAll(*token, true);
    co_return co_await std::move(run);
}

} // namespace

std::optional<std::string> loadToken() {
    auto state = PallimorCloud::SignInState::readBlocking();
    // Said plainly, or "not signed in" would send the user to a sign-in that cannot be kept either.
    if (state.kind() == PallimorCloud::SignInState::Kind::noKeyring) printError("pallimor: " + shown(state.problem()));
    if (!state.isSignedIn()) return std::nullopt;
    return state.token();
}

int runResume(bool force) {
    return CloudCommandRunner::runAsync([force] { return resume(force); });
}

int runStatus(bool resume) {
    return CloudCommandRunner::runAsync([resume] { return status(resume); });
}

QCoro::Task<int> resumeAll(std::string token, bool force, NetworkLimits limits) {
    auto api =
        std::make_shared<const PallimorAPI>(PallimorAPI(token, PallimorConfig::baseURL()).withLimits(limits.api));
    // The pass runs on the queue after its first suspension: the queue lives in this frame, not in a temporary.
    auto queue = makeQueue();
    queue.setTransport(std::make_shared<PallimorCloud::URLSessionUploadTransport>(limits.storage));
    auto run = queue.resumePending(api, std::chrono::system_clock::now(), force);
    auto result = co_await std::move(run);
    for (const auto& id : result.completed) printLine("\u2705 " + shortId(id) + " complete");
    if (result.anotherProcessResuming) {
        // Nothing was tried: saying "nothing to do" would hide uploads that are still pending.
        printError("pallimor: another pallimor process is resuming these uploads \u2014 try again when it is done. "
                   "Recordings are safe on disk.");
        co_return CloudExitStatus::queued;
    }
    if (result.needAuth) {
        printError("pallimor: uploads are waiting for sign-in \u2014 run `pallimor login`, then `pallimor resume`. "
                   "Recordings are safe on disk.");
        co_return CloudExitStatus::signInNeeded;
    }
    if (!result.stillPending.empty()) {
        printError("pallimor: " + std::to_string(result.stillPending.size()) +
                   " upload(s) still pending (will retry with backoff). Recordings are safe on disk.");
        co_return CloudExitStatus::queued;
    }
    if (!result.skippedBackoff.empty() && result.completed.empty())
        printLine("Nothing eligible yet \u2014 " + std::to_string(result.skippedBackoff.size()) +
                  " upload(s) backing off. Force with `pallimor resume --force`.");
    co_return CloudExitStatus::success;
}

std::vector<std::string> entryLines(const UploadQueueService::EntrySummary& summary) {
    const auto& upload = summary.entry;
    std::vector<std::string> lines;
    lines.push_back("  \u2022 " + shortId(upload.id) + "  " +
                    shown(std::filesystem::path(upload.videoPath).filename().string()) + " \u2014 " +
                    stateText(summary.state));
    lines.push_back("      step: " + stepText(upload) + "  attempts: " + std::to_string(upload.attempts));
    if (upload.shareURL) lines.push_back("      link: " + shown(*upload.shareURL));
    if (upload.lastError) lines.push_back("      last error: " + shown(*upload.lastError));
    lines.push_back("      file: " + shown(upload.videoPath));
    return lines;
}

} // namespace App::CloudQueueCommands
