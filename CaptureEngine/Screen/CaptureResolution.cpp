#include "CaptureEngine/Screen/CaptureResolution.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CaptureEngine {

double CaptureResolution::fit(double sourceWidth, double sourceHeight) const {
    if (value_ == native) return 1.0;
    double factor = 1.0;
    if (sourceWidth > 1) factor = std::min(factor, 1920.0 / sourceWidth);
    if (sourceHeight > 1) factor = std::min(factor, 1080.0 / sourceHeight);
    return factor;
}

int CaptureResolution::evenDown(double value) {
    const double half = std::trunc(value / 2);
    if (!(half >= 1)) return 2;
    constexpr int largestHalf = std::numeric_limits<int>::max() / 2;
    if (half >= largestHalf) return largestHalf * 2;
    return static_cast<int>(half) * 2;
}

CaptureResolution::OutputSize CaptureResolution::outputSize(double pixelWidth, double pixelHeight) const {
    const double factor = fit(pixelWidth, pixelHeight);
    return {evenDown(pixelWidth * factor), evenDown(pixelHeight * factor), factor};
}

} // namespace CaptureEngine
