#pragma once

// Deterministic pictures and instructions for the frame compositor's suites.

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Compositor/VideoBackgroundCompositor.h"
#include "Editor/Compositor/VideoFrameLayout.h"
#include "Editor/Look/BackgroundPresets.h"

#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace CompositorTest {

using namespace Editor;

// A stand-in for a screen recording: a desktop gradient with a few flat windows and bars, opaque (RGB32, as the
// screen capturer delivers it). No text, so it draws the same everywhere.
inline QImage syntheticScreen(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(40 + 120 * x / size.width(), 60 + 100 * y / size.height(), 150);
    }
    QPainter painter(&image);
    double w = size.width();
    double h = size.height();
    painter.fillRect(QRectF(0.08 * w, 0.1 * h, 0.5 * w, 0.55 * h), QColor(245, 245, 240));
    painter.fillRect(QRectF(0.08 * w, 0.1 * h, 0.5 * w, 0.05 * h), QColor(70, 70, 80));
    for (int i = 0; i < 6; ++i)
        painter.fillRect(QRectF(0.11 * w, (0.2 + 0.06 * i) * h, (0.2 + 0.04 * (i % 3)) * w, 0.025 * h),
                         QColor(90 + 20 * i, 100, 180 - 15 * i));
    painter.fillRect(QRectF(0.62 * w, 0.3 * h, 0.3 * w, 0.5 * h), QColor(30, 30, 36));
    painter.setBrush(QColor(230, 80, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0.7 * w, 0.4 * h, 0.12 * w, 0.12 * w));
    painter.fillRect(QRectF(0, 0.95 * h, w, 0.05 * h), QColor(20, 20, 24));
    return image;
}

// A stand-in for a camera picture, 4 : 3 like most cameras: a face-coloured disc on a wall.
inline QImage syntheticCamera(QSize size = {320, 240}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(90, 120, 110));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(225, 180, 150));
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() * 0.45), size.height() * 0.28, size.height() * 0.34);
    painter.setBrush(QColor(60, 50, 70));
    painter.drawRect(QRectF(size.width() * 0.2, size.height() * 0.8, size.width() * 0.6, size.height() * 0.2));
    return image;
}

// The look of a new project with a background picked (the editor's default ratios).
inline VideoBackgroundStyling defaultLook(BackgroundStyle background = BackgroundPresets::defaultStyle()) {
    VideoBackgroundStyling styling;
    styling.background = std::move(background);
    styling.paddingRatio = 0.048;
    styling.borderRadiusRatio = 0.096;
    styling.shadowIntensity = 0.35;
    styling.inset = {0, {0, 0, 0, 1}, 0, {0.5, 0.5}};
    return styling;
}

constexpr double recordingSeconds = 10;

inline VideoBackgroundCompositionInstruction::Fields fields(VideoBackgroundStyling styling, QSize renderSize,
                                                            QSize sourceSize) {
    VideoBackgroundCompositionInstruction::Fields f;
    f.timeRange = {Platform::MediaTime::zero(), Platform::MediaTime(int64_t(recordingSeconds * 600), 600)};
    f.requiredSourceTrackIDs = std::vector<int32_t>{1};
    f.sourceTrackID = 1;
    f.styling = std::move(styling);
    f.normalizedSize = {double(sourceSize.width()), double(sourceSize.height())};
    f.cropRect = {0, 0, double(sourceSize.width()), double(sourceSize.height())};
    f.renderSize = {double(renderSize.width()), double(renderSize.height())};
    f.editPlan = TimelineExportEditPlan::build(recordingSeconds, f.edits);
    return f;
}

inline void withZoom(VideoBackgroundCompositionInstruction::Fields& f, TimelineZoomRegion zoom) {
    f.edits.zoomRegions = std::vector<TimelineZoomRegion>{std::move(zoom)};
    f.editPlan = TimelineExportEditPlan::build(recordingSeconds, f.edits);
}

inline void withFacecam(VideoBackgroundCompositionInstruction::Fields& f, FacecamSettings settings = {}) {
    f.facecamTrackID = 2;
    f.requiredSourceTrackIDs = std::vector<int32_t>{1, 2};
    f.facecamFallbackSettings = std::move(settings);
}

// A pointer track the size of the source that rests at `at` from 0 s on and clicks there at 1 s.
inline CursorTelemetryTrack restingPointer(QSize trackSize, QPoint at) {
    Platform::CursorTelemetryPayload payload;
    payload.width = trackSize.width();
    payload.height = trackSize.height();
    for (int64_t ms = 0; ms <= int64_t(recordingSeconds * 1000); ms += 500)
        payload.samples.push_back({at.x(), at.y(), ms, "arrow"});
    payload.clicks.push_back({at.x(), at.y(), 1000, "left", 1});
    return CursorTelemetryTrack(payload);
}

inline CursorOverlaySettings visiblePointer() {
    CursorOverlaySettings settings = CursorOverlaySettings::defaultSettings();
    settings.smoothing = 0;
    return settings;
}

inline std::shared_ptr<VideoBackgroundCompositionInstruction>
instruction(VideoBackgroundCompositionInstruction::Fields f) {
    return std::make_shared<VideoBackgroundCompositionInstruction>(std::move(f));
}

inline VideoCompositionRequest request(std::shared_ptr<const VideoCompositionInstruction> instruction,
                                       const QImage& screen, double seconds, const QImage* camera = nullptr) {
    VideoCompositionRequest r;
    r.instruction = std::move(instruction);
    r.sourceFrames[1] = screen;
    if (camera) r.sourceFrames[2] = *camera;
    r.compositionTime = seconds;
    r.newOutputBuffer = [](QSize size) { return QImage(size, QImage::Format_ARGB32_Premultiplied); };
    return r;
}

inline QImage render(VideoBackgroundCompositor& compositor, VideoBackgroundCompositionInstruction::Fields f,
                     const QImage& screen, double seconds, const QImage* camera = nullptr) {
    return compositor.startRequest(request(instruction(std::move(f)), screen, seconds, camera));
}

// The differences of every premultiplied component of two pictures, in order; none when their sizes differ.
inline std::optional<std::vector<int>> componentDifferences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return std::nullopt;
    QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<int> differences;
    differences.reserve(size_t(x.width()) * x.height() * 4);
    for (int row = 0; row < x.height(); ++row) {
        auto* p = x.constScanLine(row);
        auto* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i) differences.push_back(int(p[i]) - int(q[i]));
    }
    return differences;
}

// Peak signal-to-noise ratio in dB over the four premultiplied components; infinity for equal pictures.
inline double psnr(const QImage& a, const QImage& b) {
    auto differences = componentDifferences(a, b);
    if (!differences) return 0;
    double sum = 0;
    for (int d : *differences) sum += double(d) * d;
    if (sum == 0) return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 / (sum / double(differences->size())));
}

// The largest difference of any component of any pixel.
inline int maxDifference(const QImage& a, const QImage& b) {
    auto differences = componentDifferences(a, b);
    if (!differences) return 255;
    int worst = 0;
    for (int d : *differences) worst = std::max(worst, std::abs(d));
    return worst;
}

} // namespace CompositorTest
