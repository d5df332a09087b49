#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "app/Overlays/FacecamBubbleModel.h"
#include "app/Overlays/FacecamBubbleView.h"
#include "app/Overlays/FacecamBubbleWindowController.h"
#include "app/System/CameraPreviewFeed.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PumpUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using App::FacecamBubbleSize;
using App::FacecamBubbleWindowController;

namespace {

// A camera picture: left half blue, right half yellow, so mirroring shows.
Platform::PixelBuffer picture(int width, int height) {
    Platform::PixelBuffer buffer = Platform::PixelBuffer::allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = buffer.row(y) + 4 * x;
            const bool left = x < width / 2;
            p[0] = left ? 230 : 20, p[1] = left ? 90 : 210, p[2] = left ? 30 : 240, p[3] = 255;
        }
    return buffer;
}

void hover(QWidget& view, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&view, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
    }
}

class FacecamBubbleTest : public testing::Test {
protected:
    FacecamBubbleTest() {
        auto control = std::make_unique<TestSupport::SyntheticCameraSession>();
        session = control.get();
        broker = std::make_unique<CaptureEngine::CameraSessionBroker>(std::move(control));
        bubble = std::make_unique<FacecamBubbleWindowController>(*broker);
    }
    ~FacecamBubbleTest() override { bubble.reset(); }

    // A main display of 1512 × 982 points whose bottom 25 points are a dock.
    static Platform::DisplayLayout dockedDisplay() {
        Platform::DisplayLayout layout;
        layout.displays.push_back({7, "main", {0, 0, 1512, 982}, {0, 0, 1512, 982}, 1, true});
        layout.workArea = Platform::Rect{0, 0, 1512, 957};
        return layout;
    }

    // Shows the bubble and waits until the camera thread has done the broker's calls.
    void showSettled() {
        bubble->show(dockedDisplay());
        settle();
    }
    void settle() {
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return !bubble->isBusy(); }));
    }

    TestSupport::SyntheticCameraSession* session;
    std::unique_ptr<CaptureEngine::CameraSessionBroker> broker;
    std::unique_ptr<FacecamBubbleWindowController> bubble;
};

} // namespace

TEST(FacecamBubbleSize, DiametersAndMenuTitles) {
    EXPECT_EQ(App::diameter(FacecamBubbleSize::small), 64);
    EXPECT_EQ(App::diameter(FacecamBubbleSize::medium), 96);
    EXPECT_EQ(App::diameter(FacecamBubbleSize::large), 124);
    EXPECT_EQ(App::menuTitle(FacecamBubbleSize::small), "Small \u00b7 64");
    EXPECT_EQ(App::menuTitle(FacecamBubbleSize::medium), "Medium \u00b7 96");
    EXPECT_EQ(App::menuTitle(FacecamBubbleSize::large), "Large \u00b7 124");
}

TEST(FacecamBubbleModel, ChoosingASizeAlwaysResizesAndHideNeedsNoCallback) {
    App::FacecamBubbleModel model;
    EXPECT_EQ(model.size(), FacecamBubbleSize::medium);
    EXPECT_FALSE(model.mirrored());
    model.hide(); // no callback set: nothing happens
    std::vector<FacecamBubbleSize> resized;
    model.onResize = [&](FacecamBubbleSize size) { resized.push_back(size); };
    model.choose(FacecamBubbleSize::large);
    model.choose(FacecamBubbleSize::large);
    EXPECT_EQ(model.size(), FacecamBubbleSize::large);
    EXPECT_EQ(resized, (std::vector{FacecamBubbleSize::large, FacecamBubbleSize::large}));
}

TEST_F(FacecamBubbleTest, TheControlsShowOnlyWhileThePointerIsOverTheView) {
    App::FacecamBubbleView& view = bubble->view();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(view.control(i)->isVisible()) << i; // hidden controls take no clicks
    EXPECT_EQ(view.control(0)->accessibleName(), "Hide");
    EXPECT_EQ(view.control(1)->accessibleName(), "Mirror");
    EXPECT_EQ(view.control(2)->accessibleName(), "Size");
    EXPECT_EQ(view.control(0)->toolTip(), "Hide bubble");
    EXPECT_EQ(view.control(2)->toolTip(), "Bubble size");

    view.show();
    hover(view, true);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(view.control(i)->isVisible()) << i;
    view.control(1)->click();
    EXPECT_TRUE(bubble->model().mirrored());
    view.control(1)->click();
    EXPECT_FALSE(bubble->model().mirrored());
    hover(view, false);
    EXPECT_FALSE(view.control(1)->isVisible());
}

TEST_F(FacecamBubbleTest, ThePanelFollowsTheSizeKeepingItsRightAndBottomEdges) {
    EXPECT_EQ(FacecamBubbleWindowController::panelSize(FacecamBubbleSize::medium), QSize(120, 154));
    // A panel 24 points above a screen's bottom edge at x 1300 (y downward, so its top is 500 here).
    EXPECT_EQ(FacecamBubbleWindowController::resized({1300, 500, 120, 154}, FacecamBubbleSize::large),
              QRect(1272, 472, 148, 182));
    EXPECT_EQ(FacecamBubbleWindowController::resized({1300, 500, 120, 154}, FacecamBubbleSize::small),
              QRect(1332, 532, 88, 122));

    // 24 points in from the right and above the dock: x 1368 and, counted from the bottom, y 25 + 24 = 49.
    EXPECT_EQ(FacecamBubbleWindowController::placement(dockedDisplay(), {120, 154}), QPoint(1368, 982 - 49 - 154));
    EXPECT_EQ(FacecamBubbleWindowController::placement({}, {120, 154}), std::nullopt);

    showSettled();
    bubble->model().choose(FacecamBubbleSize::large);
    EXPECT_EQ(bubble->view().geometry(), QRect(1368 - 28, 982 - 49 - 182, 148, 182));
    EXPECT_EQ(bubble->view().bubbleRect().size(), QSizeF(124, 124));
}

