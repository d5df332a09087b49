#include "app/System/SourceMode.h"

namespace App::SourceModes {

const std::vector<SourceMode>& all() {
    static const std::vector<SourceMode> list = {SourceMode::display, SourceMode::window, SourceMode::area};
    return list;
}

std::string rawValue(SourceMode mode) {
    switch (mode) {
    case SourceMode::display:
        return "display";
    case SourceMode::window:
        return "window";
    case SourceMode::area:
        return "area";
    }
    return "display";
}

std::optional<SourceMode> fromRawValue(const std::string& text) {
    for (SourceMode mode : all())
        if (rawValue(mode) == text) return mode;
    return std::nullopt;
}

} // namespace App::SourceModes
