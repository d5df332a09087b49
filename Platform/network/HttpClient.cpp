#include "Platform/network/HttpClient.h"

#include "Platform/files/FileReading.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/ProcessTeardown.h"
#include "Platform/foundation/TextFormat.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct AddressParts {
    std::string scheme;
    std::string host;
};

std::optional<AddressParts> addressParts(const std::string& url) {
    initialiseCurlOnce();
    UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return std::nullopt;
    CurlText ownedScheme(scheme);
    if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return std::nullopt;
    CurlText ownedHost(host);
    return AddressParts{scheme, host};
}

// The one protocol a request may use, or nothing when the address is refused.
std::optional<std::string> permittedProtocol(const std::string& url) {
    auto parts = addressParts(url);
    if (!parts || parts->host.empty()) return std::nullopt;
    if (equalsIgnoringCase(parts->scheme, "https")) return "https";
    if (equalsIgnoringCase(parts->scheme, "http") && isLoopbackHost(parts->host)) return "http";
    return std::nullopt;
}

// What one transfer reads, writes and watches; lives on the worker's stack for the length of `perform`.
struct Transfer {
    const HttpRequest& request;
    HttpResponse response;
    UniqueFd bodyFile;
    int64_t bodySize = 0;
    int64_t bodyOffset = 0; // for a body held in memory
    int64_t lastUploaded = -1;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastActivity = started;
    std::chrono::steady_clock::time_point windowStart = started;
    curl_off_t windowStartBytes = 0;
    bool timedOut = false;
    bool pastDeadline = false;
    bool tooSlow = false;
    bool tooLarge = false;
    bool cancelled = false;
    bool readFailed = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    size_t length = size * count;
    // A body handed on piece by piece (a download to a file) is the caller's to bound.
    if (transfer->request.onBodyData) {
        if (!transfer->request.onBodyData(data, length)) {
            transfer->cancelled = true;
            return 0;
        }
        return length;
    }
    auto limit = static_cast<size_t>(std::max<int64_t>(transfer->request.maximumResponseBytes, 0));
    if (length > limit - std::min(limit, transfer->response.body.size())) {
        transfer->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->response.body.append(data, length);
    return length;
}

std::string durationText(std::chrono::milliseconds duration) {
    auto ms = duration.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Checked each time curl reports progress (at least once a second, also when nothing moves).
bool overLimits(Transfer& transfer, curl_off_t moved, std::chrono::steady_clock::time_point now) {
    const auto& request = transfer.request;
    if (now - transfer.lastActivity > request.timeout) {
        transfer.timedOut = true;
        return true;
    }
    if (request.deadline.count() > 0 && now - transfer.started > request.deadline) {
        transfer.pastDeadline = true;
        return true;
    }
    if (request.minimumBytesPerSecond <= 0 || now - transfer.windowStart < request.slowWindow) return false;
    auto window = std::chrono::duration<double>(now - transfer.windowStart).count();
    if (static_cast<double>(moved - transfer.windowStartBytes) < request.minimumBytesPerSecond * window) {
        transfer.tooSlow = true;
        return true;
    }
    transfer.windowStart = now;
    transfer.windowStartBytes = moved;
    return false;
}

std::string trimmed(std::string text) {
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

size_t readHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    std::string line(data, size * count);
    // A new status line (after an interim "100 Continue") starts the headers afresh.
    if (line.rfind("HTTP/", 0) == 0) {
        transfer->response.headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        transfer->response.headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return size * count;
}

size_t readBody(char* buffer, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    size_t wanted = size * count;
    if (transfer->bodyFile) {
        for (;;) {
            ssize_t got = ::read(transfer->bodyFile.get(), buffer, wanted);
            if (got >= 0) return static_cast<size_t>(got);
            if (errno == EINTR) continue;
            transfer->readFailed = true;
            return CURL_READFUNC_ABORT;
        }
    }
    const auto& body = transfer->request.body;
    size_t left = body.size() - static_cast<size_t>(transfer->bodyOffset);
    size_t n = std::min(wanted, left);
    std::memcpy(buffer, body.data() + transfer->bodyOffset, n);
    transfer->bodyOffset += static_cast<int64_t>(n);
    return n;
}

int watchProgress(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* transfer = static_cast<Transfer*>(context);
    auto now = std::chrono::steady_clock::now();
    if (downloaded != transfer->lastDown || uploaded != transfer->lastUp) {
        transfer->lastDown = downloaded;
        transfer->lastUp = uploaded;
        transfer->lastActivity = now;
    }
    if (transfer->request.onUploadProgress && uploaded != transfer->lastUploaded && transfer->bodySize > 0) {
        transfer->lastUploaded = uploaded;
        transfer->request.onUploadProgress(uploaded, transfer->bodySize);
    }
    if ((transfer->request.cancel && transfer->request.cancel->load()) || ProcessTeardown::hasBegun()) {
        transfer->cancelled = true;
        return 1;
    }
    return overLimits(*transfer, downloaded + uploaded, now) ? 1 : 0;
}

void openBodyFile(Transfer& transfer) {
    transfer.bodyFile = openRegularFile(*transfer.request.bodyFile, LinkPolicy::follow);
    struct stat info {};
    if (::fstat(transfer.bodyFile.get(), &info) != 0) {
        throw HttpError(HttpError::Kind::transport,
                        std::string("could not read the file to send: ") + std::strerror(errno));
    }
    transfer.bodySize = info.st_size;
}

HeaderList headerList(const HttpHeaders& headers) {
    HeaderList list;
    auto append = [&list](const std::string& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown == nullptr) throw HttpError(HttpError::Kind::transport, "out of memory");
        (void)list.release();
        list.reset(grown);
    };
    for (const auto& [name, value] : headers) {
        // A line break in a value (a token taken from a callback address, say) would add headers of its own.
        if ((name + value).find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
            throw HttpError(HttpError::Kind::transport, "refused a request header holding a line break");
        }
        append(name + ": " + value);
    }
    // Waiting for "100 Continue" before a body only slows small requests and confuses some storage services.
    append("Expect:");
    return list;
}

void setMethodAndBody(CURL* curl, Transfer& transfer) {
    const auto& request = transfer.request;
    bool hasBody = request.bodyFile || !request.body.empty() || request.method == "POST" || request.method == "PUT";
    if (request.bodyFile) {
        openBodyFile(transfer);
    } else {
        transfer.bodySize = static_cast<int64_t>(request.body.size());
    }
    if (request.method == "GET" && !hasBody) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (hasBody) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(transfer.bodySize));
    }
    // CURLOPT_UPLOAD means PUT; any other method is named outright.
    if (request.method != "PUT") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

HttpError cancelledRequest() { return HttpError(HttpError::Kind::cancelled, "The request was cancelled."); }

HttpError failure(CURLcode code, const Transfer& transfer, const char* detail) {
    const auto& request = transfer.request;
    if (transfer.cancelled) return cancelledRequest();
    if (transfer.tooLarge) {
        return HttpError(HttpError::Kind::tooLarge, "the server's answer was larger than the " +
                                                        fileByteCount(request.maximumResponseBytes) + " allowed");
    }
    if (transfer.pastDeadline) {
        return HttpError(HttpError::Kind::timedOut,
                         "the server did not finish answering within " + durationText(request.deadline));
    }
    if (transfer.tooSlow) {
        return HttpError(HttpError::Kind::timedOut, "the transfer stayed below " +
                                                        fileByteCount(request.minimumBytesPerSecond) +
                                                        " per second for " + durationText(request.slowWindow));
    }
    if (transfer.timedOut || code == CURLE_OPERATION_TIMEDOUT) {
        return HttpError(HttpError::Kind::timedOut, "The request timed out.");
    }
    if (transfer.readFailed) return HttpError(HttpError::Kind::transport, "could not read the file being sent");
    // curl's own texts name hosts and ports at most, never the path or query of the address.
    std::string text = (detail != nullptr && *detail != '\0') ? detail : curl_easy_strerror(code);
    return HttpError(HttpError::Kind::transport, text);
}

} // namespace

