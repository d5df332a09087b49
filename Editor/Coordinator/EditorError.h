#pragma once

// The coordinator's own refusals (`EditorCoordinator::EditorError`). `what()` is the text the user reads: lower case,
// no final full stop.

#include "Platform/foundation/Error.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Editor {

class EditorError : public Platform::ErrorOf<EditorError> {
public:
    enum class Kind { noVideoTrack, unknownZoomPreset, unknownBackground, splitRangeInvalid, nothingLoaded };

    // "no video track in <path>"
    static EditorError noVideoTrack(const std::filesystem::path& file);
    // "unknown zoom preset '<name>'; available: a, b, c"
    static EditorError unknownZoomPreset(std::string name, std::vector<std::string> available);
    // "unknown background '<name>'; available: a, b, c"
    static EditorError unknownBackground(std::string name, std::vector<std::string> available);
    // "split range 1.0–2.5s is invalid for a 10.0s recording"
    static EditorError splitRangeInvalid(double from, double to, double duration);
    // "no recording loaded"
    static EditorError nothingLoaded();

    Kind kind() const { return kind_; }

private:
    EditorError(Kind kind, std::string text) : ErrorOf(std::move(text)), kind_(kind) {}

    Kind kind_;
};

} // namespace Editor
