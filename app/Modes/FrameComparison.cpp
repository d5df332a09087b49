#include "app/Modes/FrameComparison.h"

#include "Platform/foundation/Async.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Modes/ModeApplication.h"
#include "app/Modes/TaskRunner.h"

#include <QCoreApplication>
#include <QProcess>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace App::FrameComparison {

std::optional<std::vector<uint8_t>> grayscaleBytes(const QImage& image, int width, int height) {
    if (image.isNull() || width < 1 || height < 1) return std::nullopt;
    QImage gray = image.convertToFormat(QImage::Format_RGB32)
                      .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_Grayscale8);
    std::vector<uint8_t> bytes(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        std::memcpy(bytes.data() + size_t(row) * width, gray.constScanLine(row), width);
    return bytes;
}

double grayscaleMSE(const QImage& a, const QImage& b) {
    auto first = grayscaleBytes(a, sampleWidth, sampleHeight);
    auto second = grayscaleBytes(b, sampleWidth, sampleHeight);
    if (!first || !second) return std::numeric_limits<double>::max();
    double sum = 0;
    for (size_t i = 0; i < first->size(); ++i) {
        const double difference = int((*first)[i]) - int((*second)[i]);
        sum += difference * difference;
    }
    return sum / double(first->size());
}

std::optional<int64_t> displayIndexArgument(const std::vector<std::string>& arguments) {
    if (arguments.size() < 3) return std::nullopt;
    std::string text = arguments[2];
    if (text.starts_with("+")) text.erase(0, 1);
    if (text.empty() || text.starts_with("+")) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void extractFrame(const std::filesystem::path& movie, double atSeconds, const std::filesystem::path& png) {
    std::error_code ignored;
    std::filesystem::remove(png, ignored);
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    ffmpeg.start("/usr/bin/env",
                 {"ffmpeg", "-nostdin", "-y", "-ss", QString::fromStdString(Platform::doubleDescription(atSeconds)),
                  "-i", QString::fromStdString(movie.string()), "-frames:v", "1",
                  QString::fromStdString(png.string())});
    if (!ffmpeg.waitForStarted())
        throw std::runtime_error("could not start ffmpeg: " + ffmpeg.errorString().toStdString());
    ffmpeg.waitForFinished(-1);
    if (!std::filesystem::exists(png)) throw std::runtime_error("ffmpeg frame extract failed");
}

void writePng(const QImage& image, const std::filesystem::path& png) {
    image.save(QString::fromStdString(png.string()), "PNG");
}

QCoro::Task<std::optional<int>> recordProofTake(std::string word, std::filesystem::path movie, uint32_t displayID,
                                                std::optional<CaptureEngine::CaptureArea> area, double seconds) {
    std::error_code ignored;
    std::filesystem::remove(movie, ignored);
    CaptureEngine::RecordingCoordinator::Request request(movie, seconds, displayID);
    request.area = area;
    request.mic = false;
    request.systemAudio = false;
    request.facecam = false;
    request.telemetry = false;
    request.resolution = CaptureEngine::CaptureResolution::native;
    CaptureEngine::RecordingCoordinator coordinator;
    auto recording = coordinator.record(std::move(request));
    CaptureEngine::RecordingCoordinator::Outcome outcome = co_await std::move(recording);
    using Outcome = CaptureEngine::RecordingCoordinator::Outcome;
    if (outcome.as<Outcome::Completed>()) co_return std::nullopt;
    if (const auto* failed = outcome.as<Outcome::SessionFailed>()) {
        std::fprintf(stderr, "%s: recording failed: %s\n", word.c_str(), failed->reason.c_str());
    } else if (const auto* refused = outcome.as<Outcome::FailedToStart>()) {
        std::fprintf(stderr, "%s: recording failed: %s\n", word.c_str(), refused->reason.c_str());
    } else {
        std::fprintf(stderr, "%s: recording discarded unexpectedly\n", word.c_str());
    }
    co_return 70;
}

QCoro::Task<QImage> recordedFrame(std::string word, std::filesystem::path movie, std::filesystem::path png) {
    auto extracting = Platform::runInPool([movie, png] { extractFrame(movie, frameSecond, png); });
    co_await std::move(extracting);
    QImage frame(QString::fromStdString(png.string()));
    if (frame.isNull()) std::fprintf(stderr, "%s: could not load extracted frame\n", word.c_str());
    co_return frame;
}

int runProof(const std::string& word, QCoro::Task<int> (*proof)(std::optional<int64_t>, std::filesystem::path),
             const std::vector<std::string>& arguments, const std::filesystem::path& outDir) {
    std::optional<int64_t> index = displayIndexArgument(arguments);
    std::error_code ignored;
    std::filesystem::create_directories(outDir, ignored);
    const auto application = ModeApplication::make(ModeApplication::Kind::core);
    try {
        return TaskRunner::runToEnd<int>([&] { return proof(index, outDir); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", word.c_str(), error.what());
        return 70;
    }
}

} // namespace App::FrameComparison