HttpError::HttpError(Kind kind, std::string description) : ErrorOf(std::move(description)), kind_(kind) {}

std::optional<std::string> HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

std::shared_ptr<const HttpClient> HttpClient::shared() {
    static auto client = std::make_shared<const HttpClient>();
    return client;
}

HttpResponse HttpClient::perform(const HttpRequest& request) const {
    auto protocol = permittedProtocol(request.url);
    if (!protocol) {
        throw HttpError(HttpError::Kind::refusedAddress,
                        "refused address: only https, or plain http to this computer, may be used");
    }
    if (ProcessTeardown::hasBegun()) throw cancelledRequest();
    initialiseCurlOnce();
    EasyHandle curl(curl_easy_init());
    if (!curl) throw HttpError(HttpError::Kind::transport, "could not start a transfer");
    Transfer transfer{request, {}, {}};
    char detail[CURL_ERROR_SIZE] = {};
    auto headers = headerList(request.headers);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocol->c_str());
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocol->c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    // The progress check enforces the deadline with its own message; curl's own is the backstop.
    if (request.deadline.count() > 0) {
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                         static_cast<long>((request.deadline + std::chrono::seconds(2)).count()));
    }
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, watchProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    setMethodAndBody(c, transfer);
    CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) throw failure(code, transfer, detail);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.status = static_cast<int>(status);
    return std::move(transfer.response);
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) const {
    // A copy travels with the job: the client holds no state, and the caller's instance may be gone by then.
    auto job = [client = *this, request = std::move(request)] { return client.perform(request); };
    auto response = co_await runInPool(std::move(job));
    co_return response;
}

bool isLoopbackHost(const std::string& host) {
    if (equalsIgnoringCase(host, "localhost")) return true;
    std::string bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, bare.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, bare.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool isPermittedAddress(const std::string& url) { return permittedProtocol(url).has_value(); }

} // namespace Platform
