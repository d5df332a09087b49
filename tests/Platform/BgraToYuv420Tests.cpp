#include "Platform/media/pictures/BgraToYuv420.h"
#include "tests/support/SyntheticMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using Platform::BgraToYuv420;

// Each chroma sample covers a pair of columns and rows: a picture with an odd edge has no pair for its last one.
TEST(BgraToYuv420, RefusesAPictureOfOddSize) {
    const BgraToYuv420 conversion(0.2126, 0.0722);
    for (auto [width, height] : {std::pair{7, 4}, std::pair{8, 5}}) {
        const Platform::PixelBuffer source = TestSupport::noiseFrame(width, height, 1);
        const int chromaWidth = (width + 1) / 2;
        const std::size_t chromaSize = std::size_t(chromaWidth) * std::size_t((height + 1) / 2);
        std::vector<std::uint8_t> luma(std::size_t(width) * std::size_t(height));
        std::vector<std::uint8_t> cb(chromaSize);
        std::vector<std::uint8_t> cr(chromaSize);
        const BgraToYuv420::Planes out{{luma.data(), cb.data(), cr.data()}, {width, chromaWidth, chromaWidth}};
        EXPECT_THROW(conversion.convertWhole(source, out), std::invalid_argument) << width << "x" << height;
        EXPECT_THROW(conversion.convert(source, out, {0, 2, 0, 2}), std::invalid_argument) << width << "x" << height;
    }
}

namespace {

// A picture in YUV 4:2:0 with its planes packed.
struct YuvPlanes {
    int width, height;
    std::vector<std::uint8_t> luma, cb, cr;

    YuvPlanes(const BgraToYuv420& conversion, const Platform::PixelBuffer& picture)
        : width(picture.width), height(picture.height), luma(std::size_t(width) * std::size_t(height)),
          cb(luma.size() / 4), cr(luma.size() / 4) {
        conversion.convertWhole(picture, at(0, 0));
    }
    // The planes from pixel (x, y) on, both even.
    BgraToYuv420::Planes at(int x, int y) {
        const int half = width / 2;
        return {{luma.data() + y * width + x, cb.data() + y / 2 * half + x / 2, cr.data() + y / 2 * half + x / 2},
                {width, half, half}};
    }
    std::uint8_t sample(int plane, int x, int y) const {
        return plane == 0 ? luma[std::size_t(y * width + x)]
                          : (plane == 1 ? cb : cr)[std::size_t(y / 2 * (width / 2) + x / 2)];
    }
};

} // namespace

// A drawing laid over a picture already in YUV: where it is transparent every byte stays as it was, and where it
// covers, fully or in part, the samples are those of the blended colour converted, to within a level.
TEST(BgraToYuv420, AnOverlayChangesOnlyWhatItCoversAsTheBlendedPictureWouldLook) {
    const BgraToYuv420 conversion = BgraToYuv420::bt709();
    struct Case {
        const char* name;
        std::uint8_t alpha; // of white, premultiplied, over the right half of the overlay
        std::uint8_t behind;
    };
    for (const Case& c : {Case{"opaque", 255, 40}, Case{"half covered", 128, 128}, Case{"faint", 20, 200}}) {
        SCOPED_TRACE(c.name);
        const int left = 4, top = 6, size = 8;
        Platform::PixelBuffer overlay = TestSupport::solidFrame(size, size, 0, 0, 0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                std::uint8_t* pixel = overlay.row(y) + x * 4;
                const std::uint8_t value = x < size / 2 ? 0 : c.alpha;
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = value;
            }
        YuvPlanes picture(conversion, TestSupport::solidFrame(16, 16, c.behind, c.behind, c.behind));
        const YuvPlanes before = picture;
        conversion.blendOver(overlay, picture.at(left, top));

        const int seen = c.behind + (255 - c.behind) * c.alpha / 255;
        const YuvPlanes blended(conversion, TestSupport::solidFrame(16, 16, seen, seen, seen));
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const bool covered = x >= left + size / 2 && x < left + size && y >= top && y < top + size;
                    const int expected = covered ? blended.sample(plane, x, y) : before.sample(plane, x, y);
                    EXPECT_NEAR(picture.sample(plane, x, y), expected, covered ? 1 : 0)
                        << "plane " << plane << " at " << x << "," << y;
                }
    }
}

// Transparent pixels over a detailed picture leave it exactly as it was; an odd overlay has no whole chroma samples.
TEST(BgraToYuv420, ATransparentOverlayKeepsEveryByteAndAnOddOneIsRefused) {
    const BgraToYuv420 conversion = BgraToYuv420::bt709();
    YuvPlanes picture(conversion, TestSupport::noiseFrame(16, 16, 3));
    const YuvPlanes before = picture;
    Platform::PixelBuffer clear = TestSupport::solidFrame(8, 8, 0, 0, 0);
    for (int y = 0; y < 8; ++y) std::fill_n(clear.row(y), 32, std::uint8_t(0));
    conversion.blendOver(clear, picture.at(2, 4));
    EXPECT_EQ(picture.luma, before.luma);
    EXPECT_EQ(picture.cb, before.cb);
    EXPECT_EQ(picture.cr, before.cr);
    EXPECT_THROW(conversion.blendOver(TestSupport::solidFrame(3, 2, 0, 0, 0), picture.at(0, 0)), std::invalid_argument);
}
