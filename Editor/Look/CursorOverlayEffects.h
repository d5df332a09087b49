#pragma once

// The cursor overlay's effects, stored by their raw values. Read on their own they are strict (an unknown raw
// value throws); inside CursorOverlaySettings an unknown value falls back to the default.

#include "Editor/Foundation/RawValueEnum.h"

#include <array>
#include <utility>

namespace Editor {

enum class CursorClickEffect { none, subtleRing, ripple };
enum class CursorIdleBehavior { alwaysVisible, fadeWhenIdle };
enum class CursorMotionEffect { none, subtleLean };

template <>
struct RawValues<CursorClickEffect> {
    static constexpr std::array table{std::pair{CursorClickEffect::none, "none"},
                                      std::pair{CursorClickEffect::subtleRing, "subtleRing"},
                                      std::pair{CursorClickEffect::ripple, "ripple"}};
};

template <>
struct RawValues<CursorIdleBehavior> {
    static constexpr std::array table{std::pair{CursorIdleBehavior::alwaysVisible, "alwaysVisible"},
                                      std::pair{CursorIdleBehavior::fadeWhenIdle, "fadeWhenIdle"}};
};

template <>
struct RawValues<CursorMotionEffect> {
    static constexpr std::array table{std::pair{CursorMotionEffect::none, "none"},
                                      std::pair{CursorMotionEffect::subtleLean, "subtleLean"}};
};

} // namespace Editor
