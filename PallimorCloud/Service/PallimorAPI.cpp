#include "PallimorCloud/Service/PallimorAPI.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace PallimorCloud {

namespace {

using Platform::json;

std::pair<std::optional<std::string>, std::optional<std::string>> errorFields(const std::string& body) {
    try {
        const auto parsed = Platform::JsonReader::parse(body);
        return {parsed.stringIfPresent("error"), parsed.stringIfPresent("code")};
    } catch (const Platform::JsonError&) {
        return {};
    }
}

// 401 first: an expired token is told apart from every other refusal whatever the body says.
Platform::JsonReader interpret(const Platform::HttpResponse& response) {
    if (response.status == 401) throw PallimorAPI::APIError::tokenExpired();
    if (response.status < 200 || response.status > 299) {
        auto [message, code] = errorFields(response.body);
        throw PallimorAPI::APIError::http(response.status, std::move(message), std::move(code));
    }
    try {
        return Platform::JsonReader::parse(response.body);
    } catch (const Platform::JsonError& error) {
        throw PallimorAPI::APIError::decoding(error.message());
    }
}

template <typename Record>
Record decode(const Platform::JsonReader& body) {
    try {
        return Record::read(body);
    } catch (const Platform::JsonError& error) {
        throw PallimorAPI::APIError::decoding(error.message());
    }
}

std::string withoutLeadingSlashes(std::string path) {
    size_t start = path.find_first_not_of('/');
    return start == std::string::npos ? std::string() : path.substr(start);
}

} // namespace

PallimorAPI::APIError::APIError(Kind kind, std::string description) : ErrorOf(std::move(description)), kind_(kind) {}

PallimorAPI::APIError PallimorAPI::APIError::http(int status, std::optional<std::string> message,
                                                  std::optional<std::string> code) {
    std::string joined;
    if (message) joined = *message;
    if (code) joined += (joined.empty() ? "" : " ") + ("code=" + *code);
    std::string description = "server error " + std::to_string(status) + (joined.empty() ? "" : ": " + joined);
    APIError error(Kind::http, std::move(description));
    error.status_ = status;
    error.serverMessage_ = std::move(message);
    error.code_ = std::move(code);
    return error;
}

PallimorAPI::APIError PallimorAPI::APIError::transport(const std::string& description) {
    return APIError(Kind::transport, "network error: " + description);
}

PallimorAPI::APIError PallimorAPI::APIError::decoding(const std::string& description) {
    return APIError(Kind::decoding, "could not parse server response: " + description);
}

PallimorAPI::APIError PallimorAPI::APIError::tokenExpired() {
    return APIError(Kind::tokenExpired, "authentication expired \u2014 run `pallimor login` again");
}

bool PallimorAPI::APIError::isRetryable() const {
    switch (kind_) {
    case Kind::transport:
        return true;
    case Kind::http:
        return status_ == 429 || status_ >= 500;
    case Kind::decoding:
    case Kind::tokenExpired:
        return false;
    }
    return false;
}

PallimorAPI::InvalidIdentifier::InvalidIdentifier() : ErrorOf("invalid identifier from the server") {}

PallimorAPI::PallimorAPI(std::string token, QUrl baseURL, std::shared_ptr<const Platform::HttpClient> session)
    : baseURL_(std::move(baseURL)), token_(std::move(token)), session_(std::move(session)) {}

PallimorAPI PallimorAPI::withLimits(Limits limits) const {
    PallimorAPI copy = *this;
    copy.limits_ = limits;
    return copy;
}

QUrl PallimorAPI::appendingPath(const QUrl& base, const std::string& encodedPath) {
    QUrl url = base;
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    path += QLatin1Char('/') + QString::fromStdString(encodedPath);
    // Tolerant mode keeps the segments' percent escapes (an encoded "/" stays inside its segment).
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

std::string PallimorAPI::pathSegment(const std::string& identifier) {
    if (identifier.empty() || identifier == "." || identifier == "..") throw InvalidIdentifier();
    return QUrl::toPercentEncoding(QString::fromStdString(identifier)).toStdString();
}

Platform::HttpRequest PallimorAPI::request(std::string method, const std::string& encodedPath,
                                           const std::optional<json>& body) const {
    Platform::HttpRequest request;
    request.method = std::move(method);
    request.url =
        appendingPath(baseURL_, withoutLeadingSlashes(encodedPath)).toString(QUrl::FullyEncoded).toStdString();
    request.headers.emplace_back("Authorization", "Bearer " + token_);
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = Platform::dumpCompact(*body);
    }
    request.timeout = limits_.timeout;
    request.deadline = limits_.timeout;
    request.maximumResponseBytes = limits_.maximumAnswerBytes;
    return request;
}

QCoro::Task<Platform::JsonReader> PallimorAPI::send(Platform::HttpRequest request) const {
    auto session = session_;
    std::optional<Platform::HttpResponse> response;
    std::optional<std::string> failure;
    try {
        auto exchange = session->send(std::move(request));
        response = co_await std::move(exchange);
    } catch (const Platform::HttpError& error) {
        failure = error.message();
    }
    if (failure) throw APIError::transport(*failure);
    co_return interpret(*response);
}

QCoro::Task<Me> PallimorAPI::me() const {
    auto exchange = send(request("GET", "api/me", std::nullopt));
    auto body = co_await std::move(exchange);
    co_return decode<Me>(body);
}

QCoro::Task<UploadReservation> PallimorAPI::createUpload(std::optional<std::string> title, int64_t sizeBytes,
                                                         int64_t durationMs, int64_t width, int64_t height) const {
    json body{{"size_bytes", sizeBytes}, {"duration_ms", durationMs}, {"width", width}, {"height", height}};
    if (title && !title->empty()) body["title"] = *title;
    auto exchange = send(request("POST", "/api/uploads", body));
    auto answer = co_await std::move(exchange);
    co_return decode<UploadReservation>(answer);
}

QCoro::Task<RefreshResult> PallimorAPI::refreshPresign(std::string videoId) const {
    auto path = "/api/uploads/" + pathSegment(videoId) + "/presign";
    auto exchange = send(request("POST", path, json::object()));
    auto answer = co_await std::move(exchange);
    co_return decode<RefreshResult>(answer);
}

QCoro::Task<CompleteResult> PallimorAPI::completeUpload(std::string videoId, int64_t sizeBytes) const {
    auto exchange = completeUpload(std::move(videoId), sizeBytes, CaptionsDeclaration::unchanged());
    auto result = co_await std::move(exchange);
    co_return result;
}

QCoro::Task<CompleteResult> PallimorAPI::completeUpload(std::string videoId, int64_t sizeBytes,
                                                        CaptionsDeclaration captions) const {
    auto path = "/api/videos/" + pathSegment(videoId) + "/complete";
    json body{{"size_bytes", sizeBytes}};
    captions.addTo(body);
    auto exchange = send(request("POST", path, body));
    auto answer = co_await std::move(exchange);
    co_return decode<CompleteResult>(answer);
}

} // namespace PallimorCloud
