#include "Editor/Captions/CaptionRenderer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace Editor {
namespace {

// Images report 96 dots per inch whatever the screen says, so a font of point size 0.75 f is exactly f pixels
// high on them, in any thread and on any machine.
constexpr int dotsPerMeter = 3780;
constexpr double pointsPerPixel = 72.0 / 96.0;

QImage makeCanvas(int width, int height) {
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return canvas;
    canvas.setDotsPerMeterX(dotsPerMeter);
    canvas.setDotsPerMeterY(dotsPerMeter);
    canvas.fill(Qt::transparent);
    return canvas;
}

// A stand-in device for measuring text before the image exists, with the same resolution.
const QImage& measuringDevice() {
    static const QImage device = makeCanvas(1, 1);
    return device;
}

// How one run of caption text is drawn: its colour, and for the outline style a black stroke around the glyphs.
struct RunStyle {
    QColor colour;
    std::optional<double> strokeWidth;
};

RunStyle runStyle(const QColor& colour, TimelineCaptionStyle style, double fontSize) {
    // The stroke is 7 % of the font size, centred on the glyph outline and drawn over the fill.
    if (style == TimelineCaptionStyle::outline) return {colour, fontSize * 0.07};
    return {colour, std::nullopt};
}

// One line set with the caption font: its words' glyph outlines, the colour of each, and its width.
struct SetLine {
    std::vector<std::pair<QPainterPath, QColor>> runs; // baseline at y = 0, left end at x = 0
    double width = 0;
};

QPainterPath glyphPath(const QList<QGlyphRun>& glyphRuns, double baseline) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const auto& run : glyphRuns) {
        const QRawFont font = run.rawFont();
        const auto glyphs = run.glyphIndexes();
        const auto positions = run.positions();
        for (qsizetype g = 0; g < glyphs.size(); ++g)
            path.addPath(font.pathForGlyph(glyphs[g]).translated(positions[g] - QPointF(0, baseline)));
    }
    return path;
}

SetLine setLine(const CaptionBlock& block, const CaptionLineRange& range, std::optional<std::size_t> active,
                const QFont& font) {
    QString text;
    std::vector<std::pair<int, int>> wordSpans; // UTF-16 start and length of each word in `text`
    for (int64_t w = range.lower; w < range.upper; ++w) {
        if (w > range.lower) text += u' ';
        QString word = QString::fromStdString(block.words[std::size_t(w)].text);
        wordSpans.emplace_back(int(text.size()), int(word.size()));
        text += word;
    }
    QTextLayout layout(text, font, &measuringDevice());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 4);
    layout.endLayout();

    SetLine result;
    result.width = line.naturalTextWidth();
    const double baseline = line.y() + line.ascent();
    for (std::size_t i = 0; i < wordSpans.size(); ++i) {
        const std::size_t position = std::size_t(range.lower) + i;
        QColor colour = active == position ? CaptionRenderer::accent() : QColor(Qt::white);
        auto [from, length] = wordSpans[i];
        result.runs.emplace_back(glyphPath(layout.glyphRuns(from, length), baseline), colour);
    }
    return result;
}

