#pragma once

// The shape of the output canvas: the source's own or one of six fixed ratios. The raw value is the preset's only
// name; making one from text matches the raw values exactly (`fromRawValue`), and `allCases` lists them in order.

#include "Editor/Foundation/Geometry.h"
#include "Editor/Foundation/RawValueEnum.h"

#include <array>
#include <utility>

namespace Editor {

enum class VideoPreviewAspectPreset { autoAspect, wide, square, classic, vertical, tall, portrait };

template <>
struct RawValues<VideoPreviewAspectPreset> {
    static constexpr std::array table{std::pair{VideoPreviewAspectPreset::autoAspect, "auto"},
                                      std::pair{VideoPreviewAspectPreset::wide, "wide"},
                                      std::pair{VideoPreviewAspectPreset::square, "square"},
                                      std::pair{VideoPreviewAspectPreset::classic, "classic"},
                                      std::pair{VideoPreviewAspectPreset::vertical, "vertical"},
                                      std::pair{VideoPreviewAspectPreset::tall, "tall"},
                                      std::pair{VideoPreviewAspectPreset::portrait, "portrait"}};
};

// Width over height. Every preset but `autoAspect` ignores the size; `autoAspect` takes the source's ratio, a side
// that is not finite and positive counting as 1920 wide or 1080 high and a height below 1 as 1.
double aspectRatio(VideoPreviewAspectPreset preset, Size exportSourceSize);

} // namespace Editor
