#include "app/Common/GoogleMark.h"
#include "app/Common/SVGPath.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Element {
    QPainterPath::ElementType type;
    double x, y;
};

std::vector<Element> elements(const QPainterPath& path) {
    std::vector<Element> list;
    for (int i = 0; i < path.elementCount(); ++i) {
        auto e = path.elementAt(i);
        list.push_back({e.type, e.x, e.y});
    }
    return list;
}

constexpr auto move = QPainterPath::MoveToElement;
constexpr auto line = QPainterPath::LineToElement;

void expectElements(const QString& data, const std::vector<Element>& expected) {
    SCOPED_TRACE(data.toStdString());
    auto got = elements(App::SVGPath::build(data));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << i;
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
    }
}

TEST(SVGPath, ReadsTheNumbersAndCommandsOfTheMark) {
    for (const char* empty : {"", "  ,\t\n", "5 5"}) EXPECT_TRUE(App::SVGPath::build(empty).isEmpty()) << empty;
    expectElements("M1-2", {{move, 1, -2}});
    expectElements("M.5.5", {{move, 0.5, 0.5}});
    expectElements("M 1,,2", {{move, 1, 2}});
    expectElements("M1 2 3 4", {{move, 1, 2}, {line, 3, 4}});
    expectElements("m1 2 3 4", {{move, 1, 2}, {line, 4, 6}});
    expectElements("M0 0h3 4", {{move, 0, 0}, {line, 3, 0}, {line, 7, 0}});
    expectElements("M1 1V5v2H0", {{move, 1, 1}, {line, 1, 5}, {line, 1, 7}, {line, 0, 7}});
    expectElements("M0 0L1e2 5", {{move, 0, 0}, {line, 1, 0}});
    expectElements("M0 0L5", {{move, 0, 0}, {line, 5, 0}});
    // Closing returns to the subpath's start; a number straight after it ends the reading.
    expectElements("M0 0L1 1Z5 5", {{move, 0, 0}, {line, 1, 1}, {line, 0, 0}});
    // A carriage return is no separator: the operands still to come read as 0 and the reading ends there.
    expectElements("M0 0L3\r4 L9 9", {{move, 0, 0}, {line, 3, 0}});
    expectElements("M0 0Q1 1 2 2", {{move, 0, 0}});
}

TEST(SVGPath, ArcsAreCircularWithTheirFlagsAsDrawn) {
    // End point equals the start: nothing drawn.
    EXPECT_EQ(App::SVGPath::build("M1 1A3 3 0 0 1 1 1").elementCount(), 1);
    // Radius 0 on a chord of 4: a half circle of radius 2. With the sweep flag it turns clockwise on the screen,
    // so from the left end it rises (y down); without it, it dips.
    auto rising = App::SVGPath::build("M0 0A0 9 45 0 1 4 0").boundingRect();
    EXPECT_NEAR(rising.top(), -2, 1e-3);
    EXPECT_NEAR(rising.bottom(), 0, 1e-6);
    auto dipping = App::SVGPath::build("M0 0A0 9 45 0 0 4 0").boundingRect();
    EXPECT_NEAR(dipping.bottom(), 2, 1e-3);
    // Radius 4 on a chord of 4: the centre lies below the chord; both flags flipped give that circle's other arc.
    auto small = App::SVGPath::build("M0 0A4 4 0 0 1 4 0").boundingRect();
    auto large = App::SVGPath::build("M0 0A4 4 0 1 0 4 0").boundingRect();
    EXPECT_NEAR(small.top(), std::sqrt(12.0) - 4, 1e-3);
    EXPECT_NEAR(large.bottom(), std::sqrt(12.0) + 4, 1e-3);
    EXPECT_NEAR(large.top(), 0, 1e-3);
}

TEST(GoogleMark, FillsASquareOfItsFrameInFourColours) {
    ASSERT_EQ(App::GoogleMark::paths().size(), 4u);
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        App::GoogleMark::paint(painter, QRectF(0, 0, 200, 100));
    }
    // A 100-point square, centred: nothing left of x = 50 or right of x = 150.
    for (int y = 0; y < 100; ++y) {
        EXPECT_EQ(qAlpha(image.pixel(45, y)), 0);
        EXPECT_EQ(qAlpha(image.pixel(154, y)), 0);
    }
    EXPECT_EQ(image.pixelColor(139, 47), QColor(66, 133, 244)) << "the blue bar on the right";
    EXPECT_EQ(image.pixelColor(100, 97), QColor(52, 168, 83)) << "green below";
    EXPECT_EQ(image.pixelColor(52, 50), QColor(251, 188, 5)) << "yellow on the left";
    EXPECT_EQ(image.pixelColor(100, 2), QColor(234, 67, 53)) << "red on top";
}

} // namespace
