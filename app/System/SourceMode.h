#pragma once

#include <optional>
#include <string>
#include <vector>

namespace App {

// What a take records: one whole display, one application window, or a rectangle drawn on a display.
enum class SourceMode { display, window, area };

namespace SourceModes {
const std::vector<SourceMode>& all();
// "display", "window", "area".
std::string rawValue(SourceMode mode);
// Nothing for any other text.
std::optional<SourceMode> fromRawValue(const std::string& text);
} // namespace SourceModes

} // namespace App
