// The editor window as a person uses it, on a real X display: what its canvas shows when a take opens, after a
// dialog closed over it, and while the playhead is dragged along the ruler. The controls are found by their
// accessible names in the window's widget tree; what the canvas shows is read back from the screen and compared
// with the take's frames as ffmpeg decodes them.
//
// The take is the fixture author's recording without its pointer telemetry, so the editor finds no automatic zoom
// and the preview is never rebuilt after the take opened: the canvas has only the opening's own picture to show.
//
// The widgets need a real display and the test executable runs on the offscreen platform: the work runs in a child
// process of this executable on an X display of its own (xcb), which reports each stage on standard output. Further
// cases of the editor in use sit beside this one as cases of their own in the EditorInUseEnv suite.

#include "tests/PallimorApp/ChildOnPrivateDisplay.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"

#include "app/Editor/Canvas/EditorPlayerView.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Window/EditorWindowController.h"

#include "tests/support/BlockOn.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/PrivateXDisplay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

using App::EditorViewModel;
using EditorViewModelTest::modelDeadlineMs;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;
using TestSupport::xdotool;
namespace fs = std::filesystem;

namespace {

constexpr const char* inUseChildVariable = "PALLIMOR_EDITOR_IN_USE_CHILD";
// Pictures are compared at this size: small enough that scaling and the encoder's blur do not count.
const QSize comparedSize(64, 36);

// The window's widget of that type with that accessible name, as an assistive reader finds it; null when none.
template <typename Widget>
Widget* visibleWidgetNamed(const QWidget& root, const QString& accessibleName) {
    for (auto* widget : root.findChildren<Widget*>())
        if (widget->accessibleName() == accessibleName && widget->isVisible()) return widget;
    return nullptr;
}

// Frame `index` of `movie` as ffmpeg decodes it, scaled to the comparedSize size.
QImage decodedFrame(const fs::path& movie, int index) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", QString::fromStdString(movie.string()), "-vf",
                            QString("select=eq(n\\,%1),scale=%2:%3:flags=area")
                                .arg(index)
                                .arg(comparedSize.width())
                                .arg(comparedSize.height()),
                            "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ffmpeg.waitForFinished(30'000);
    QByteArray bytes = ffmpeg.readAllStandardOutput();
    if (bytes.size() != comparedSize.width() * comparedSize.height() * 3) return {};
    QImage image(reinterpret_cast<const uchar*>(bytes.constData()), comparedSize.width(), comparedSize.height(),
                 comparedSize.width() * 3, QImage::Format_RGB888);
    return image.copy();
}

