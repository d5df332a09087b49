#include "app/Modes/EditorFixtureMovies.h"

#include "Platform/foundation/AudioBuffer.h"
#include "Platform/foundation/PixelBuffer.h"
#include "Platform/media/encoding/MediaWriter.h"
#include "app/Modes/FixtureAuthoringError.h"

#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <new>
#include <numbers>
#include <thread>
#include <vector>

namespace App::EditorFixtureMovies {
namespace {

using FixtureError = FixtureAuthoringError;
using Platform::MediaTime;
using Platform::MediaWriter;

constexpr double twoPi = 2 * std::numbers::pi;
constexpr auto readinessPause = std::chrono::milliseconds(2);

struct Tone {
    double amplitude;
    double frequency;
};
// One row per second of the movie.
constexpr std::array<Tone, 6> toneTable{{{0.22, 180}, {0.72, 240}, {0.14, 200}, {0.9, 260}, {0.4, 210}, {0.6, 230}}};

QColor rgb(double red, double green, double blue) { return QColor::fromRgbF(float(red), float(green), float(blue)); }

// A rectangle given from the bottom-left corner of a picture `canvasHeight` pixels high, on Qt's y-down canvas.
QRectF flipped(double x, double y, double width, double height, double canvasHeight) {
    return QRectF(x, canvasHeight - y - height, width, height);
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

void fillEllipse(QPainter& painter, const QRectF& rect, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(rect);
}

FixtureError writerFailed(const MediaWriter& writer) {
    std::optional<Platform::MediaError> error = writer.error();
    return FixtureError(FixtureError::Kind::writerFailed,
                        error ? std::optional<std::string>(error->what()) : std::nullopt);
}

// Waits while the track's queue is full; a writer that has failed will never take more, so that ends the wait.
void waitUntilReady(const MediaWriter& writer, MediaWriter::TrackID track) {
    while (!writer.isReadyForMoreMediaData(track)) {
        if (writer.status() == MediaWriter::Status::failed) throw writerFailed(writer);
        std::this_thread::sleep_for(readinessPause);
    }
}

// Appends the samples from `written` up to `limit`, at most one largest buffer; returns how many.
int64_t appendSamples(MediaWriter& writer, MediaWriter::TrackID track, int64_t written, int64_t limit) {
    waitUntilReady(writer, track);
    int64_t count = std::min(limit - written, largestSampleBuffer);
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) samples[size_t(i)] = audioSample(written + i);
    writer.appendAudio(
        track, Platform::AudioBuffer::ofInt16(std::move(samples), 1, sampleRate, MediaTime(written, sampleRate)));
    return count;
}

Platform::PixelBuffer drawnFrame(int width, int height, int frame, const DrawFrame& draw) {
    Platform::PixelBuffer buffer;
    try {
        buffer = Platform::PixelBuffer::allocate(width, height);
    } catch (const std::bad_alloc&) {
        throw FixtureError(FixtureError::Kind::noPixelBuffer);
    }
    // Premultiplied ARGB32 is B, G, R, A in memory on this little-endian system: the encoder's BGRA.
    QImage image(buffer.bytes.get(), width, height, buffer.bytesPerRow, QImage::Format_ARGB32_Premultiplied);
    QPainter painter;
    if (!painter.begin(&image)) throw FixtureError(FixtureError::Kind::noContext);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, frame, frame / double(frameRate));
    painter.end();
    return buffer;
}

void finish(MediaWriter& writer) {
    std::promise<void> finished;
    writer.finishWriting([&finished] { finished.set_value(); });
    finished.get_future().wait();
    if (writer.status() != MediaWriter::Status::completed) throw writerFailed(writer);
}

} // namespace

int16_t audioSample(int64_t index) {
    double t = double(index) / sampleRate;
    size_t second = size_t(std::clamp<double>(std::trunc(t), 0, double(toneTable.size() - 1)));
    const Tone& tone = toneTable[second];
    double value = tone.amplitude * std::sin(twoPi * tone.frequency * t);
    return int16_t(std::clamp(value, -1.0, 1.0) * 32000);
}

int64_t audioTarget(int frame) {
    return std::min<int64_t>(totalSamples, int64_t((frame + 1) / double(frameRate) * double(sampleRate)));
}

std::string frameLabel(int frame) {
    int64_t ms = std::llround(frame / double(frameRate) * 1000);
    char text[64];
    std::snprintf(text, sizeof text, "f%03d  %02lld:%02lld.%03lld", frame, (long long)(ms / 60000),
                  (long long)(ms / 1000 % 60), (long long)(ms % 1000));
    return text;
}

QFont labelFont() {
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(22);
    return font;
}

