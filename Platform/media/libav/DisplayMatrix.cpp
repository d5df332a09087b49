#include "Platform/media/libav/DisplayMatrix.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <cstring>

namespace Platform {

// The same reading of the matrix as FFmpeg's own command-line tool, so a picture comes out as it shows there.
UprightTurn uprightTurn(const AVStream& stream) {
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t)) return {};
    int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    double theta = -std::round(av_display_rotation_get(matrix));
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::abs(theta - 90) < 1) return matrix[3] > 0 ? UprightTurn{0, 1, 1, 0, 90} : UprightTurn{0, 1, -1, 0, 90};
    if (std::abs(theta - 180) < 1) return UprightTurn{matrix[0] < 0 ? -1 : 1, 0, 0, matrix[4] < 0 ? -1 : 1, 180};
    if (std::abs(theta - 270) < 1)
        return matrix[3] < 0 ? UprightTurn{0, -1, -1, 0, 270} : UprightTurn{0, -1, 1, 0, 270};
    if (std::abs(theta) < 1 && matrix[4] < 0) return UprightTurn{1, 0, 0, -1, 0};
    return {};
}

} // namespace Platform
