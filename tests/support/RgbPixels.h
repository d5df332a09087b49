#pragma once

// Pictures as packed 8-bit RGB, and how near two of them are, for tests that compare a written frame with the one
// drawn for it.

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace TestSupport {

inline std::vector<std::uint8_t> rgbOf(const QImage& image) {
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < rgb.height(); ++y)
        bytes.insert(bytes.end(), rgb.constScanLine(y), rgb.constScanLine(y) + rgb.width() * 3);
    return bytes;
}

// Peak signal-to-noise ratio in dB (99 for equal pictures, 0 for pictures of different sizes).
inline double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double squared = 0;
    for (std::size_t i = 0; i < a.size(); ++i) squared += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    double mean = squared / double(a.size());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

// The share of pixels whose colour differs by more than a rounding or hinting step in some channel, for rendered
// windows compared with kept golden images.
inline double differingPixelShare(const QImage& a, const QImage& b) {
    QImage left = a.convertToFormat(QImage::Format_ARGB32);
    QImage right = b.convertToFormat(QImage::Format_ARGB32);
    if (left.size() != right.size() || left.isNull()) return 1;
    long differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            int delta = std::max({std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                  std::abs(qBlue(l[x]) - qBlue(r[x])), std::abs(qAlpha(l[x]) - qAlpha(r[x]))});
            if (delta > 48) ++differing;
        }
    }
    return double(differing) / (double(left.width()) * left.height());
}

} // namespace TestSupport
