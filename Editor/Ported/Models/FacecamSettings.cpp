#include "Editor/Ported/Models/FacecamSettings.h"

#include <QString>

#include <array>

namespace Editor {
namespace {

// At most `high`, then at least `low`: a value that is not a number ends at `low`.
double clampRange(double value, double low, double high) {
    if (value > high) value = high;
    if (!(value >= low)) value = low;
    return value;
}

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

bool isAnchor(const std::string& text) {
    static const std::array<const char*, 9> anchors{"top-left", "top",         "top-right", "left",        "center",
                                                    "right",    "bottom-left", "bottom",    "bottom-right"};
    for (const char* anchor : anchors)
        if (text == anchor) return true;
    return false;
}

} // namespace

FacecamSettings FacecamSettings::clamped() const {
    FacecamSettings result = *this;
    std::string shapeText = QString::fromStdString(shape).trimmed().toLower().toStdString();
    result.shape = shapeText.empty() ? "circle" : shapeText;
    result.size = clampRange(size, 12, 40);
    result.cornerRadius = clampRange(cornerRadius, 0, 100);
    result.borderWidth = clampRange(borderWidth, 0, 16);
    std::string colour = trimmed(borderColor);
    result.borderColor = colour.empty() ? "#FFFFFF" : colour;
    result.margin = clampRange(margin, 0, 12);
    result.anchor = isAnchor(anchor) ? anchor : "bottom-right";
    return result;
}

FacecamSettings FacecamSettings::fromJson(const Platform::JsonReader& reader) {
    return {reader.boolean("enabled"),     reader.string("shape"),       reader.number("size"),
            reader.number("cornerRadius"), reader.number("borderWidth"), reader.string("borderColor"),
            reader.number("margin"),       reader.string("anchor")};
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
