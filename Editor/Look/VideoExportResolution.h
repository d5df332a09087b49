#pragma once

// The export resolutions, stored by their raw values. The sizes behind them belong to the export options.

#include "Editor/Foundation/RawValueEnum.h"

#include <array>
#include <utility>

namespace Editor {

enum class VideoExportResolution { source, p480, p720, p1080, twoK, fourK, custom };

template <>
struct RawValues<VideoExportResolution> {
    static constexpr std::array table{
        std::pair{VideoExportResolution::source, "source"}, std::pair{VideoExportResolution::p480, "p480"},
        std::pair{VideoExportResolution::p720, "p720"},     std::pair{VideoExportResolution::p1080, "p1080"},
        std::pair{VideoExportResolution::twoK, "twoK"},     std::pair{VideoExportResolution::fourK, "fourK"},
        std::pair{VideoExportResolution::custom, "custom"}};
};

} // namespace Editor
