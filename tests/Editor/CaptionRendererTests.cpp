#include "Editor/Captions/CaptionPlanDrawing.h"
#include "Editor/Captions/CaptionRenderer.h"
#include "tests/support/TestPaths.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace Editor;

namespace {

CaptionBlock block(std::string id, double start, double end, std::vector<std::string> texts,
                   std::vector<CaptionLineRange> lines = {}) {
    CaptionBlock result;
    result.id = std::move(id);
    result.start = start;
    result.end = end;
    double step = (end - start) / double(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        result.words.push_back({texts[i], start + step * double(i), start + step * double(i + 1)});
    result.lines = lines.empty() ? std::vector<CaptionLineRange>{{0, int64_t(texts.size())}} : std::move(lines);
    return result;
}

const CaptionBlock sample =
    block("0-0-0", 0, 3, {"Captions", "read", "best", "in", "two", "balanced", "lines."}, {{0, 4}, {4, 7}});

bool hasPixel(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) return true;
    return false;
}

TEST(CaptionRenderer, GeometryFollowsTheFrameHeight) {
    auto box = CaptionRenderer::metrics(TimelineCaptionStyle::box, 1080);
    EXPECT_NEAR(box.fontSize, 56.16, 1e-9);
    EXPECT_NEAR(box.insetX, 25.272, 1e-9);
    EXPECT_NEAR(box.insetY, 12.3552, 1e-9);
    EXPECT_EQ(box.font.weight(), QFont::Bold);
    auto plain = CaptionRenderer::metrics(TimelineCaptionStyle::plain, 1000);
    EXPECT_NEAR(plain.fontSize, 42, 1e-9);
    EXPECT_NEAR(plain.insetX, 8.4, 1e-9);
    EXPECT_NEAR(plain.insetY, 6.3, 1e-9);

    auto caption = CaptionRenderer::draw(sample, std::nullopt, TimelineCaptionStyle::box, {1920, 1080});
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->topLeft.y() + caption->image.height(), 1080 - 65);
    EXPECT_EQ(caption->topLeft.x(), std::round((1920 - caption->image.width()) * 0.5));
    // Two lines of a 56.16-pixel font with 18 % leading, plus the insets.
    EXPECT_GT(caption->image.height(), 2 * 56.16 * 1.18);
    EXPECT_LT(caption->image.height(), 2 * 56.16 * 1.18 * 1.3 + 2 * 12.3552);
}

TEST(CaptionRenderer, CurrentWordInTheAccentColour) {
    const QRgb accent = qRgb(255, 122, 92);
    EXPECT_EQ(CaptionRenderer::accent().rgb(), accent);
    for (auto style : {TimelineCaptionStyle::box, TimelineCaptionStyle::outline, TimelineCaptionStyle::plain}) {
        auto lit = CaptionRenderer::draw(sample, 4, style, {1920, 1080});
        auto unlit = CaptionRenderer::draw(sample, std::nullopt, style, {1920, 1080});
        ASSERT_TRUE(lit && unlit);
        EXPECT_TRUE(hasPixel(lit->image, accent)) << rawValue(style);
        EXPECT_FALSE(hasPixel(unlit->image, accent)) << rawValue(style);
        EXPECT_TRUE(hasPixel(unlit->image, qRgb(255, 255, 255))) << rawValue(style);
        EXPECT_EQ(lit->image.size(), unlit->image.size());
    }
}

