#include "Editor/Look/VideoInsetBalance.h"

#include "Editor/Foundation/Clamping.h"

#include <nlohmann/json.hpp>

namespace Editor {

VideoInsetBalance VideoInsetBalance::clamped() const { return {clampedToRange(left, 0, 1), clampedToRange(top, 0, 1)}; }

VideoInsetBalance VideoInsetBalance::fromJson(const Platform::JsonReader& reader) {
    return {reader.number("left"), reader.number("top")};
}

Platform::json VideoInsetBalance::toJson() const { return {{"left", left}, {"top", top}}; }

} // namespace Editor
