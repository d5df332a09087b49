#include "app/Common/PMPalette.h"
#include "app/Common/TogglePill.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The control alone on a transparent canvas, so dimming shows as a lower alpha whatever its colours.
QImage drawnAlone(QWidget& control) {
    QImage image(control.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void expectDimmedAt(QWidget& control, QPoint point) {
    control.setEnabled(true);
    const int shown = qAlpha(drawnAlone(control).pixel(point));
    control.setEnabled(false);
    const int dimmed = qAlpha(drawnAlone(control).pixel(point));
    ASSERT_GT(shown, 200) << control.metaObject()->className();
    EXPECT_LT(dimmed, shown / 2) << control.metaObject()->className();
}

} // namespace

TEST(DisabledControls, theSwitchIsDimmedAndTakesNoClickOrKeyUntilEnabled) {
    App::TogglePill pill(true, App::PMPalette::light());
    int clicks = 0;
    QObject::connect(&pill, &QAbstractButton::clicked, [&] { ++clicks; });
    expectDimmedAt(pill, {6, App::TogglePill::height / 2}); // the track, clear of the knob at the trailing end
    QTest::mouseClick(&pill, Qt::LeftButton);
    QTest::keyClick(&pill, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
    pill.setEnabled(true);
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(DisabledControls, theSliderIsDimmedAndTakesNoDragOrKeyUntilEnabled) {
    std::vector<double> changes;
    App::InspectorSlider slider(0.5, 0, 1, App::PMPalette::light(), [&](double value) { changes.push_back(value); });
    slider.resize(160, 20);
    expectDimmedAt(slider, {12, 10}); // the filled part of the track
    auto drag = [&] {
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(&slider, QPoint(150, 10));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(150, 10));
        QTest::keyClick(&slider, Qt::Key_Right);
    };
    drag();
    EXPECT_TRUE(changes.empty());
    EXPECT_DOUBLE_EQ(slider.valueInRange(), 0.5);
    slider.setEnabled(true);
    drag();
    EXPECT_FALSE(changes.empty());
}