TEST(CaptionRenderer, NothingToDraw) {
    for (QSizeF size : {QSizeF(0, 1080), QSizeF(1920, 0), QSizeF(-5, 10), QSizeF(std::nan(""), 1080)})
        EXPECT_FALSE(CaptionRenderer::draw(sample, 0, TimelineCaptionStyle::box, size));
    CaptionBlock empty = sample;
    empty.words.clear();
    empty.lines.clear();
    EXPECT_FALSE(CaptionRenderer::draw(empty, std::nullopt, TimelineCaptionStyle::box, {1920, 1080}));
    CaptionRenderPlan plan{{sample}, TimelineCaptionStyle::box};
    auto& renderer = CaptionRenderer::shared();
    EXPECT_FALSE(renderer.image(plan, 1, {INFINITY, 1080}));
    EXPECT_FALSE(renderer.image(plan, 1, {1920, 1e30}));
    EXPECT_FALSE(renderer.image(plan, 3, {1920, 1080})); // at the block's end
    EXPECT_FALSE(renderer.image(plan, -0.01, {1920, 1080}));
}

TEST(CaptionRenderer, AWideLineIsCutAtTheImageEdge) {
    auto wide = block("0-0-0", 0, 1, {std::string(60, 'M')});
    auto caption = CaptionRenderer::draw(wide, std::nullopt, TimelineCaptionStyle::box, {640, 360});
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->image.width(), int(std::ceil(640 * 0.94)));
    EXPECT_EQ(caption->topLeft.x(), 19);
}

TEST(CaptionRenderer, FindsTheBlockOnScreen) {
    auto first = block("0-0-1000", 1, 2, {"first", "block"});
    auto second = block("0-2-2000", 2, 3, {"second", "one"});
    auto overlapping = block("1-0-2500", 2.5, 4, {"overlapping"});
    CaptionRenderPlan plan{{first, second, overlapping}, TimelineCaptionStyle::outline};
    const QSizeF size(640, 360);
    auto shown = [&](double t) { return CaptionRenderer::shared().image(plan, t, size); };
    auto expected = [&](const CaptionBlock& b, std::optional<std::size_t> active) {
        return CaptionRenderer::draw(b, active, plan.style, size)->image;
    };
    EXPECT_EQ(shown(1)->image, expected(first, 0));
    EXPECT_EQ(shown(1.6)->image, expected(first, 1));
    EXPECT_EQ(shown(2)->image, expected(second, 0)); // the first block's end is the next one's start
    EXPECT_EQ(shown(2.7)->image, expected(overlapping, 0));
    EXPECT_EQ(shown(3.5)->image, expected(overlapping, 0));
    EXPECT_FALSE(shown(4));
    // Before its first word no word is lit.
    CaptionBlock early = first;
    early.words[0].start = 1.5;
    early.words[1].start = 1.8;
    early.id = "9-9-9";
    EXPECT_EQ(CaptionRenderer::shared().image({{early}, plan.style}, 1.2, size)->image, expected(early, std::nullopt));
}

TEST(CaptionRenderer, CacheEmptiesWhenFull) {
    auto& renderer = CaptionRenderer::shared();
    CaptionRenderPlan plan{{block("0-0-0", 0, 1, {"cached"})}, TimelineCaptionStyle::plain};
    int width = 200;
    auto drawNew = [&] { ASSERT_TRUE(renderer.image(plan, 0.5, QSizeF(width++, 90))); };
    // Whatever other tests left behind, a new caption eventually empties the cache.
    for (std::size_t i = 0; i <= CaptionRenderer::cacheLimit && renderer.cachedCount() != 1; ++i) drawNew();
    ASSERT_EQ(renderer.cachedCount(), 1u);
    for (std::size_t i = 1; i < CaptionRenderer::cacheLimit; ++i) drawNew();
    EXPECT_EQ(renderer.cachedCount(), 97u);
    // A size that differs only after the decimal point is the same caption.
    auto again = renderer.image(plan, 0.5, QSizeF(width - 1 + 0.75, 90.4));
    ASSERT_TRUE(again);
    EXPECT_EQ(renderer.cachedCount(), 97u);
    EXPECT_EQ(again->image, renderer.image(plan, 0.5, QSizeF(width - 1, 90))->image);
    drawNew();
    EXPECT_EQ(renderer.cachedCount(), 1u);
}

