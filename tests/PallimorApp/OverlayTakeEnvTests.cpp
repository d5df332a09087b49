// A take from the recorder model as the application wires it, with the countdown before it and the heads-up panel
// and the facecam bubble on screen while it records: no frame of the take shows any of them, and the window the
// user is recording keeps the keyboard focus throughout.
//
// The overlays need real X windows, so the recording runs in a child process of this executable on the xcb
// platform (`OverlayTakeChild`); the parent owns the recorded application's window, asks X for the focus at each
// stage the child announces, and compares every frame of the take with a take of the same screen without overlays.

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Screenshot.h"
#include "app/Modes/FrameComparison.h"
#include "app/Overlays/CountdownOverlayController.h"
#include "app/Overlays/CountdownOverlayView.h"
#include "app/Overlays/FacecamBubbleView.h"
#include "app/Overlays/FacecamBubbleWindowController.h"
#include "app/Overlays/HUDView.h"
#include "app/Overlays/HUDWindowController.h"
#include "app/Recorder/RecorderModel.h"
#include "app/Shell/LiveRecorderWindows.h"
#include "app/System/CameraPreviewFeed.h"
#include "tests/support/BlockOn.h"

#include "tests/CaptureEngine/SyntheticCameraSession.h"
#include "tests/PallimorApp/RecorderBench.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWindows.h"

#include <QImage>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

namespace {

using Phase = CaptureEngine::RecordingCoordinator::Phase;
using RecorderTest::takeDeadlineMs;
using TestSupport::pumpFor;
using TestSupport::pumpUntil;

constexpr const char* childFolderVariable = "PALLIMOR_OVERLAY_TAKE_DIR";

// A camera played for the whole process: the shared broker's session is the synthetic one, fed 30 frames a second
// of a vivid green while it runs, so the bubble shows a picture and the take records a facecam movie.
class PlayedCamera {
public:
    PlayedCamera() {
        auto control = std::make_unique<TestSupport::SyntheticCameraSession>();
        session_ = control.get();
        CaptureEngine::CameraSessionBroker::shared().replaceSession(std::move(control));
        pump_ = std::thread([this] {
            Platform::PixelBuffer green = Platform::PixelBuffer::allocate(1280, 720);
            for (int y = 0; y < 720; ++y)
                for (int x = 0; x < 1280; ++x) {
                    uint8_t* p = green.row(y) + 4 * x;
                    p[0] = 40, p[1] = 220, p[2] = 60, p[3] = 255;
                }
            while (!stop_) {
                session_->produce(Platform::HostClock::now(), green);
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
        });
    }
    ~PlayedCamera() {
        stop_ = true;
        pump_.join();
    }

private:
    TestSupport::SyntheticCameraSession* session_;
    std::atomic<bool> stop_ = false;
    std::thread pump_;
};

// The application's surfaces, with alerts printed instead of shown (nobody would answer them here).
class ChildSurfaces : public App::LiveRecorderWindows {
public:
    QCoro::Task<int> runAlert(App::RecorderAlert alert) override {
        std::printf("alert: %s: %s\n", alert.title.c_str(), alert.message.c_str());
        std::fflush(stdout);
        co_return 1;
    }
};

void announce(const char* stage) {
    std::printf("%s\n", stage);
    std::fflush(stdout);
}

void writeRect(std::ofstream& out, const char* name, const QRect& r) {
    out << name << ' ' << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << '\n';
}

// One RGB frame of a movie, or every frame in turn, decoded by the ffmpeg tool.
struct RawFrames {
    int width = 0, height = 0;
    QProcess tool;

