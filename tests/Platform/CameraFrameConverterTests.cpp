#include "Platform/camera/CameraFrameConverter.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Platform;

namespace {

struct Yuv {
    uint8_t y, u, v;
};
struct Bgr {
    int b, g, r;
};

// BT.601 video-range values and the colours they stand for.
constexpr Yuv white{235, 128, 128};
constexpr Yuv black{16, 128, 128};
constexpr Yuv red{81, 90, 240};
constexpr Bgr whiteBgr{255, 255, 255};
constexpr Bgr blackBgr{0, 0, 0};
constexpr Bgr redBgr{0, 0, 255};

// A picture of the given layout where pixel x of every row has the colour `column(x)`; chroma is shared by
// pixel pairs, so neighbouring pixels differ only in luma.
template <typename Column>
std::vector<uint8_t> rawPicture(CameraPixelFormat format, int width, int height, Column column) {
    std::vector<uint8_t> bytes;
    if (format == CameraPixelFormat::yuyv || format == CameraPixelFormat::uyvy) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; x += 2) {
                Yuv a = column(x), b = column(x + 1);
                if (format == CameraPixelFormat::yuyv) {
                    bytes.insert(bytes.end(), {a.y, a.u, b.y, a.v});
                } else {
                    bytes.insert(bytes.end(), {a.u, a.y, a.v, b.y});
                }
            }
        }
        return bytes;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bytes.push_back(column(x).y);
    if (format == CameraPixelFormat::nv12) {
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width; x += 2) bytes.insert(bytes.end(), {column(x).u, column(x).v});
    } else {
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width; x += 2) bytes.push_back(column(x).u);
        for (int y = 0; y < height / 2; ++y)
            for (int x = 0; x < width; x += 2) bytes.push_back(column(x).v);
    }
    return bytes;
}

void expectPixel(const PixelBuffer& buffer, int x, int y, Bgr colour, int tolerance) {
    const uint8_t* pixel = buffer.row(y) + x * 4;
    EXPECT_NEAR(pixel[0], colour.b, tolerance) << "blue at " << x << "," << y;
    EXPECT_NEAR(pixel[1], colour.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(pixel[2], colour.r, tolerance) << "red at " << x << "," << y;
    EXPECT_EQ(pixel[3], 255) << "alpha at " << x << "," << y;
}

std::optional<PixelBuffer> convertOnce(CameraPixelFormat format, CameraFrameSize size, CameraFrameSize output,
                                       const std::vector<uint8_t>& bytes, int bytesPerLine = 0) {
    CameraFrameConverter converter(format, size, output);
    return converter.convert({bytes.data(), bytes.size(), bytesPerLine});
}

} // namespace

TEST(CameraFrameConverter, RawLayoutsBecomeTheirColoursInBgra) {
    struct Case {
        CameraPixelFormat format;
        Yuv colour;
        Bgr expected;
    };
    const Case cases[] = {
        {CameraPixelFormat::yuyv, white, whiteBgr}, {CameraPixelFormat::yuyv, black, blackBgr},
        {CameraPixelFormat::yuyv, red, redBgr},     {CameraPixelFormat::uyvy, red, redBgr},
        {CameraPixelFormat::nv12, red, redBgr},     {CameraPixelFormat::yuv420, red, redBgr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        auto bytes = rawPicture(c.format, 16, 8, [&](int) { return c.colour; });
        std::optional<PixelBuffer> image = convertOnce(c.format, {16, 8}, {16, 8}, bytes);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, 16);
        EXPECT_EQ(image->height, 8);
        expectPixel(*image, 0, 0, c.expected, 4);
        expectPixel(*image, 15, 7, c.expected, 4);
    }
}

TEST(CameraFrameConverter, YuyvKeepsEachPixelsOwnLumaAndHonoursRowPadding) {
    // Alternating black and white pixels inside each two-pixel group: swapping the group's luma bytes, or
    // reading the padding as picture, shows at once.
    const int width = 8, height = 4, paddedLine = width * 2 + 16;
    auto tight = rawPicture(CameraPixelFormat::yuyv, width, height, [](int x) { return x % 2 ? white : black; });
    std::vector<uint8_t> padded;
    for (int y = 0; y < height; ++y) {
        padded.insert(padded.end(), tight.begin() + y * width * 2, tight.begin() + (y + 1) * width * 2);
        padded.insert(padded.end(), 16, 0x80);
    }
    std::optional<PixelBuffer> image =
        convertOnce(CameraPixelFormat::yuyv, {width, height}, {width, height}, padded, paddedLine);
    ASSERT_TRUE(image.has_value());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) expectPixel(*image, x, y, x % 2 ? whiteBgr : blackBgr, 4);
    }
}

TEST(CameraFrameConverter, ScalesToTheOutputSizeAndRejectsShortPictures) {
    auto bytes = rawPicture(CameraPixelFormat::yuyv, 32, 16, [](int) { return red; });
    std::optional<PixelBuffer> scaled = convertOnce(CameraPixelFormat::yuyv, {32, 16}, {64, 36}, bytes);
    ASSERT_TRUE(scaled.has_value());
    EXPECT_EQ(scaled->width, 64);
    EXPECT_EQ(scaled->height, 36);
    expectPixel(*scaled, 63, 35, redBgr, 4);

    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(convertOnce(CameraPixelFormat::yuyv, {32, 16}, {32, 16}, cut).has_value());
    auto planar = rawPicture(CameraPixelFormat::nv12, 32, 16, [](int) { return red; });
    planar.resize(32 * 16); // the chroma plane is missing
    EXPECT_FALSE(convertOnce(CameraPixelFormat::nv12, {32, 16}, {32, 16}, planar).has_value());
}

TEST(CameraFrameConverter, DecodesMotionJpegAndSurvivesADamagedPicture) {
    TestSupport::TempDir folder;
    std::filesystem::path jpeg = folder / "red.jpg";
    std::string command =
        "ffmpeg -v error -nostdin -f lavfi -i color=c=red:s=64x48 -frames:v 1 -f mjpeg '" + jpeg.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(jpeg, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());

    CameraFrameConverter converter(CameraPixelFormat::mjpeg, {64, 48}, {64, 48});
    std::vector<uint8_t> garbage(bytes.size(), 0x5a);
    EXPECT_FALSE(converter.convert({garbage.data(), garbage.size(), 0}).has_value());
    std::optional<PixelBuffer> image = converter.convert({bytes.data(), bytes.size(), 0});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 48);
    expectPixel(*image, 32, 24, redBgr, 8);
}
