#include "Platform/media/pictures/FittedPictureSize.h"

#include <algorithm>
#include <cmath>

namespace Platform {

QSize fittedPictureSize(QSize picture, QSize area) {
    if (picture.isEmpty() || area.isEmpty()) return picture;
    double scale = std::min({double(area.width()) / picture.width(), double(area.height()) / picture.height(), 1.0});
    if (scale >= 1) return picture;
    // The side the area limits comes out exactly; the other is rounded, so the aspect is kept to within a pixel.
    auto side = [scale](int length, int limit) {
        return std::clamp(int(std::lround(length * scale)), 1, std::max(limit, 1));
    };
    return {side(picture.width(), area.width()), side(picture.height(), area.height())};
}

} // namespace Platform