    RawFrames(const std::filesystem::path& movie, int w, int h, std::optional<double> atSeconds) : width(w), height(h) {
        QStringList arguments{"ffmpeg", "-nostdin", "-v", "error"};
        if (atSeconds) arguments << "-ss" << QString::number(*atSeconds);
        arguments << "-i" << QString::fromStdString(movie.string());
        if (atSeconds)
            arguments << "-frames:v"
                      << "1";
        arguments << "-f"
                  << "rawvideo"
                  << "-pix_fmt"
                  << "rgb24"
                  << "pipe:1";
        tool.setStandardErrorFile(QProcess::nullDevice());
        tool.start("/usr/bin/env", arguments);
        tool.waitForStarted();
    }
    ~RawFrames() {
        tool.kill();
        tool.waitForFinished();
    }
    // The next frame's bytes; empty at the end.
    QByteArray next() {
        const qint64 size = qint64(width) * height * 3;
        QByteArray frame;
        while (frame.size() < size) {
            if (tool.bytesAvailable() == 0 && !tool.waitForReadyRead(30'000)) break;
            frame += tool.read(size - frame.size());
        }
        return frame.size() == size ? frame : QByteArray();
    }
};

QByteArray rgbBytes(const QImage& image) {
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return bytes;
}

// Pixels of `area` whose colour differs from the reference's by more than H.264's noise in any channel.
int64_t changedPixels(const QByteArray& frame, const QByteArray& reference, int width, const QRect& area) {
    constexpr int noise = 48;
    int64_t changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const qsizetype at = (qsizetype(y) * width + x) * 3;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(uint8_t(frame[at + c])) - int(uint8_t(reference[at + c]))) > noise) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

std::string focusedWindow() {
    QProcess xdotool;
    xdotool.start("xdotool", {"getwindowfocus"});
    xdotool.waitForFinished(10'000);
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed().toStdString();
}

std::map<std::string, QRect> readRects(const std::filesystem::path& file) {
    std::map<std::string, QRect> rects;
    std::ifstream in(file);
    std::string name;
    int x, y, w, h;
    while (in >> name >> x >> y >> w >> h) rects[name] = QRect(x, y, w, h);
    return rects;
}

std::filesystem::path theTake(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".mp4" && entry.path().stem().extension() != ".facecam") return entry.path();
    return {};
}

} // namespace

// Runs only as the child of OverlayTakeEnv: records the reference take, then a take through the recorder model with
// the countdown on, the microphone off and the camera on, announcing each stage on standard output.
TEST(OverlayTakeChild, RecordsWithTheOverlaysOnScreen) {
    const char* folderText = std::getenv(childFolderVariable);
    if (!folderText) GTEST_SKIP() << "runs only as the child of OverlayTakeEnv";
    const std::filesystem::path folder = folderText;
    PlayedCamera camera;
    const Platform::DisplayLayout layout = Platform::X11Displays::current();
    ASSERT_FALSE(layout.displays.empty());
    const Platform::Display display = layout.displays.front();

    auto referenceTake = App::FrameComparison::recordProofTake("overlay-take", folder / "reference.mp4", display.id,
                                                               std::nullopt, App::FrameComparison::takeSeconds);
    ASSERT_EQ(TestSupport::blockOn(std::move(referenceTake)), std::nullopt);
    announce("reference");

    auto settings =
        std::make_shared<QSettings>(QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat);
    settings->setValue("com.pallimor.pref.saveLocation", QString::fromStdString((folder / "Videos").string()));
    settings->setValue("com.pallimor.pref.countdown", 3);
    auto surfaces = std::make_shared<ChildSurfaces>();
    App::RecorderModel::Dependencies dependencies;
    dependencies.surfaces = surfaces;
    dependencies.settings = settings;
    dependencies.projectsDirectory = folder / "projects";
    dependencies.capturerFactory = surfaces->capturerFactory();
    dependencies.permissionsProbe = [] {
        App::PermissionsService::Snapshot granted;
        granted.screen = granted.microphone = granted.camera = App::PermissionState::granted;
        return granted;
    };
    App::RecorderModel model(std::move(dependencies), nullptr);
    surfaces->attachHUD(model.hud());
    model.popover().setMic(false);
    model.popover().setCamera(true);
    int registered = 0;
    model.outcomes().onProjectsChanged = [&] { ++registered; };

    model.toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return surfaces->countdown() && surfaces->countdown()->window(); }, takeDeadlineMs));
    pumpFor(700); // mapped and painted
    App::FrameComparison::writePng(
        Platform::X11Screenshot::captureDisplay(display.id, int(display.bounds.width), int(display.bounds.height)),
        folder / "countdown.png");
    announce("countdown");

    ASSERT_TRUE(pumpUntil(
        [&] {
            return model.phase() == Phase::recording && surfaces->hud()->isVisible() && surfaces->bubble() &&
                   surfaces->bubble()->isVisible() && !surfaces->bubble()->feed().image().isNull();
        },
        takeDeadlineMs));
    pumpFor(700);
    {
        std::ofstream rects(folder / "overlays.txt");
        writeRect(rects, "hud", surfaces->hud()->view().geometry());
        writeRect(rects, "pill",
                  surfaces->hud()->view().pillRect().toAlignedRect().translated(surfaces->hud()->view().pos()));
        writeRect(rects, "bubble", surfaces->bubble()->view().geometry());
    }
    App::FrameComparison::writePng(
        Platform::X11Screenshot::captureDisplay(display.id, int(display.bounds.width), int(display.bounds.height)),
        folder / "overlays.png");
    announce("overlays");
    pumpFor(2500);
    model.toggleRecord();
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == Phase::idle && registered == 1; }, takeDeadlineMs));
    EXPECT_FALSE(surfaces->hud()->isVisible());
    EXPECT_FALSE(surfaces->bubble()->isVisible());
    announce("done");
}

