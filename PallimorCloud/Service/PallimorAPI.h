#pragma once

// The client of the cloud service's JSON interface: one request shape (a bearer token, JSON in and out, a
// 60-second time-out for the whole call, answers of a few megabytes at most) and one answer rule (401 is `tokenExpired`
// whatever the body; a 2xx body decodes strictly into the call's record; any other status is `http` with the service's
// "error" and "code").
//
// An immutable value: copy it into any number of tasks. Calls run their network work on the thread pool and
// resume the awaiting coroutine on its own thread. Nothing here retries, logs or refreshes the token.
//
// Identifiers from the service go into an address as one percent-encoded path segment; an empty one, "." or
// ".." is refused with `InvalidIdentifier` before anything is sent, so no answer can steer a request (and its
// token) to another path.

#include "PallimorCloud/Service/PallimorUploadAPI.h"
#include "Platform/foundation/Error.h"
#include "Platform/network/HttpClient.h"

#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace PallimorCloud {

class PallimorAPI : public PallimorUploadAPI {
public:
    using Me = PallimorCloud::Me;
    using UploadReservation = PallimorCloud::UploadReservation;
    using RefreshResult = PallimorCloud::RefreshResult;
    using CompleteResult = PallimorCloud::CompleteResult;

    class APIError : public Platform::ErrorOf<APIError> {
    public:
        enum class Kind { http, transport, decoding, tokenExpired };

        static APIError http(int status, std::optional<std::string> message, std::optional<std::string> code);
        static APIError transport(const std::string& description);
        static APIError decoding(const std::string& description);
        static APIError tokenExpired();

        Kind kind() const { return kind_; }
        int status() const { return status_; } // `http` only; -1 when the answer was not HTTP
        const std::optional<std::string>& serverMessage() const { return serverMessage_; }
        const std::optional<std::string>& code() const { return code_; }
        // Whether repeating the same call may succeed: transport failures, 429 and 5xx.
        bool isRetryable() const;

    private:
        APIError(Kind kind, std::string description);
        Kind kind_;
        int status_ = 0;
        std::optional<std::string> serverMessage_;
        std::optional<std::string> code_;
    };

    // An identifier from the service that cannot stand as one path segment.
    class InvalidIdentifier : public Platform::ErrorOf<InvalidIdentifier> {
    public:
        InvalidIdentifier();
    };

    // What one call may take. The time-out is both an idle time-out and the deadline of the whole call, so a
    // server that trickles its answer cannot hold a call open; an answer past the cap fails as `transport`.
    struct Limits {
        std::chrono::milliseconds timeout{60'000};
        int64_t maximumAnswerBytes = 4'000'000;
    };

    PallimorAPI(std::string token, QUrl baseURL,
                std::shared_ptr<const Platform::HttpClient> session = Platform::HttpClient::shared());

    const QUrl& baseURL() const { return baseURL_; }
    // The same client with other limits (tests shorten them to see a broken server fail quickly).
    PallimorAPI withLimits(Limits limits) const;

    QCoro::Task<Me> me() const;
    QCoro::Task<UploadReservation> createUpload(std::optional<std::string> title, int64_t sizeBytes, int64_t durationMs,
                                                int64_t width, int64_t height) const override;
    QCoro::Task<RefreshResult> refreshPresign(std::string videoId) const override;
    QCoro::Task<CompleteResult> completeUpload(std::string videoId, int64_t sizeBytes) const override;
    QCoro::Task<CompleteResult> completeUpload(std::string videoId, int64_t sizeBytes,
                                               CaptionsDeclaration captions) const override;

    // The address of a path (segments already encoded) under a base address, its own path kept as a prefix.
    static QUrl appendingPath(const QUrl& base, const std::string& encodedPath);
    // One path segment holding an identifier, percent-encoded; throws InvalidIdentifier.
    static std::string pathSegment(const std::string& identifier);

private:
    Platform::HttpRequest request(std::string method, const std::string& encodedPath,
                                  const std::optional<Platform::json>& body) const;
    // Sends and applies the answer rule; returns the parsed body of a 2xx answer.
    QCoro::Task<Platform::JsonReader> send(Platform::HttpRequest request) const;

    QUrl baseURL_;
    std::string token_;
    std::shared_ptr<const Platform::HttpClient> session_;
    Limits limits_;
};

} // namespace PallimorCloud