void drawScreenFrame(QPainter& painter, double t, int frame) {
    constexpr double height = screenHeight;
    constexpr double windowLeft = 90, windowBottom = 70, windowWidth = 780, windowHeight = 390;
    constexpr double windowTop = windowBottom + windowHeight;
    painter.fillRect(flipped(0, 0, screenWidth, height, height), rgb(0.906, 0.894, 0.878));
    fillRounded(painter, flipped(windowLeft, windowBottom, windowWidth, windowHeight, height), 14, rgb(1, 1, 1));
    fillRounded(painter, flipped(windowLeft, windowTop - 40, windowWidth, 40, height), 14, rgb(0.96, 0.95, 0.94));
    const std::array<QColor, 3> buttons{rgb(0.94, 0.33, 0.31), rgb(0.96, 0.74, 0.18), rgb(0.3, 0.72, 0.36)};
    for (size_t i = 0; i < buttons.size(); ++i)
        fillEllipse(painter, flipped(windowLeft + 16 + 20 * double(i), windowTop - 20 - 5, 10, 10, height), buttons[i]);
    for (int i = 0; i < 6; ++i)
        painter.fillRect(flipped(windowLeft + 30, windowTop - 80 - 34 * i, windowWidth * (0.70 - 0.07 * i), 12, height),
                         rgb(0.9, 0.89, 0.87));
    double p = t / 6;
    fillRounded(painter,
                flipped(windowLeft + 40 + p * (windowWidth - 210), windowBottom + 40 + 30 * std::sin(twoPi * p), 130,
                        84, height),
                10, rgb(0.898, 0.353, 0.235));
    painter.setFont(labelFont());
    painter.setPen(rgb(0.106, 0.098, 0.09));
    // The label's baseline starts 500 pixels above the bottom edge.
    painter.drawText(QPointF(24, height - 500), QString::fromStdString(frameLabel(frame)));
}

void drawFacecamFrame(QPainter& painter, double t) {
    constexpr double size = facecamSize;
    painter.fillRect(QRectF(0, 0, size, size), rgb(0.13, 0.12, 0.12));
    double p = t / 6;
    double centreX = 120 + 40 * std::sin(twoPi * p);
    double centreY = 120 + 30 * std::cos(twoPi * p);
    fillEllipse(painter, flipped(centreX - 46, centreY - 46, 92, 92, size), rgb(0.78, 0.55, 0.42));
}

Platform::VideoEncoder::Settings videoSettings(int width, int height) {
    Platform::VideoEncoder::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.expectedFrameRate = frameRate;
    settings.colorTags = Platform::VideoEncoder::ColorTags::bt709;
    settings.threads = 1;
    return settings;
}

void writeVideo(const std::filesystem::path& path, int width, int height, Platform::MediaMuxer::Container container,
                bool includeAudio, const DrawFrame& draw) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored); // usually there is nothing to remove
    MediaWriter writer(path, {container, MediaTime::invalid()}, "fixture movie");
    MediaWriter::TrackID video = 0;
    std::optional<MediaWriter::TrackID> audio;
    try {
        video = writer.addVideoTrack(videoSettings(width, height));
        if (includeAudio) audio = writer.addAudioTrack({sampleRate, 1, 96000});
    } catch (const std::exception&) {
        throw FixtureError(FixtureError::Kind::writerRejectedInput);
    }
    try {
        writer.startWriting();
    } catch (const std::exception& error) {
        throw FixtureError(FixtureError::Kind::writerFailed, error.what());
    }
    writer.startSession(MediaTime(0, 1));
    int64_t written = 0;
    for (int frame = 0; frame < frameCount; ++frame) {
        waitUntilReady(writer, video);
        writer.appendVideo(video, drawnFrame(width, height, frame, draw), MediaTime(frame, frameRate));
        if (!audio) continue;
        for (int64_t target = audioTarget(frame); written < target;)
            written += appendSamples(writer, *audio, written, target);
    }
    while (audio && written < totalSamples) written += appendSamples(writer, *audio, written, totalSamples);
    finish(writer);
}

void writeScreenVideo(const std::filesystem::path& path) {
    writeVideo(path, screenWidth, screenHeight, Platform::MediaMuxer::Container::mpeg4, true,
               [](QPainter& painter, int frame, double t) { drawScreenFrame(painter, t, frame); });
}

void writeFacecamVideo(const std::filesystem::path& path) {
    writeVideo(path, facecamSize, facecamSize, Platform::MediaMuxer::Container::quickTimeMovie, false,
               [](QPainter& painter, int, double t) { drawFacecamFrame(painter, t); });
}

} // namespace App::EditorFixtureMovies
