#include "Editor/Look/FacecamSettings.h"

#include "Editor/Foundation/Clamping.h"

#include <QString>
#include <nlohmann/json.hpp>

namespace Editor {

std::string FacecamSettings::normalizedShape() const {
    QString text = QString::fromStdString(shape).trimmed().toLower();
    return text.isEmpty() ? "circle" : text.toStdString();
}

FacecamSettings FacecamSettings::clamped() const {
    FacecamSettings result;
    result.enabled = enabled;
    result.shape = normalizedShape();
    result.size = clampedToRange(size, 12, 40);
    result.cornerRadius = clampedToRange(cornerRadius, 0, 100);
    result.borderWidth = clampedToRange(borderWidth, 0, 16);
    QString colour = QString::fromStdString(borderColor).trimmed();
    result.borderColor = colour.isEmpty() ? "#FFFFFF" : colour.toStdString();
    result.margin = clampedToRange(margin, 0, 12);
    result.anchor = fromRawValue<FacecamAnchor>(anchor) ? anchor : "bottom-right";
    return result;
}

FacecamSettings FacecamSettings::fromJson(const Platform::JsonReader& reader) {
    FacecamSettings result;
    result.enabled = reader.boolean("enabled");
    result.shape = reader.string("shape");
    result.size = reader.number("size");
    result.cornerRadius = reader.number("cornerRadius");
    result.borderWidth = reader.number("borderWidth");
    result.borderColor = reader.string("borderColor");
    result.margin = reader.number("margin");
    result.anchor = reader.string("anchor");
    return result;
}

Platform::json FacecamSettings::toJson() const {
    return {{"enabled", enabled},
            {"shape", shape},
            {"size", size},
            {"cornerRadius", cornerRadius},
            {"borderWidth", borderWidth},
            {"borderColor", borderColor},
            {"margin", margin},
            {"anchor", anchor}};
}

} // namespace Editor
