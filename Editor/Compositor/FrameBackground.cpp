#include "Editor/Compositor/FrameBackground.h"

#include "Editor/Compositor/CompositorColor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <variant>

namespace Editor::FrameBackground {
namespace {

// Two stops at one position make a hard edge; Qt keeps only the last colour of a position, so each repeat is
// nudged just past the one before.
QGradientStops gradientStops(const GradientPreset& preset) {
    std::vector<GradientStop> stops = preset.stops;
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    QGradientStops result;
    double previous = -1;
    for (const auto& stop : stops) {
        double position = std::clamp(stop.position, 0.0, 1.0);
        if (position <= previous) position = std::min(previous + 1e-6, 1.0);
        result.append({position, toQColor(stop.color)});
        previous = position;
    }
    return result;
}

QImage gradientImage(const GradientPreset& preset, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The preset's geometry has y growing upwards from the bottom edge; the image's grows downwards.
    Rect area{0, 0, double(size.width()), double(size.height())};
    auto [start, end] = preset.endpoints(area);
    auto flip = [&](Point point) { return QPointF(point.x, area.height - point.y); };
    QGradientStops stops = gradientStops(preset);
    if (stops.isEmpty()) {
        image.fill(Qt::black);
        return image;
    }
    QPainter painter(&image);
    if (std::holds_alternative<GradientKind::Radial>(preset.kind.value)) {
        QRadialGradient gradient(flip(start), preset.radialRadius(area));
        gradient.setStops(stops);
        painter.fillRect(image.rect(), gradient);
    } else {
        QLinearGradient gradient(flip(start), flip(end));
        gradient.setStops(stops);
        painter.fillRect(image.rect(), gradient);
    }
    return image;
}

QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

} // namespace

QImage make(const BackgroundStyle& style, QSize size) {
    size = size.expandedTo({1, 1});
    if (auto* color = std::get_if<SerializableColor>(&style.value)) return filled(size, toQColor(*color));
    if (auto* preset = std::get_if<GradientPreset>(&style.value)) return gradientImage(*preset, size);
    if (std::holds_alternative<WallpaperPreset>(style.value)) return filled(size, QColor::fromRgbF(0.5, 0.5, 0.5));
    return filled(size, Qt::transparent);
}

bool isUniform(const BackgroundStyle& style) { return !std::holds_alternative<GradientPreset>(style.value); }

} // namespace Editor::FrameBackground