void paintRuns(QPainter& painter, const SetLine& line, QPointF origin, TimelineCaptionStyle style, double fontSize) {
    for (const auto& [path, colour] : line.runs) {
        RunStyle run = runStyle(colour, style, fontSize);
        QPainterPath placed = path.translated(origin);
        painter.fillPath(placed, run.colour);
        if (run.strokeWidth) {
            QPen pen(Qt::black, *run.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.strokePath(placed, pen);
        }
    }
}

// One pass of a running-sum box blur over the alpha channel, along rows (`horizontal`) or columns.
void boxBlur(QImage& alpha, int radius, bool horizontal) {
    if (radius < 1) return;
    const int outer = horizontal ? alpha.height() : alpha.width();
    const int inner = horizontal ? alpha.width() : alpha.height();
    const int window = 2 * radius + 1;
    std::vector<int> source(std::size_t(inner), 0);
    for (int o = 0; o < outer; ++o) {
        auto at = [&](int i) -> uchar& { return horizontal ? alpha.scanLine(o)[i] : alpha.scanLine(i)[o]; };
        for (int i = 0; i < inner; ++i) source[std::size_t(i)] = at(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < inner) ? source[std::size_t(i)] : 0;
        for (int i = 0; i < inner; ++i) {
            at(i) = uchar((sum + window / 2) / window);
            int leaving = i - radius, entering = i + radius + 1;
            if (leaving >= 0) sum -= source[std::size_t(leaving)];
            if (entering < inner) sum += source[std::size_t(entering)];
        }
    }
}

// Three box passes per axis approximate a Gaussian whose standard deviation is half the blur radius.
void gaussianBlur(QImage& alpha, double blurRadius) {
    const double sigma = blurRadius / 2;
    const int radius = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, radius, true);
        boxBlur(alpha, radius, false);
    }
}

// The plain style's soft shadow under the text: black at 85 %, 0.06 f below the glyphs, blurred by 0.25 f.
void paintShadow(QPainter& painter, const std::vector<SetLine>& lines, const std::vector<QPointF>& origins, QSize size,
                 double fontSize) {
    QImage mask(size, QImage::Format_Alpha8);
    if (mask.isNull()) return;
    mask.fill(0);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        const QPointF offset(0, 0.06 * fontSize);
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (const auto& run : lines[i].runs)
                maskPainter.fillPath(run.first.translated(origins[i] + offset), Qt::black);
    }
    gaussianBlur(mask, 0.25 * fontSize);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter shadowPainter(&shadow);
    shadowPainter.drawImage(0, 0, mask);
    shadowPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    shadowPainter.fillRect(shadow.rect(), QColor::fromRgbF(0, 0, 0, 0.85f));
    shadowPainter.end();
    painter.drawImage(0, 0, shadow);
}

std::string cacheKey(const CaptionBlock& block, int64_t active, TimelineCaptionStyle style, int64_t width,
                     int64_t height) {
    return block.id + '|' + std::to_string(std::hash<std::string>{}(block.text())) + '|' + std::to_string(active) +
           '|' + rawValue(style) + '|' + std::to_string(width) + 'x' + std::to_string(height);
}

// A render size as the whole pixels of the cache key; none when it is not a finite number in the 64-bit range.
std::optional<int64_t> wholePixels(double size) {
    if (!std::isfinite(size) || size >= 9223372036854775808.0 || size <= -9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(size);
}

} // namespace

CaptionRenderer& CaptionRenderer::shared() {
    static CaptionRenderer* renderer = new CaptionRenderer();
    return *renderer;
}

QColor CaptionRenderer::accent() { return QColor(255, 122, 92); }

CaptionRenderer::Metrics CaptionRenderer::metrics(TimelineCaptionStyle style, double frameHeight) {
    const bool plain = style == TimelineCaptionStyle::plain;
    const bool box = style == TimelineCaptionStyle::box;
    Metrics m;
    m.fontSize = frameHeight * (plain ? 0.042 : 0.052);
    m.insetX = m.fontSize * (box ? 0.45 : 0.2);
    m.insetY = m.fontSize * (box ? 0.22 : 0.15);
    m.font.setFamilies({QStringLiteral("DejaVu Sans")});
    m.font.setWeight(plain ? QFont::DemiBold : QFont::Bold);
    m.font.setPointSizeF(m.fontSize * pointsPerPixel);
    // Unhinted outlines scale with the fractional size, so the picture depends on the frame height alone.
    m.font.setHintingPreference(QFont::PreferNoHinting);
    return m;
}

