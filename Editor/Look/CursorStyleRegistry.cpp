#include "Editor/Look/CursorStyleRegistry.h"

namespace Editor {
namespace {

SerializableColor white(double alpha) { return SerializableColor::fromHex("#FFFFFF", alpha); }
SerializableColor black(double alpha) { return {0, 0, 0, alpha}; }

std::vector<CursorStyleDefinition> buildStyles() {
    using Kind = CursorRenderKind;
    using Hotspot = CursorHotspotRule;
    const auto system = CursorStyleCategory::system;
    const auto emphasis = CursorStyleCategory::emphasis;
    return {
        {"system.white",
         "System White",
         system,
         {Kind::Arrow{white(1), black(0.62), black(0.16)}},
         Hotspot::topLeft(),
         1.0,
         true},
        {"system.black",
         "System Black",
         system,
         {Kind::Arrow{SerializableColor::fromHex("#1F2023", 1), {1, 1, 1, 0.68}, black(0.14)}},
         Hotspot::topLeft(),
         1.0,
         true},
        {"system.hand",
         "Hand",
         system,
         {Kind::Hand{white(1), black(0.62), black(0.16)}},
         Hotspot::proportional(0.54, 0.02),
         1.0,
         false},
        {"system.ibeam",
         "I-Beam",
         system,
         {Kind::IBeam{white(1), black(0.56), black(0.12)}},
         Hotspot::center(),
         1.0,
         false},
        {"touch.dot",
         "Touch Dot",
         CursorStyleCategory::touch,
         {Kind::Dot{white(1), black(0.54), black(0.14), true}},
         Hotspot::center(),
         1.08,
         false},
        {"highlight.ring",
         "Highlight Ring",
         emphasis,
         {Kind::Ring{white(0.92), black(0.34)}},
         Hotspot::center(),
         1.55,
         false},
        {"spotlight",
         "Spotlight",
         emphasis,
         {Kind::Spotlight{white(0.2), white(0.84), black(0.38)}},
         Hotspot::center(),
         1.85,
         false},
    };
}

} // namespace

std::string rawValue(CursorStyleCategory category) {
    switch (category) {
    case CursorStyleCategory::system:
        return "system";
    case CursorStyleCategory::touch:
        return "touch";
    case CursorStyleCategory::emphasis:
        return "emphasis";
    }
    return "system";
}

const std::array<CursorStyleCategory, 3>& allCursorStyleCategories() {
    static const std::array<CursorStyleCategory, 3> all{CursorStyleCategory::system, CursorStyleCategory::touch,
                                                        CursorStyleCategory::emphasis};
    return all;
}

QPointF CursorHotspotRule::point(QSizeF glyphSize) const {
    if (std::holds_alternative<Center>(rule)) return {glyphSize.width() / 2, glyphSize.height() / 2};
    if (auto* proportional = std::get_if<Proportional>(&rule))
        return {glyphSize.width() * proportional->x, glyphSize.height() * proportional->y};
    return {0, 0};
}

const std::vector<CursorStyleDefinition>& CursorStyleRegistry::styles() {
    static const std::vector<CursorStyleDefinition> table = buildStyles(); // built once, thread-safely
    return table;
}

std::optional<CursorStyleDefinition> CursorStyleRegistry::definition(const std::string& id) {
    for (const auto& style : styles())
        if (style.id == id) return style;
    return std::nullopt;
}

} // namespace Editor
