#include "Editor/Look/CursorOverlaySettings.h"

#include "Editor/Foundation/Clamping.h"
#include "Editor/Look/CursorStyleRegistry.h"

#include <nlohmann/json.hpp>

namespace Editor {
namespace {

const char* const fallbackStyleID = "system.white";

template <typename E>
void readEffect(const Platform::JsonReader& reader, const char* key, E& effect) {
    if (auto text = reader.stringIfPresent(key))
        if (auto value = fromRawValue<E>(*text)) effect = *value;
}

} // namespace

const CursorOverlaySettings& CursorOverlaySettings::defaultSettings() {
    static const CursorOverlaySettings settings = CursorOverlaySettings{}.clamped();
    return settings;
}

const CursorOverlaySettings& CursorOverlaySettings::hidden() {
    static const CursorOverlaySettings settings = [] {
        CursorOverlaySettings result;
        result.isVisible = false;
        result.loops = false;
        return result.clamped();
    }();
    return settings;
}

CursorOverlaySettings CursorOverlaySettings::clamped() const {
    CursorOverlaySettings result = *this;
    result.size = clampedToRange(size, 1, 8);
    result.smoothing = clampedToRange(smoothing, 0, 2);
    if (!CursorStyleRegistry::definition(styleID)) result.styleID = fallbackStyleID;
    return result;
}

CursorOverlaySettings CursorOverlaySettings::fromJson(const Platform::JsonReader& reader) {
    CursorOverlaySettings result = defaultSettings();
    result.styleID = reader.optionalString("styleID").value_or(fallbackStyleID);
    if (auto value = reader.optionalBoolean("isVisible")) result.isVisible = *value;
    if (auto value = reader.optionalBoolean("loops")) result.loops = *value;
    if (auto value = reader.optionalNumber("size")) result.size = *value;
    if (auto value = reader.optionalNumber("smoothing")) result.smoothing = *value;
    readEffect(reader, "clickEffect", result.clickEffect);
    readEffect(reader, "idleBehavior", result.idleBehavior);
    readEffect(reader, "motionEffect", result.motionEffect);
    return result.clamped();
}

Platform::json CursorOverlaySettings::toJson() const {
    return {{"isVisible", isVisible},
            {"loops", loops},
            {"size", size},
            {"smoothing", smoothing},
            {"styleID", styleID},
            {"clickEffect", rawValue(clickEffect)},
            {"idleBehavior", rawValue(idleBehavior)},
            {"motionEffect", rawValue(motionEffect)}};
}

} // namespace Editor
