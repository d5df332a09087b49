#include "Platform/camera/Camera.h"
#include "Platform/camera/CameraFormat.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {
constexpr CameraFrameSize hd{1280, 720};
constexpr CameraFrameSize vga{640, 480};
} // namespace

TEST(CameraFormat, ChoosesTheWantedSizeWhenOfferedElseKeepsTheActiveFormat) {
    struct Case {
        const char* what;
        std::vector<CameraFormatOffer> offers;
        std::optional<CameraFormat> active;
        std::optional<CameraFrameSize> wanted;
        std::optional<CameraFormat> expected;
    };
    const auto yuyv = CameraPixelFormat::yuyv;
    const auto mjpeg = CameraPixelFormat::mjpeg;
    const auto nv12 = CameraPixelFormat::nv12;
    const Case cases[] = {
        {"720p offered raw and compressed: compressed wins",
         {CameraFormatOffer::single(yuyv, vga), CameraFormatOffer::single(yuyv, hd),
          CameraFormatOffer::single(mjpeg, hd)},
         CameraFormat{yuyv, vga},
         hd,
         CameraFormat{mjpeg, hd}},
        {"720p only raw",
         {CameraFormatOffer::single(yuyv, vga), CameraFormatOffer::single(yuyv, hd)},
         CameraFormat{yuyv, vga},
         hd,
         CameraFormat{yuyv, hd}},
        {"720p not offered: the active format stays",
         {CameraFormatOffer::single(yuyv, vga), CameraFormatOffer::single(mjpeg, {800, 600})},
         CameraFormat{yuyv, vga},
         hd,
         CameraFormat{yuyv, vga}},
        {"no size wanted: the active format stays",
         {CameraFormatOffer::single(yuyv, vga), CameraFormatOffer::single(mjpeg, hd)},
         CameraFormat{yuyv, vga},
         std::nullopt,
         CameraFormat{yuyv, vga}},
        {"a stepwise range covers 720p",
         {{nv12, {160, 120}, {1920, 1080}, {16, 8}}},
         CameraFormat{nv12, vga},
         hd,
         CameraFormat{nv12, hd}},
        {"a range whose steps miss 720p",
         {{nv12, {100, 100}, {1920, 1080}, {64, 64}}},
         CameraFormat{nv12, {164, 164}},
         hd,
         CameraFormat{nv12, {164, 164}}},
        {"active layout unreadable: same size in a readable one",
         {CameraFormatOffer::single(mjpeg, vga), CameraFormatOffer::single(mjpeg, {320, 240})},
         std::nullopt,
         std::nullopt,
         CameraFormat{mjpeg, vga}},
        {"active size not offered: the first readable offer",
         {CameraFormatOffer::single(yuyv, {320, 240})},
         CameraFormat{yuyv, {333, 222}},
         std::nullopt,
         CameraFormat{yuyv, {320, 240}}},
        {"a huge range is held to 720p",
         {{yuyv, {64, 64}, {4096, 4096}, {2, 2}}},
         std::nullopt,
         std::nullopt,
         CameraFormat{yuyv, hd}},
        {"nothing readable", {}, CameraFormat{yuyv, vga}, hd, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chooseCameraFormat(c.offers, c.active, c.wanted), c.expected);
    }
}

TEST(CameraFormat, FrameTimesComeFromTheDriverOnlyWhenMonotonicAndNotAhead) {
    struct Case {
        std::optional<int64_t> driver;
        int64_t dequeued;
        int64_t expected;
    };
    const Case cases[] = {
        {5'000, 9'000, 5'000},        // the driver's monotonic stamp
        {std::nullopt, 9'000, 9'000}, // not monotonic: stamped when taken
        {0, 9'000, 9'000},            // an unset stamp
        {12'000, 9'000, 9'000},       // ahead of the clock: not trusted
    };
    for (const Case& c : cases)
        EXPECT_EQ(cameraFrameHostTime(c.driver, c.dequeued), MediaTime::fromNanoseconds(c.expected));
}
