#pragma once

// The system's one HTTP client, over libcurl.
//
// A request goes to an https address, or to plain http only on this computer's loopback (local test servers):
// anything else is refused before a connection is made, and curl itself is limited to that one protocol.
// Redirects are never followed; a 3xx answer is returned as it came.
//
// Three limits end a request that a broken or hostile server would hold open: an idle time-out (no byte moves in
// either direction for that long, connecting included), an optional deadline for the whole exchange (a server
// that trickles a byte every few seconds is never idle), and an optional floor speed for long transfers, where a
// deadline would cut off a large upload that makes steady progress on a slow line. The answer body is capped
// too: an endless stream fails once it passes the cap instead of filling memory.
//
// Once the process's teardown has begun (ProcessTeardown), a transfer under way stops within about a second and a new
// one does not start: both fail with `cancelled`, since nothing is left to take their answer.
//
// `perform` blocks; `send` runs it on the thread pool and resumes the awaiting coroutine on its own thread.
// Error texts never carry the address: a presigned address holds a credential in its query.

#include "Platform/foundation/Error.h"

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    // The body: `bodyFile`, when set, is streamed from the disk (it must be a regular file); otherwise `body`.
    std::string body;
    std::optional<std::filesystem::path> bodyFile;
    // Idle time-out.
    std::chrono::milliseconds timeout{60'000};
    // The whole exchange, connecting included, must end within this; zero: no deadline.
    std::chrono::milliseconds deadline{0};
    // Fewer bytes than this per second, counted over each `slowWindow`, fail the request; zero: no floor.
    int64_t minimumBytesPerSecond = 0;
    std::chrono::milliseconds slowWindow{60'000};
    // The longest answer body read; a longer one fails with `tooLarge`.
    int64_t maximumResponseBytes = 16 * 1024 * 1024;
    // Bytes of the body sent so far and in all; called on the worker thread, often, from 0 up to the total.
    std::function<void(int64_t sent, int64_t total)> onUploadProgress;
    // When set, the answer's body goes here piece by piece instead of into `HttpResponse::body` (a download to a
    // file). Called on the worker thread; returning false stops the transfer, which then fails with `cancelled`.
    std::function<bool(const char* data, size_t size)> onBodyData;
    // Set from any thread to stop the transfer; it then fails with `cancelled`.
    std::shared_ptr<std::atomic_bool> cancel;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers; // names as the server wrote them
    std::string body;

    // The first header of that name, compared without regard to letter case.
    std::optional<std::string> header(const std::string& name) const;
};

class HttpError : public ErrorOf<HttpError> {
public:
    enum class Kind {
        refusedAddress, // not https, nor http to the loopback; or not an address at all
        timedOut,       // idle for too long, past the deadline, or slower than the floor
        tooLarge,       // the answer body passed `maximumResponseBytes`
        cancelled,
        transport, // connection, TLS, protocol or local file failures
    };
    HttpError(Kind kind, std::string description);

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class HttpClient {
public:
    // The process-wide client; it holds no connection state, so any thread may use it.
    static std::shared_ptr<const HttpClient> shared();

    // Blocks until the whole answer is read. Throws HttpError; any status, 4xx and 5xx included, is an answer.
    HttpResponse perform(const HttpRequest& request) const;

    QCoro::Task<HttpResponse> send(HttpRequest request) const;
};

// True for "localhost" and the loopback addresses 127.0.0.0/8 and ::1 (with or without brackets).
bool isLoopbackHost(const std::string& host);
// True when the text is an absolute https address with a host, or an http one to a loopback host.
bool isPermittedAddress(const std::string& url);

} // namespace Platform
