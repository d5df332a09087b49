#pragma once

// The look of the facecam bubble. Stored values are carried as written (any shape, colour or anchor text, any
// number); every consumer that lays out, draws or edits the bubble takes `clamped()` first.

#include "Editor/Foundation/RawValueEnum.h"
#include "Platform/foundation/Json.h"

#include <array>
#include <string>
#include <utility>

namespace Editor {

// The bubble's place on a three-by-three grid of the frame.
enum class FacecamAnchor { topLeft, top, topRight, left, center, right, bottomLeft, bottom, bottomRight };

template <>
struct RawValues<FacecamAnchor> {
    static constexpr std::array table{
        std::pair{FacecamAnchor::topLeft, "top-left"},        std::pair{FacecamAnchor::top, "top"},
        std::pair{FacecamAnchor::topRight, "top-right"},      std::pair{FacecamAnchor::left, "left"},
        std::pair{FacecamAnchor::center, "center"},           std::pair{FacecamAnchor::right, "right"},
        std::pair{FacecamAnchor::bottomLeft, "bottom-left"},  std::pair{FacecamAnchor::bottom, "bottom"},
        std::pair{FacecamAnchor::bottomRight, "bottom-right"}};
};

// The default value is the default bubble: a circle of 22 % of the frame's shorter side, 4 % from the bottom
// right corner, with a white border 4 wide.
struct FacecamSettings {
    bool enabled = true;
    std::string shape = "circle"; // "circle" is drawn apart from every other shape
    double size = 22;             // percent of the frame's shorter side
    double cornerRadius = 24;     // for shapes other than "circle"
    double borderWidth = 4;
    std::string borderColor = "#FFFFFF"; // hexadecimal colour text
    double margin = 4;                   // percent of the frame's shorter side
    std::string anchor = "bottom-right"; // a FacecamAnchor raw value, or any text as stored

    // Numbers pulled into range (size 12 … 40, cornerRadius 0 … 100, borderWidth 0 … 16, margin 0 … 12; NaN
    // gives the lower bound), the shape normalised, the border colour trimmed (empty gives "#FFFFFF") and an
    // anchor that is not exactly a known raw value replaced by "bottom-right".
    FacecamSettings clamped() const;

    // The shape trimmed of Unicode white space and lower-cased; empty gives "circle". Not checked otherwise.
    std::string normalizedShape() const;

    // Strict: all eight keys required with their types; nothing corrected.
    static FacecamSettings fromJson(const Platform::JsonReader& reader);
    Platform::json toJson() const;

    bool operator==(const FacecamSettings&) const = default;
};

} // namespace Editor
