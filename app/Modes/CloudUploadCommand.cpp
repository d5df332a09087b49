#include "app/Modes/CloudUploadCommand.h"

#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "PallimorCloud/Uploads/Clipboard.h"
#include "PallimorCloud/Uploads/Uploader.h"
#include "PallimorCloud/Uploads/VideoMetadata.h"
#include "Platform/foundation/Settled.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Modes/CloudCommandRunner.h"
#include "app/Modes/CloudExitStatus.h"
#include "app/Modes/CloudQueueCommands.h"

namespace App {
namespace {

using CloudCommandRunner::printError;
using CloudCommandRunner::printLine;
using CloudCommandRunner::shown;
using PallimorCloud::PallimorAPI;
using PallimorCloud::PallimorConfig;
using PallimorCloud::PendingUpload;
using PallimorCloud::PendingUploadStore;
using PallimorCloud::Uploader;

bool isTokenExpired(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const PallimorAPI::APIError& apiError) {
        return apiError.kind() == PallimorAPI::APIError::Kind::tokenExpired;
    } catch (...) {
        return false;
    }
}

// The link is copied before the upload runs, so it can be sent while the video is still on its way.
void showReservedLink(const std::string& link) {
    const bool copied = PallimorCloud::Clipboard::copy(link);
    // Without a display nothing can hold the link: the line must not claim that it was copied.
    printLine(copied ? "\U0001F517 Link copied to clipboard (before upload finishes): " + shown(link)
                     : "\U0001F517 Link (before upload finishes): " + shown(link));
}

// The thumbnail beside the support folder's other state; nothing when it cannot be made.
QCoro::Task<std::optional<std::filesystem::path>> makeThumbnail(std::filesystem::path video) {
    std::exception_ptr failure;
    try {
        auto folder = PallimorConfig::supportDirectory() / "thumbs";
        std::filesystem::create_directories(folder);
        auto output = folder / (Platform::newUuidString() + ".jpg");
        auto writing = PallimorCloud::VideoMetadata::generateThumbnail(video, output);
        co_await std::move(writing);
        co_return output;
    } catch (...) {
        failure = std::current_exception();
    }
    printError("pallimor: warning: thumbnail generation failed (" + shown(Platform::errorText(failure)) +
               "); continuing");
    co_return std::nullopt;
}

void reportReservationFailure(const std::exception_ptr& error, const std::string& path) {
    if (isTokenExpired(error)) {
        printError("pallimor: session expired \u2014 run `pallimor login` again. Recording is safe: " + shown(path));
        return;
    }
    printError("pallimor: could not start upload: " + shown(Platform::errorText(error)));
    printError("pallimor: recording is safe on disk and queued: " + shown(path));
}

void reportUploadFailure(const std::exception_ptr& error, const std::string& path) {
    if (isTokenExpired(error)) {
        printError(
            "pallimor: session expired mid-upload \u2014 run `pallimor login`, then `pallimor status --resume`.");
        printError("pallimor: recording is safe: " + shown(path));
        return;
    }
    printError("pallimor: upload failed: " + shown(Platform::errorText(error)));
    printError("pallimor: recording is SAFE on disk and the upload is queued.");
    printError("pallimor:   file: " + shown(path));
    printError("pallimor:   resume with: pallimor status --resume");
}

} // namespace

std::variant<CloudUploadCommand::Options, CloudUploadCommand::UsageError>
CloudUploadCommand::parse(const std::vector<std::string>& arguments) {
    const UsageError noFile{"upload requires a <file.mp4>"};
    if (arguments.empty()) return noFile;
    Options options;
    std::optional<std::string> path;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--title") {
            if (index + 1 == arguments.size()) return UsageError{"--title requires a value"};
            options.title = arguments[++index];
        } else if (argument == "--no-thumb") {
            options.thumbnail = false;
        } else if (argument.starts_with("--")) {
            return UsageError{"unknown upload option " + argument};
        } else {
            path = argument;
        }
    }
    if (!path) return noFile;
    std::error_code error;
    options.file = std::filesystem::absolute(*path, error);
    if (error) options.file = *path;
    if (!std::filesystem::exists(options.file, error)) return UsageError{"no such file: " + options.file.string()};
    return options;
}

int CloudUploadCommand::run(const std::vector<std::string>& arguments) {
    auto parsed = parse(arguments);
    if (auto* usage = std::get_if<UsageError>(&parsed)) {
        printError("pallimor: " + shown(usage->message));
        return CloudExitStatus::usageError;
    }
    auto options = std::get<Options>(std::move(parsed));
    return CloudCommandRunner::runAsync([options] { return upload(options); });
}

QCoro::Task<int> CloudUploadCommand::upload(Options options) {
    auto token = CloudQueueCommands::loadToken();
    if (!token) {
        printError("pallimor: not signed in \u2014 run `pallimor login`");
        co_return CloudExitStatus::signInNeeded;
    }
    PendingUploadStore store(PallimorConfig::pendingUploadsDirectory());
    const std::string path = options.file.string();

    auto probing = Platform::settled(PallimorCloud::VideoMetadata::probe(options.file));
    auto probed = co_await std::move(probing);
    if (probed.error) {
        printError("pallimor: could not read video: " + shown(Platform::errorText(probed.error)));
        co_return CloudExitStatus::usageError;
    }
    const auto& info = *probed.value;

    std::optional<std::filesystem::path> thumbnail;
    if (options.thumbnail) {
        auto making = makeThumbnail(options.file);
        thumbnail = co_await std::move(making);
    }

    auto record = PendingUpload::make(path, thumbnail ? std::optional(thumbnail->string()) : std::nullopt,
                                      options.title, info.sizeBytes, info.durationMs, info.width, info.height);
    // A resume sends this file only while it is still the one probed here.
    record.videoModifiedAt = PendingUpload::modificationTime(path);
    try {
        store.save(record);
    } catch (const std::exception& error) {
        // The recording itself is untouched on disk; the status says the upload did not finish.
        printError("pallimor: could not persist upload record: " + shown(error.what()));
        co_return CloudExitStatus::queued;
    }

    auto api = std::make_shared<const PallimorAPI>(*token, PallimorConfig::baseURL());
    Uploader uploader(api, store, std::make_shared<PallimorCloud::URLSessionUploadTransport>(), {},
                      &CloudCommandRunner::printShownLine, {});

    auto reserving = Platform::settled(uploader.reserve(&record, false));
    auto reserved = co_await std::move(reserving);
    if (reserved.error) {
        reportReservationFailure(reserved.error, path);
        co_return isTokenExpired(reserved.error) ? CloudExitStatus::signInNeeded : CloudExitStatus::queued;
    }
    const std::string link = *reserved.value;

    showReservedLink(link);

    auto sending = Platform::settled(uploader.runRemaining(&record, false));
    auto sent = co_await std::move(sending);
    if (sent.error) {
        reportUploadFailure(sent.error, path);
        co_return isTokenExpired(sent.error) ? CloudExitStatus::signInNeeded : CloudExitStatus::queued;
    }
    printLine("\u2705 Upload complete: " + shown(link));
    co_return CloudExitStatus::success;
}

} // namespace App
