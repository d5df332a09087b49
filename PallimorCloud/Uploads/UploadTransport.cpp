#include "PallimorCloud/Uploads/UploadTransport.h"

#include "PallimorCloud/Uploads/UploadError.h"
#include "Platform/network/HttpClient.h"

#include <QStringDecoder>

#include <memory>

namespace PallimorCloud {

namespace {

// Forwards a transfer's progress once per new tenth of the file; the transfer reports from one worker thread.
std::function<void(int64_t, int64_t)> byTenths(std::function<void(double)> progress) {
    auto lastTenth = std::make_shared<int>(-1);
    return [progress = std::move(progress), lastTenth](int64_t sent, int64_t total) {
        if (total <= 0 || !progress) return;
        int tenth = static_cast<int>(sent * 10 / total);
        if (tenth == *lastTenth) return;
        *lastTenth = tenth;
        progress(static_cast<double>(sent) / static_cast<double>(total));
    };
}

} // namespace

std::optional<std::string> errorBodyText(const std::string& body) {
    auto prefix = QByteArray::fromStdString(body.substr(0, 500));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(prefix);
    if (decoder.hasError()) return std::nullopt;
    return text.toStdString();
}

QCoro::Task<void> URLSessionUploadTransport::put(std::filesystem::path file, std::string url, std::string contentType,
                                                 std::function<void(double)> progress) const {
    Platform::HttpRequest request;
    request.method = "PUT";
    request.url = std::move(url);
    request.headers = {{"Content-Type", std::move(contentType)}};
    request.bodyFile = std::move(file);
    request.onUploadProgress = byTenths(std::move(progress));
    request.timeout = limits_.idleTimeout;
    request.minimumBytesPerSecond = limits_.minimumBytesPerSecond;
    request.slowWindow = limits_.slowWindow;
    request.maximumResponseBytes = limits_.maximumAnswerBytes;
    auto client = Platform::HttpClient::shared();
    std::optional<Platform::HttpResponse> response;
    std::optional<Platform::HttpError> failure;
    try {
        auto transfer = client->send(std::move(request));
        response = co_await std::move(transfer);
    } catch (const Platform::HttpError& error) {
        failure = error;
    }
    if (failure) {
        if (failure->kind() == Platform::HttpError::Kind::refusedAddress) throw UploadError::badReservation();
        throw UploadError::put(-1, failure->message());
    }
    if (response->status >= 200 && response->status <= 299) co_return;
    throw UploadError::put(response->status, errorBodyText(response->body));
}

} // namespace PallimorCloud