TEST(CaptionRenderer, ServesSeveralThreadsAtOnce) {
    CaptionRenderPlan plan{{block("7-0-0", 0, 3, {"one", "two", "three", "four", "five", "six"})},
                           TimelineCaptionStyle::outline};
    std::vector<std::vector<QImage>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (int word = 0; word < 6; ++word)
                    if (auto caption =
                            CaptionRenderer::shared().image(plan, word * 0.5 + 0.1, QSizeF(320 + 160 * round, 180)))
                        seen[t].push_back(caption->image);
        });
    for (auto& thread : threads) thread.join();
    for (const auto& images : seen) EXPECT_EQ(images, seen[0]);
    ASSERT_EQ(seen[0].size(), 18u);
    EXPECT_EQ(seen[0][5], CaptionRenderer::draw(plan.blocks[0], 5, plan.style, {320, 180})->image);
}

TEST(CaptionRenderer, PaintsOntoTheFrame) {
    QImage frame(640, 360, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    CaptionRenderPlan plan{{sample}, TimelineCaptionStyle::box};
    {
        QPainter painter(&frame);
        CaptionRenderer::shared().paint(painter, plan, 2.0, frame.size());
        CaptionRenderer::shared().paint(painter, plan, 5.0, frame.size()); // no caption then
    }
    auto caption = CaptionRenderer::shared().image(plan, 2.0, frame.size());
    ASSERT_TRUE(caption);
    QRect placed(caption->topLeft.toPoint(), caption->image.size());
    EXPECT_EQ(placed.bottom() + 1, 360 - 22); // 6 % of 360 is 21.6
    EXPECT_EQ(frame.copy(placed), caption->image);
    {
        QPainter eraser(&frame);
        eraser.setCompositionMode(QPainter::CompositionMode_Source);
        eraser.fillRect(placed, Qt::transparent);
    }
    QImage blank(frame.size(), frame.format());
    blank.fill(Qt::transparent);
    EXPECT_EQ(frame, blank); // nothing was drawn outside the caption

    // The compositor's seam draws the same.
    EXPECT_FALSE(CaptionPlanDrawing::make({{}, TimelineCaptionStyle::box}));
    auto drawing = CaptionPlanDrawing::make(plan);
    ASSERT_TRUE(drawing);
    QImage viaSeam(frame.size(), frame.format());
    viaSeam.fill(Qt::transparent);
    {
        QPainter painter(&viaSeam);
        drawing->draw(painter, 2.0, viaSeam.size());
    }
    EXPECT_EQ(viaSeam.copy(placed), caption->image);
}

// The largest difference of any channel between two images of the same size, or 256 when the sizes differ.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return largest;
}

// One committed picture per style guards the look: fonts, sizes, colours, the box, outline and shadow. Setting
// PALLIMOR_UPDATE_GOLDENS=1 writes them afresh after a deliberate change of the look.
TEST(CaptionRenderer, MatchesTheGoldenPictures) {
    const std::filesystem::path folder = TestSupport::fixturesFolder() / "captions";
    const bool update = std::getenv("PALLIMOR_UPDATE_GOLDENS") != nullptr;
    for (auto style : {TimelineCaptionStyle::box, TimelineCaptionStyle::outline, TimelineCaptionStyle::plain}) {
        auto caption = CaptionRenderer::draw(sample, 4, style, {640, 360});
        ASSERT_TRUE(caption);
        const QString file = QString::fromStdString((folder / (rawValue(style) + std::string(".png"))).string());
        if (update) {
            std::filesystem::create_directories(folder);
            ASSERT_TRUE(caption->image.save(file));
        }
        QImage golden(file);
        ASSERT_FALSE(golden.isNull()) << file.toStdString();
        // A little room for rounding in a different build of the rasterizer, none for a different picture.
        EXPECT_LE(largestDifference(caption->image, golden.convertToFormat(caption->image.format())), 8)
            << rawValue(style);
    }
}

} // namespace