std::optional<CaptionRenderer::Image> CaptionRenderer::draw(const CaptionBlock& block,
                                                            std::optional<std::size_t> active,
                                                            TimelineCaptionStyle style, QSizeF renderSize) {
    const double W = renderSize.width(), H = renderSize.height();
    if (!(W > 0) || !(H > 0) || block.words.empty()) return std::nullopt;
    const Metrics m = metrics(style, H);
    const double f = m.fontSize;

    std::vector<SetLine> lines;
    double widest = 0;
    for (const auto& range : block.lines) {
        lines.push_back(setLine(block, range, active, m.font));
        widest = std::max(widest, lines.back().width);
    }
    const QFontMetricsF fontMetrics(m.font, &measuringDevice());
    const double ascent = fontMetrics.ascent(), descent = fontMetrics.descent(); // both positive here
    const double lineHeight = (ascent + descent) * 1.18;
    const double w = std::ceil(std::min(2 * m.insetX + widest, W * 0.94));
    const double h = std::ceil(2 * m.insetY + lineHeight * double(lines.size()));
    if (!(w >= 1) || !(h >= 1) || w > 32767 || h > 32767) return std::nullopt;

    QImage canvas = makeCanvas(int(w), int(h));
    if (canvas.isNull()) return std::nullopt;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);

    // Each line is centred; the extra 18 % of line height is split above and below its glyphs.
    std::vector<QPointF> origins;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        double baseline = m.insetY + lineHeight * double(i) + (lineHeight - (ascent + descent)) * 0.5 + ascent;
        origins.emplace_back((w - lines[i].width) * 0.5, baseline);
    }
    if (style == TimelineCaptionStyle::box) {
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, w, h), f * 0.3, f * 0.3);
        painter.fillPath(box, QColor::fromRgbF(0, 0, 0, 0.68f));
    } else if (style == TimelineCaptionStyle::plain) {
        paintShadow(painter, lines, origins, canvas.size(), f);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) paintRuns(painter, lines[i], origins[i], style, f);
    painter.end();

    // Centred, with its bottom 6 % of the frame height above the frame's bottom edge.
    const double left = std::round((W - w) * 0.5);
    const double bottomGap = std::round(H * 0.06);
    return Image{std::move(canvas), QPointF(left, H - bottomGap - h)};
}

std::optional<CaptionRenderer::Image> CaptionRenderer::image(const CaptionRenderPlan& plan, double outputTime,
                                                             QSizeF renderSize) {
    // Later blocks win where blocks overlap.
    auto found = std::find_if(plan.blocks.rbegin(), plan.blocks.rend(), [&](const CaptionBlock& block) {
        return block.start <= outputTime && outputTime < block.end;
    });
    if (found == plan.blocks.rend()) return std::nullopt;
    const CaptionBlock& block = *found;

    std::optional<std::size_t> active;
    for (std::size_t i = block.words.size(); i-- > 0;) {
        if (block.words[i].start <= outputTime) {
            active = i;
            break;
        }
    }
    auto width = wholePixels(renderSize.width()), height = wholePixels(renderSize.height());
    if (!width || !height) return std::nullopt;
    const std::string key = cacheKey(block, active ? int64_t(*active) : -1, plan.style, *width, *height);
    {
        std::lock_guard guard(lock_);
        if (auto hit = cache_.find(key); hit != cache_.end()) return hit->second;
    }
    auto drawn = draw(block, active, plan.style, renderSize);
    if (!drawn) return std::nullopt;
    std::lock_guard guard(lock_);
    if (cache_.size() >= cacheLimit) cache_.clear();
    cache_[key] = *drawn;
    return drawn;
}

void CaptionRenderer::paint(QPainter& painter, const CaptionRenderPlan& plan, double outputTime, QSizeF renderSize) {
    if (auto caption = image(plan, outputTime, renderSize)) painter.drawImage(caption->topLeft, caption->image);
}

std::size_t CaptionRenderer::cachedCount() {
    std::lock_guard guard(lock_);
    return cache_.size();
}

} // namespace Editor
