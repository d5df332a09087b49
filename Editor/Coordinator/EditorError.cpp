#include "Editor/Coordinator/EditorError.h"

#include "Platform/foundation/TextFormat.h"

namespace Editor {

namespace {

std::string joinedNames(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

} // namespace

EditorError EditorError::noVideoTrack(const std::filesystem::path& file) {
    return {Kind::noVideoTrack, "no video track in " + file.string()};
}

EditorError EditorError::unknownZoomPreset(std::string name, std::vector<std::string> available) {
    return {Kind::unknownZoomPreset, "unknown zoom preset '" + name + "'; available: " + joinedNames(available)};
}

EditorError EditorError::unknownBackground(std::string name, std::vector<std::string> available) {
    return {Kind::unknownBackground, "unknown background '" + name + "'; available: " + joinedNames(available)};
}

EditorError EditorError::splitRangeInvalid(double from, double to, double duration) {
    using Platform::doubleDescription;
    return {Kind::splitRangeInvalid, "split range " + doubleDescription(from) + "\u2013" + doubleDescription(to) +
                                         "s is invalid for a " + doubleDescription(duration) + "s recording"};
}

EditorError EditorError::nothingLoaded() { return {Kind::nothingLoaded, "no recording loaded"}; }

} // namespace Editor