// What the screen shows of the preview's picture (the view less its letterbox), scaled to the comparedSize size.
QImage shownOnScreen(const App::EditorPlayerView& view) {
    QRectF picture = App::EditorPlayerView::fittedRect(QSizeF(16, 9), QSizeF(view.size()));
    // Inside the stage's rounded corners.
    QRect inner = picture.adjusted(16, 16, -16, -16).toRect();
    QPoint origin = view.mapToGlobal(inner.topLeft());
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap grabbed = screen->grabWindow(0, origin.x(), origin.y(), inner.width(), inner.height());
    return grabbed.toImage()
        .convertToFormat(QImage::Format_RGB888)
        .scaled(comparedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The mean difference of two pictures of the comparedSize size, 0 … 255 per channel.
double pictureDifference(const QImage& a, const QImage& b) {
    if (a.size() != comparedSize || b.size() != comparedSize) return 255;
    double sum = 0;
    for (int y = 0; y < comparedSize.height(); ++y)
        for (int x = 0; x < comparedSize.width(); ++x) {
            QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * comparedSize.width() * comparedSize.height());
}

double pictureBrightness(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
    return image.isNull() ? 0 : sum / (image.width() * image.height());
}

} // namespace

// Runs only as the child of EditorInUseEnv, on the X display.
TEST(EditorInUseChild, TheCanvasShowsTheTakeOnOpenAfterADialogAndAlongARulerDrag) {
    if (!std::getenv(inUseChildVariable)) GTEST_SKIP() << "runs only as the child of EditorInUseEnv";
    TestSupport::TempDir folder;
    auto files = TestSupport::copyEditorFixture(folder.path());
    fs::remove(files.cursorTelemetry); // no automatic zooms: nothing rebuilds the preview after it opened
    EditorViewModel::Opening opening;
    opening.screenVideo = files.screenVideo;
    opening.sourceName = "recording-e1-fixture";
    auto model = TestSupport::blockOn(
        EditorViewModel::make(opening, EditorViewModel::LoadPhase::ready, std::nullopt, 0, false, std::nullopt, false));
    ASSERT_TRUE(model && model->coordinator());
    EditorViewModel& viewModel = *model;
    const QImage first = decodedFrame(files.screenVideo, 0);
    ASSERT_FALSE(first.isNull()) << "ffmpeg decodes the take";

    App::EditorWindowController controller(std::move(model), "Pallimor \u2014 take", [] {});
    controller.raise();
    const QWidget& window = *controller.window();
    ASSERT_TRUE(pumpUntil([&] { return window.isVisible(); }, modelDeadlineMs));
    QPointer<App::EditorPlayerView> preview = visibleWidgetNamed<App::EditorPlayerView>(window, "Preview");
    ASSERT_TRUE(preview) << "the canvas's preview, by its accessible name";
    auto showsFirst = [&] { return pictureDifference(shownOnScreen(*preview), first) < 12; };
    ASSERT_TRUE(pumpUntil(showsFirst, modelDeadlineMs))
        << "the canvas shows the take's first picture without any seek; difference "
        << pictureDifference(shownOnScreen(*preview), first) << ", brightness "
        << pictureBrightness(shownOnScreen(*preview));
    EXPECT_EQ(viewModel.playback().installedGeneration(), 0u)
        << "the picture is the opening's: no rebuild came between";
    std::cout << "first picture" << std::endl;

    // A file dialog over the canvas, then closed: what it covered is drawn again from the picture the view holds.
    auto* dialog = new QFileDialog(controller.window(), "Export", QString::fromStdString(folder.path().string()));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setGeometry(QRect(preview->mapToGlobal(QPoint(20, 20)), QSize(700, 500)));
    dialog->open();
    ASSERT_TRUE(pumpUntil([&] { return pictureDifference(shownOnScreen(*preview), first) > 12; }, modelDeadlineMs))
        << "the dialog covers the canvas";
    dialog->close();
    ASSERT_TRUE(pumpUntil(showsFirst, modelDeadlineMs))
        << "the canvas shows the picture again once the dialog closed; brightness "
        << pictureBrightness(shownOnScreen(*preview));
    std::cout << "after dialog" << std::endl;

    // The playhead dragged along the ruler: the canvas follows with pictures on the way, not only at the release.
    auto* timeline = visibleWidgetNamed<App::EditorTimelineView>(window, "Timeline");
    ASSERT_TRUE(timeline) << "the timeline, by its accessible name";
    const App::TimelineScale lane = timeline->scale();
    const int rulerY = 46;
    auto at = [&](double time) { return timeline->mapToGlobal(QPointF(lane.x(time), rulerY)).toPoint(); };
    std::vector<QImage> seen;
    auto remember = [&] {
        QImage shown = shownOnScreen(*preview);
        for (const QImage& each : seen)
            if (pictureDifference(each, shown) < 3) return;
        seen.push_back(shown);
    };
    xdotool({"mousemove", "--sync", QString::number(at(0.2).x()), QString::number(at(0.2).y())});
    pumpFor(60);
    xdotool({"mousedown", "1"});
    pumpFor(200);
    for (int step = 1; step <= 24; ++step) {
        QPoint point = at(0.2 + 5.4 * step / 24);
        xdotool({"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())});
        pumpFor(80);
        ASSERT_TRUE(timeline->scrubbing()) << "the press on the ruler took the playhead";
        remember();
    }
    const std::size_t whileHeld = seen.size();
    xdotool({"mouseup", "1"});
    pumpFor(300);
    EXPECT_GE(whileHeld, 5u) << "different pictures shown while the playhead was carried";
    EXPECT_NEAR(viewModel.playback().currentTime(), 5.6, 0.1) << "the release lands where the pointer let go";
    std::cout << "scrubbed " << whileHeld << std::endl;
}

TEST(EditorInUseEnv, TheCanvasShowsTheTakeOnOpenAfterADialogAndAlongARulerDrag) {
    // The pointer, the clipboard and the windows of this test are nobody else's.
    TestSupport::runChildOnPrivateDisplay(inUseChildVariable,
                                          "EditorInUseChild.TheCanvasShowsTheTakeOnOpenAfterADialogAndAlongARulerDrag",
                                          280'000, {"first picture", "after dialog", "scrubbed"});
}
