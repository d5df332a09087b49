#pragma once

// The fixed table of cursor styles. Documents store only a style's id; everything else about a style lives here.
// The table is built once, on first use, and is read-only afterwards, so it may be read from any thread.

#include "Editor/Look/SerializableColor.h"

#include <QPointF>
#include <QSizeF>

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Editor {

enum class CursorStyleCategory { system, touch, emphasis };

std::string rawValue(CursorStyleCategory category); // "system", "touch", "emphasis"
const std::array<CursorStyleCategory, 3>& allCursorStyleCategories();

// Which point of a glyph sits on the pointer position.
struct CursorHotspotRule {
    struct TopLeft {
        bool operator==(const TopLeft&) const = default;
    };
    struct Center {
        bool operator==(const Center&) const = default;
    };
    struct Proportional {
        double x = 0; // fractions of the glyph's width and height
        double y = 0;
        bool operator==(const Proportional&) const = default;
    };

    std::variant<TopLeft, Center, Proportional> rule;

    static CursorHotspotRule topLeft() { return {TopLeft{}}; }
    static CursorHotspotRule center() { return {Center{}}; }
    static CursorHotspotRule proportional(double x, double y) { return {Proportional{x, y}}; }

    // The hotspot of a glyph of this size, from the glyph's top-left corner.
    QPointF point(QSizeF glyphSize) const;

    bool operator==(const CursorHotspotRule&) const = default;
};

// What a style draws, with its colours.
struct CursorRenderKind {
    struct Arrow {
        SerializableColor fill, stroke, shadow;
        bool operator==(const Arrow&) const = default;
    };
    struct Hand {
        SerializableColor fill, stroke, shadow;
        bool operator==(const Hand&) const = default;
    };
    struct IBeam {
        SerializableColor fill, stroke, shadow;
        bool operator==(const IBeam&) const = default;
    };
    struct Dot {
        SerializableColor fill, stroke, shadow;
        bool fillsShape = true;
        bool operator==(const Dot&) const = default;
    };
    struct Ring {
        SerializableColor stroke, shadow;
        bool operator==(const Ring&) const = default;
    };
    struct Spotlight {
        SerializableColor fill, stroke, shadow;
        bool operator==(const Spotlight&) const = default;
    };
    struct RasterAsset {
        std::string name; // an image asset's name
        CursorHotspotRule hotspot;
        bool operator==(const RasterAsset&) const = default;
    };

    std::variant<Arrow, Hand, IBeam, Dot, Ring, Spotlight, RasterAsset> kind;

    bool operator==(const CursorRenderKind&) const = default;
};

struct CursorStyleDefinition {
    std::string id; // as stored in "styleID"
    std::string title;
    CursorStyleCategory category = CursorStyleCategory::system;
    CursorRenderKind renderKind;
    CursorHotspotRule hotspot;
    double defaultScale = 1.0; // multiplied into the drawn glyph size
    bool supportsRecordedTypeOverride = false;

    bool operator==(const CursorStyleDefinition&) const = default;
};

struct CursorStyleRegistry {
    // Seven styles, in the order the editor offers them.
    static const std::vector<CursorStyleDefinition>& styles();
    // The style whose id equals `id` exactly (no trimming, no case folding); nullopt otherwise. Callers choose
    // their own fallback.
    static std::optional<CursorStyleDefinition> definition(const std::string& id);
};

} // namespace Editor
