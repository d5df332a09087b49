#pragma once

// Pictures as packed 8-bit RGB, and how near two of them are, for tests that compare a written frame with the one
// drawn for it.

#include <QImage>

#include <cmath>
#include <cstdint>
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

} // namespace TestSupport