TEST_F(FacecamBubbleTest, ShowingBorrowsTheCameraOnceAndHidingGivesItBack) {
    bubble->show(dockedDisplay());
    EXPECT_TRUE(bubble->isVisible()) << "the panel shows before the camera is attached";
    showSettled();
    EXPECT_TRUE(bubble->holdsPreviewToken());
    EXPECT_TRUE(bubble->isConnected());
    EXPECT_EQ(session->counts().prepares, 1);
    EXPECT_EQ(session->counts().starts, 1);

    // The camera's frames reach the bubble's picture on the main thread.
    ASSERT_TRUE(session->produce(Platform::MediaTime(1, 30), picture(64, 48)));
    EXPECT_TRUE(bubble->feed().takeNewFrame());
    EXPECT_EQ(bubble->feed().image().size(), QSize(64, 48));

    bubble->model().hide(); // the view's hide control
    EXPECT_FALSE(bubble->isVisible());
    settle();
    EXPECT_FALSE(bubble->holdsPreviewToken());
    EXPECT_FALSE(session->isRunning());
    EXPECT_TRUE(bubble->feed().image().isNull());
    EXPECT_FALSE(session->produce(Platform::MediaTime(2, 30), picture(64, 48)));

    showSettled();
    EXPECT_EQ(session->counts().prepares, 2);
    EXPECT_TRUE(session->isRunning());
    bubble->hide();
    bubble->hide();
    settle();
    EXPECT_EQ(session->counts().stops, 2);
}

// The missing camera is not swallowed: one line in the log, and the reason in the model and the view's description.
TEST_F(FacecamBubbleTest, WithoutACameraTheBubbleStillShowsSaysWhyAndTriesAgainNextTime) {
    TestSupport::LogCapture capture("pallimor.app.overlays.warning=true");
    session->failPrepare(CaptureEngine::FacecamError::Kind::noCamera);
    showSettled();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_FALSE(bubble->holdsPreviewToken());
    EXPECT_TRUE(bubble->isConnected());
    EXPECT_FALSE(bubble->model().cameraProblem().empty());
    EXPECT_EQ(bubble->view().accessibleDescription().toStdString(), bubble->model().cameraProblem());
    auto lines = capture.lines("pallimor.app.overlays");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("facecam bubble"), std::string::npos) << lines[0];
    bubble->hide();
    session->failPrepare(std::nullopt);
    showSettled();
    EXPECT_TRUE(bubble->holdsPreviewToken());
    EXPECT_TRUE(bubble->model().cameraProblem().empty());
}

// Each look of the bubble draws differently: a picture over the placeholder, the hover controls, the mirror, the
// three sizes. With PALLIMOR_SNAPSHOT_DIR set the pictures are also written there, over a light and a dark desktop.
TEST_F(FacecamBubbleTest, EachLookDrawsDifferently) {
    const char* dir = std::getenv("PALLIMOR_SNAPSHOT_DIR");
    showSettled();
    App::FacecamBubbleView& view = bubble->view();
    std::map<std::string, QImage> shots;
    auto save = [&](const std::string& name) {
        for (const auto& [scheme, backdrop] :
             {std::pair{"light", QColor(236, 236, 236)}, {"dark", QColor(40, 40, 44)}}) {
            QImage shot(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
            shot.setDevicePixelRatio(2);
            shot.fill(backdrop);
            QPainter painter(&shot);
            view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.end();
            if (dir != nullptr) {
                EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + "/facecam-" + QString::fromStdString(name) + "-" +
                                      scheme + ".png"));
            }
            if (std::string(scheme) == "light") shots[name] = shot;
        }
    };
    save("no-picture");
    session->produce(Platform::MediaTime(1, 30), picture(640, 480));
    bubble->feed().takeNewFrame();
    save("medium");
    hover(view, true);
    save("medium-hover");
    bubble->model().setMirrored(true);
    save("medium-hover-mirrored");
    bubble->model().setMirrored(false);
    bubble->model().choose(FacecamBubbleSize::large);
    save("large-hover");
    bubble->model().choose(FacecamBubbleSize::small);
    save("small-hover");

    for (const auto& [one, other] : std::vector<std::pair<std::string, std::string>>{
             {"no-picture", "medium"}, {"medium", "medium-hover"}, {"medium-hover", "medium-hover-mirrored"}})
        EXPECT_NE(shots[one], shots[other]) << one << " and " << other << " draw the same";
    EXPECT_GT(shots["large-hover"].width(), shots["medium-hover"].width());
    EXPECT_LT(shots["small-hover"].width(), shots["medium-hover"].width());
}
