#pragma once

// The drawn pointer of a frame: its glyph at the size the video is shown at, placed by its hotspot on the pointer's
// recorded position, with the settings' click effect (rings that spread from each click and fade). Glyphs are
// drawn once per style and tenth of a pixel and kept for the layer's life. Not thread-safe: the compositor uses
// its layer only on its rendering queue.

#include "Editor/Compositor/VideoBackgroundCompositionInstruction.h"
#include "Editor/Foundation/Geometry.h"

#include <QImage>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace Editor {

class CursorLayer {
public:
    struct Glyph {
        QImage image;
        QPointF hotspot; // from the image's top-left corner
    };

    // A click's ring as it is drawn at one moment.
    struct ClickRing {
        QPointF centre;
        double radius = 0;
        double opacity = 0;
    };

    struct Placement {
        const Glyph* glyph = nullptr;
        QPointF topLeft; // where the glyph image's top-left corner goes on the frame
        Point position;  // the pointer's position on the frame
        double glyphSize = 0;
        double sourceTime = 0;
        std::vector<ClickRing> rings; // of the clicks still spreading, drawn under the glyph
    };

    // A glyph size in tenths of a pixel, halves away from zero.
    static int64_t sizeKey(double size);

    // The cached or newly drawn glyph of a style (an unknown id means "system.white") and size; null when it cannot
    // be drawn (nothing is cached then, so it is tried again).
    const Glyph* glyph(double size, const std::string& styleID);

    // Where the pointer goes at output time `seconds` on a frame whose video content rectangle is `content`; none
    // when the pointer is hidden, there is no track or sample, or no glyph.
    std::optional<Placement> place(const VideoBackgroundCompositionInstruction::Fields& fields, double seconds,
                                   const Rect& content, QSize frameSize);

    // Click effects, then the glyph.
    void draw(QPainter& painter, const VideoBackgroundCompositionInstruction::Fields& fields, double seconds,
              const Rect& content, QSize frameSize);
    static void draw(QPainter& painter, const Placement& placement);

    // Every pixel that drawing `placement` may touch, its antialiased edges included.
    static QRect area(const Placement& placement);

    size_t cachedGlyphCount() const { return cache_.size(); }

private:
    std::map<std::pair<std::string, int64_t>, Glyph> cache_;
};

} // namespace Editor
