#pragma once

// One file sent to a presigned storage address by an HTTP PUT, streamed from the disk.
//
// `URLSessionUploadTransport` is the program's one transport, over the system's HTTP client: https addresses
// only (plain http to this computer's loopback, for tests), no redirect followed, no Authorization header (the
// address itself is the credential, and is never logged or put in an error text), a 60-second idle time-out,
// and progress at most once per tenth of the file (11 reports at most), called on a worker thread. A transfer
// may take as long as it needs while it moves, but one that stays below a floor speed fails (a server that
// takes a byte every few seconds is never idle), and the storage's answer is read up to a small cap.

#include "Platform/foundation/Error.h"

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace PallimorCloud {

class UploadTransport {
public:
    virtual ~UploadTransport() = default;
    // Returns when the server has accepted the file. Throws UploadError (`put` with the status, or -1
    // and the failure's text when there was no answer; `badReservation` for an address that may not be used) or
    // Platform::FileError when the file cannot be read.
    virtual QCoro::Task<void> put(std::filesystem::path file, std::string url, std::string contentType,
                                  std::function<void(double)> progress) const = 0;
};

class URLSessionUploadTransport : public UploadTransport {
public:
    struct Limits {
        std::chrono::milliseconds idleTimeout{60'000};
        // 1 KB/s over a minute: slower than any line a person would upload a video on.
        int64_t minimumBytesPerSecond = 1'000;
        std::chrono::milliseconds slowWindow{60'000};
        int64_t maximumAnswerBytes = 64'000;
    };

    URLSessionUploadTransport() = default;
    // Tests shorten the limits to see a broken storage service fail quickly.
    explicit URLSessionUploadTransport(Limits limits) : limits_(limits) {}

    QCoro::Task<void> put(std::filesystem::path file, std::string url, std::string contentType,
                          std::function<void(double)> progress) const override;

private:
    Limits limits_;
};

// The first 500 bytes of an error answer as text, or nothing when they are not UTF-8.
std::optional<std::string> errorBodyText(const std::string& body);

} // namespace PallimorCloud
