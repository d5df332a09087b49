#pragma once

// The non-finite numbers that tests feed to code which must refuse them.

#include <limits>

namespace TestSupport {

inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace TestSupport
