// The preview's view: each player attached once, the pictures it hands over shown without a copy, fitted to the
// view with their aspect.

#include "app/Editor/Canvas/EditorPlayerView.h"

#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/WatchedPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>

#include <gtest/gtest.h>

using App::EditorPlayerView;

TEST(EditorPlayerView, APictureFillsTheViewWithItsAspectKept) {
    struct Case {
        QSizeF picture, view;
        QRectF fitted;
    };
    for (const auto& c :
         {Case{{960, 540}, {480, 270}, {0, 0, 480, 270}}, Case{{960, 540}, {400, 400}, {0, 87.5, 400, 225}},
          Case{{540, 960}, {800, 450}, {273.4375, 0, 253.125, 450}}, Case{{960, 540}, {0, 0}, {}},
          Case{{0, 0}, {400, 400}, {}}}) {
        EXPECT_EQ(EditorPlayerView::fittedRect(c.picture, c.view), c.fitted)
            << c.view.width() << "x" << c.view.height();
    }
}

TEST(EditorPlayerView, ThePlayerIsAttachedOncePerPlayerObject) {
    Platform::Player first;
    Platform::Player second;
    EditorPlayerView view(&first);
    view.setPlayer(&first);
    view.setPlayer(&first);
    EXPECT_EQ(view.attachCount(), 1);
    view.setPlayer(&second);
    EXPECT_EQ(view.player(), &second);
    EXPECT_EQ(view.attachCount(), 2);
}

TEST(EditorPlayerView, APictureIsShownAsTheSinkHandedItOver) {
    auto item = TestSupport::wholeFileItem(TestSupport::editorFixture().screenVideo);
    Platform::Player player;
    player.replaceCurrentItem(item);
    EditorPlayerView view(&player);
    view.resize(480, 300);
    int shown = 0;
    QObject::connect(&view, &EditorPlayerView::pictureShown, [&] { ++shown; });
    player.seek(Platform::MediaTime(1, 1));
    QElapsedTimer timer;
    timer.start();
    while (shown == 0 && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_GT(shown, 0);
    EXPECT_EQ(view.picture().size(), QSize(960, 540));
    EXPECT_EQ(view.pictureTime(), Platform::MediaTime(1, 1));
    // The view drew the picture into its middle with bars above and below.
    QImage grabbed = view.grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(240, 2), QColor(Qt::black));
    EXPECT_NE(grabbed.pixelColor(240, 150), QColor(Qt::black));

    // A view a little wider than the picture's aspect: its edges fall 0.61 pixels in from either side, short of the
    // outer pixels' centres. The picture still reaches the view's edges, with no line of black beside it.
    view.resize(483, 271);
    grabbed = view.grab().toImage();
    for (int x : {0, 482}) EXPECT_NE(grabbed.pixelColor(x, 135), QColor(Qt::black)) << "column " << x;
}

// The preview composes its pictures for the size the view shows them at: the view tells its player that size in
// device pixels once it shows, and again as it is resized; a hidden view tells nothing.
TEST(EditorPlayerView, TheViewTellsItsPlayerTheSizeItShowsThePicturesAt) {
    Platform::Player player;
    EditorPlayerView view(&player);
    view.resize(480, 300);
    EXPECT_EQ(player.pictureArea(), QSize()) << "not shown yet";
    view.show();
    const qreal ratio = view.devicePixelRatioF();
    auto inDevicePixels = [ratio](QSize size) {
        return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
    };
    EXPECT_EQ(player.pictureArea(), inDevicePixels({480, 300}));
    for (QSize size : {QSize(1000, 562), QSize(321, 181), QSize(480, 300)}) {
        view.resize(size);
        EXPECT_EQ(player.pictureArea(), inDevicePixels(size)) << size.width() << "x" << size.height();
        EXPECT_EQ(view.pictureArea(), inDevicePixels(size));
    }
    Platform::Player second;
    view.setPlayer(&second);
    EXPECT_EQ(second.pictureArea(), inDevicePixels({480, 300})) << "a player attached to a shown view";
}