TEST(OverlayTakeEnv, NoOverlayShowsInTheTakeAndTheRecordedWindowKeepsTheFocus) {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display) << "run under scripts/test-env";
    TestSupport::TempDir folder;
    // The application being recorded, and a band under where the panel and the bubble will float. The band takes no
    // focus, as a desktop's panel: the window manager takes it in after the recorded window, and on a busy machine
    // after that window was activated too, and would give it the focus then.
    TestSupport::TestWindows windows(display);
    const uint32_t recorded = windows.create(160, 120, 1100, 700, 0x3366cc);
    const uint32_t band = windows.create(0, 760, 1920, 320, 0xe0c040, TestSupport::TestWindows::Focus::refused);
    // Both in their frames before the band is moved and the focus asked for: the manager places a window only as it
    // takes it in, and would move the band away again.
    ASSERT_TRUE(pumpUntil([&] { return windows.showsWhole(recorded) && windows.showsWhole(band); }, takeDeadlineMs));
    QProcess place; // the window manager puts a new window where it likes
    place.start("xdotool", {"windowmove", "--sync", QString::number(band), "0", "740"});
    ASSERT_TRUE(place.waitForFinished(10'000));
    QProcess activate;
    activate.start("xdotool", {"windowactivate", "--sync", QString::number(recorded)});
    ASSERT_TRUE(activate.waitForFinished(10'000));
    const std::string focused = focusedWindow();
    ASSERT_EQ(focused, std::to_string(recorded));

    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childFolderVariable, QString::fromStdString(folder.path().string()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=OverlayTakeChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    std::map<std::string, std::string> focusAt;
    QByteArray output;
    while (child.state() != QProcess::NotRunning || child.canReadLine()) {
        if (!child.canReadLine() && !child.waitForReadyRead(1000)) continue;
        const QByteArray line = child.readLine().trimmed();
        output += line + '\n';
        for (const char* stage : {"countdown", "overlays", "done"})
            if (line == stage) focusAt[stage] = focusedWindow();
    }
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();
    focusAt["after"] = focusedWindow();
    for (const char* stage : {"countdown", "overlays", "done", "after"})
        EXPECT_EQ(focusAt[stage], focused) << "focus during " << stage;

    const int width = 1920, height = 1080;
    RawFrames referenceFrame(folder / "reference.mp4", width, height, 1.0);
    const QByteArray reference = referenceFrame.next();
    ASSERT_FALSE(reference.isEmpty());
    const auto rects = readRects(folder / "overlays.txt");
    ASSERT_EQ(rects.size(), 3u);
    const QRect screen(0, 0, width, height);
    const QRect hud = rects.at("hud") & screen, bubble = rects.at("bubble") & screen;

    // The overlays were on screen: a screenshot shows them where the take must not.
    const QByteArray shot = rgbBytes(QImage(QString::fromStdString((folder / "overlays.png").string())));
    const QByteArray countdownShot = rgbBytes(QImage(QString::fromStdString((folder / "countdown.png").string())));
    ASSERT_EQ(shot.size(), reference.size());
    const int64_t shotHud = changedPixels(shot, reference, width, hud);
    const int64_t shotBubble = changedPixels(shot, reference, width, bubble);
    const int64_t shotCountdown = changedPixels(countdownShot, reference, width, screen);
    if (const char* snapshots = std::getenv("PALLIMOR_SNAPSHOT_DIR"))
        for (const char* picture : {"overlays.png", "countdown.png"})
            std::filesystem::copy_file(folder / picture,
                                       std::filesystem::path(snapshots) / ("overlay-take-" + std::string(picture)),
                                       std::filesystem::copy_options::overwrite_existing);
    // The panel's pill is a fraction of its window; the rest is clear.
    EXPECT_GT(shotHud, hud.width() * hud.height() / 10);
    EXPECT_GT(shotBubble, bubble.width() * bubble.height() / 4);
    // This desktop has no compositing manager: around the pill and the countdown's disc the screen shows what lies
    // beneath, not the black of their windows' transparent pixels.
    const QRect pill = rects.at("pill").adjusted(-2, -2, 2, 2) & hud;
    const int64_t besidePill = shotHud - changedPixels(shot, reference, width, pill);
    EXPECT_LT(besidePill, hud.width() * hud.height() / 100) << "pixels beside the pill that are not the desktop's";
    const int disc = App::CountdownOverlayView::discRadius;
    const QRect discSquare(width / 2 - disc - 2, height / 2 - disc - 2, 2 * disc + 4, 2 * disc + 4);
    const QRect aroundDisc = discSquare.adjusted(-100, -100, 100, 100); // the recorded window's plain colour
    EXPECT_GT(shotCountdown, int64_t(disc) * disc);                     // most of the disc's 3.14 r²
    const int64_t besideDisc = changedPixels(countdownShot, reference, width, aroundDisc) -
                               changedPixels(countdownShot, reference, width, discSquare);
    EXPECT_LT(besideDisc, aroundDisc.width() * aroundDisc.height() / 100)
        << "pixels beside the countdown's disc that are not the desktop's";

    const std::filesystem::path take = theTake(folder / "Videos");
    ASSERT_FALSE(take.empty());
    RawFrames frames(take, width, height, std::nullopt);
    int count = 0;
    int64_t worstHud = 0, worstBubble = 0, worstScreen = 0;
    for (QByteArray frame = frames.next(); !frame.isEmpty(); frame = frames.next(), ++count) {
        worstHud = std::max(worstHud, changedPixels(frame, reference, width, hud));
        worstBubble = std::max(worstBubble, changedPixels(frame, reference, width, bubble));
        worstScreen = std::max(worstScreen, changedPixels(frame, reference, width, screen));
    }
    std::printf("overlay take: %d frames; most changed pixels in one frame: panel %lld of %d, bubble %lld of %d, "
                "screen %lld of %d; the screenshot with them on screen: panel %lld, bubble %lld, countdown %lld\n",
                count, static_cast<long long>(worstHud), hud.width() * hud.height(),
                static_cast<long long>(worstBubble), bubble.width() * bubble.height(),
                static_cast<long long>(worstScreen), width * height, static_cast<long long>(shotHud),
                static_cast<long long>(shotBubble), static_cast<long long>(shotCountdown));
    EXPECT_GT(count, 60);
    EXPECT_EQ(worstHud, 0);
    EXPECT_EQ(worstBubble, 0);
    EXPECT_LT(worstScreen, int64_t(width) * height / 1000);
}
