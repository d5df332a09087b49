#pragma once

// Where captions become pixels. The preview and every export draw burnt-in captions through the one shared
// renderer, so they look the same in both.
//
// The renderer finds the block on screen at an output time, draws it (the current word in the accent colour) into
// a transparent sRGB image sized to the text, and places that image centred, 6 % of the frame height above the
// bottom edge. Sizes follow the frame height, so a caption covers the same share of the frame at any resolution.
// Text is set in DejaVu Sans Bold (fonts-dejavu-core), found through fontconfig; a font that lacks a character
// falls back to whatever fontconfig offers for it.
//
// Finished images are cached by everything that changes the picture (block, text, current word, style, whole-pixel
// render size): a block is drawn once per current word while it stays cached. The cache is bounded by emptying it
// whole when it holds `cacheLimit` images and a new one arrives. `image` and `paint` may be called from any thread
// at once: the lock guards only the cache, never the drawing, so two threads that miss the same key both draw and
// the later store wins (their images are identical).

#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Timeline/TimelineCaptions.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

class QPainter;

namespace Editor {

class CaptionRenderer {
public:
    // A caption image and where its top-left corner lies in the frame (pixels, y growing downwards).
    struct Image {
        QImage image; // ARGB32, premultiplied, sRGB
        QPointF topLeft;
    };

    // The sizes of a caption at a frame height, in pixels.
    struct Metrics {
        double fontSize = 0; // the font's pixel size
        double insetX = 0;   // between the image's sides and the widest line
        double insetY = 0;   // between the image's top and bottom and the text
        QFont font;          // `fontSize` pixels high on a 96-dpi device, as the caption images are
    };

    static constexpr std::size_t cacheLimit = 97;

    // The one renderer of the process; made on first use, never released.
    static CaptionRenderer& shared();
    // The colour of the word being spoken: sRGB (255, 122, 92).
    static QColor accent();

    // The positioned image of the caption on screen at `outputTime` (seconds) in a frame of `renderSize` pixels;
    // none when no block covers the time, or nothing can be drawn (an empty or non-finite size among them).
    // Failed drawings are not cached, so the next frame tries again.
    std::optional<Image> image(const CaptionRenderPlan& plan, double outputTime, QSizeF renderSize);
    // What the frame compositor calls: draws the caption on screen at `outputTime` onto a painter whose coordinates
    // are the frame's pixels (origin at the top-left, `renderSize` the frame's size). Draws nothing when there is
    // no caption then.
    void paint(QPainter& painter, const CaptionRenderPlan& plan, double outputTime, QSizeF renderSize);

    // Draws one block with the word at `active` highlighted, positioned for a frame of `renderSize`; none for an
    // empty size or a block without words. Stateless.
    static std::optional<Image> draw(const CaptionBlock& block, std::optional<std::size_t> active,
                                     TimelineCaptionStyle style, QSizeF renderSize);
    static Metrics metrics(TimelineCaptionStyle style, double frameHeight);

    // How many images the cache holds now; for tests.
    std::size_t cachedCount();

private:
    CaptionRenderer() = default;

    std::mutex lock_;
    std::unordered_map<std::string, Image> cache_; // guarded by lock_
};

} // namespace Editor
