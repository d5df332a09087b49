#include "app/Modes/FacecamBubbleProofCLI.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "CaptureEngine/Coordinator/ScreenCapturer.h"
#include "Platform/foundation/Async.h"
#include "Platform/foundation/HostClock.h"
#include "Platform/foundation/TextFormat.h"
#include "Platform/portal/ScreenAccess.h"
#include "Platform/x11/X11Displays.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/FacecamProbe.h"
#include "app/Modes/FacecamProofSupport.h"
#include "app/Modes/ModeApplication.h"
#include "app/Modes/TaskRunner.h"
#include "app/Modes/VerdictLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>

#include <fmt/format.h>

#include <clocale>
#include <cstdio>
#include <memory>

namespace App {
namespace Proof = FacecamProofSupport;

namespace {

std::optional<FacecamBubbleProofCLI::Color> meanFrameColor(const std::filesystem::path& movie, double atSeconds) {
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("/usr/bin/env"), {"ffmpeg", "-nostdin", "-v", "error", "-ss",
                                                  QString::fromStdString(Platform::doubleDescription(atSeconds)), "-i",
                                                  QString::fromStdString(movie.string()), "-frames:v", "1", "-vf",
                                                  "scale=1:1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
    if (!ffmpeg.waitForStarted(-1)) return std::nullopt;
    ffmpeg.waitForFinished(-1);
    return FacecamBubbleProofCLI::sampleFromBytes(ffmpeg.readAllStandardOutput());
}

// The stand-in for the bubble's panel: opaque magenta over the whole main display, made like the bubble's panel.
std::unique_ptr<QWidget> makeProofPanel() {
    Platform::DisplayLayout layout = Platform::X11Displays::current();
    const Platform::Display* display = layout.mainDisplay();
    if (!display && !layout.displays.empty()) display = &layout.displays.front();
    if (!display) return nullptr;
    auto panel = std::make_unique<QWidget>();
    panel->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAutoFillBackground(true);
    QPalette colors = panel->palette();
    colors.setColor(QPalette::Window, QColor(255, 0, 255));
    panel->setPalette(colors);
    const Platform::Point topLeft = layout.rootPoint(display->bounds.origin());
    panel->setGeometry(int(topLeft.x), int(topLeft.y), int(display->bounds.width * layout.backingScale),
                       int(display->bounds.height * layout.backingScale));
    panel->winId();
    return panel;
}

} // namespace

QCoro::Task<bool> FacecamBubbleProofCLI::proveExclusion(std::filesystem::path dir) {
    const std::filesystem::path video = dir / "exclusion.mp4";
    Proof::removeQuietly(video);
    // Anywhere but on the X display (the offscreen platform, say) the panel would never be on screen and the proof
    // would pass for nothing.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr,
                     "facecam-bubble-proof: exclusion \u2014 the proof panel cannot be shown on the X display "
                     "(Qt platform %s)\n",
                     qPrintable(QGuiApplication::platformName()));
        co_return false;
    }
    std::unique_ptr<QWidget> panel = makeProofPanel();
    std::vector<uint32_t> excluded;
    if (panel) {
        excluded.push_back(uint32_t(panel->winId()));
        panel->show();
        panel->raise();
    }
    CaptureEngine::RecordingCoordinator coordinator(
        [excluded](CaptureEngine::CaptureOptions options, CaptureEngine::CaptureFailureHandler onFailure) {
            return CaptureEngine::ScreenCapturer::make(std::move(options), std::move(onFailure), excluded);
        },
        &Platform::HostClock::now);
    auto recording =
        coordinator.record(Proof::takeRequest(video, FacecamBubbleProofCLI::exclusionSeconds, false, false));
    Proof::Outcome outcome = co_await std::move(recording);
    if (panel) panel->hide();
    if (!outcome.as<Proof::Outcome::Completed>()) {
        std::fprintf(stderr, "facecam-bubble-proof: exclusion \u2014 recording did not complete (%s)\n",
                     Proof::describe(outcome).c_str());
        co_return false;
    }
    auto job = [video] { return meanFrameColor(video, FacecamBubbleProofCLI::sampleSecond); };
    auto sampling = Platform::runInPool(std::move(job));
    const std::optional<FacecamBubbleProofCLI::Color> mean = co_await std::move(sampling);
    if (!mean) {
        std::fputs("facecam-bubble-proof: exclusion \u2014 could not sample a recorded frame\n", stderr);
        co_return false;
    }
    const bool present = FacecamBubbleProofCLI::panelPresent(*mean);
    VerdictLine::printStep("facecam-bubble-proof",
                           fmt::format("exclusion \u2014 recorded frame mean RGB ({},{},{}); bubble panel "
                                       "(sharingType=.none) {} in the recording",
                                       mean->r, mean->g, mean->b, present ? "PRESENT" : "ABSENT"),
                           !present);
    co_return !present;
}

namespace {

// What showing and hiding the bubble does to the shared camera, over and over while the take's camera warms up.
QCoro::Task<int> showHideCycles(CaptureEngine::CameraSessionBroker* broker) {
    QElapsedTimer clock;
    clock.start();
    const qint64 deadlineMs = qint64(FacecamBubbleProofCLI::warmupWindowSeconds * 1000);
    int cycles = 0;
    while (clock.elapsed() < deadlineMs) {
        auto attaching = Proof::attachPreviewConsumer(broker);
        Proof::PreviewConsumer bubble = co_await std::move(attaching);
        auto showing = Proof::wait(0.13);
        co_await std::move(showing);
        Proof::detach(*broker, bubble);
        auto hidden = Proof::wait(0.11);
        co_await std::move(hidden);
        ++cycles;
    }
    co_return cycles;
}

} // namespace

QCoro::Task<bool> FacecamBubbleProofCLI::proveWarmup(std::filesystem::path dir, double duration) {
    const std::filesystem::path video = dir / "warmup.mp4";
    Proof::removeQuietly(video);
    Proof::removeQuietly(Proof::facecamMovie(video));
    CaptureEngine::RecordingCoordinator coordinator;
    auto take = coordinator.record(Proof::takeRequest(video, duration, true, true));
    auto cycling = showHideCycles(&CaptureEngine::CameraSessionBroker::shared());
    const int cycles = co_await std::move(cycling);
    Proof::Outcome outcome = co_await std::move(take);

    const auto* completed = outcome.as<Proof::Outcome::Completed>();
    if (!completed || !completed->artifacts.facecam) {
        std::fprintf(stderr,
                     "facecam-bubble-proof: warmup \u2014 TRIPPED: no facecam produced after %d show/hide cycles in "
                     "warmup (%s). Flag as ENGINE step: gate/serialize the preview re-attach through the broker until "
                     "the recorder's first frame lands.\n",
                     cycles, Proof::describe(outcome).c_str());
        co_return false;
    }
    const std::optional<int64_t> offset = completed->artifacts.facecamOffsetMs;
    const std::filesystem::path facecam = *completed->artifacts.facecam;
    auto job = [facecam] { return FacecamProbe::probe(facecam); };
    auto probing = Platform::runInPool(std::move(job));
    const FacecamProbe::Result probed = co_await std::move(probing);
    const bool pass = FacecamProbe::passes(probed, duration, offset);
    VerdictLine::printStep("facecam-bubble-proof",
                           fmt::format("warmup \u2014 {} show/hide cycles during cold warmup; facecam video={} "
                                       "dur={:.2f}s (offset {}, rec {:.1f}s)",
                                       cycles, probed.hasVideo ? "yes" : "NO", probed.duration,
                                       FacecamProbe::offsetText(offset), duration),
                           pass);
    if (!pass)
        std::fputs("facecam-bubble-proof: warmup \u2014 TRIPPED (facecam truncated/empty). Flag as ENGINE step; do "
                   "NOT paper over in the UI.\n",
                   stderr);
    co_return pass;
}

bool FacecamBubbleProofCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

FacecamBubbleProofCLI::Options FacecamBubbleProofCLI::options(const std::vector<std::string>& arguments) {
    Options options;
    const auto dir = DeveloperModeArguments::textOption(arguments, "--dir");
    if (dir) options.dir = DeveloperModeArguments::absoluteFolder(*dir);
    if (auto duration = DeveloperModeArguments::numberOption(arguments, "--duration"); duration && *duration >= 0)
        options.duration = *duration;
    return options;
}

std::optional<FacecamBubbleProofCLI::Color> FacecamBubbleProofCLI::sampleFromBytes(const QByteArray& output) {
    if (output.size() < 3) return std::nullopt;
    return Color{uint8_t(output[0]), uint8_t(output[1]), uint8_t(output[2])};
}

bool FacecamBubbleProofCLI::panelPresent(const Color& mean) { return mean.r >= 181 && mean.b >= 181 && mean.g <= 79; }

QCoro::Task<int> FacecamBubbleProofCLI::runProofs(std::filesystem::path dir, double duration) {
    auto excluding = proveExclusion(dir);
    const bool excluded = co_await std::move(excluding);
    switch (Proof::cameraAvailability()) {
    case Proof::CameraAvailability::notAuthorized:
        std::fputs("facecam-bubble-proof: warmup \u2014 camera not authorized; proof OWED on a granted rig\n", stderr);
        co_return 70;
    case Proof::CameraAvailability::noCamera:
        std::fputs("facecam-bubble-proof: warmup \u2014 no camera connected; proof OWED on a rig with a camera\n",
                   stderr);
        co_return 70;
    case Proof::CameraAvailability::available:
        break;
    }
    auto warming = proveWarmup(dir, duration);
    const bool warmedUp = co_await std::move(warming);
    co_return excluded&& warmedUp ? 0 : 70;
}

int FacecamBubbleProofCLI::run(const std::vector<std::string>& arguments) {
    const Options chosen = options(arguments);
    if (Platform::ScreenAccess::check().verdict != Platform::ScreenAccess::Verdict::granted) {
        std::fputs("facecam-bubble-proof: screen recording not authorized \u2014 cannot run\n", stderr);
        return 77;
    }
    const auto application = ModeApplication::make(ModeApplication::Kind::widgets);
    try {
        const auto folder = Proof::workFolder(chosen.dir, std::string(word));
        return TaskRunner::runToEnd<int>([&] { return runProofs(folder.written(), chosen.duration); });
    } catch (const Proof::FolderRefused& refusal) {
        std::fprintf(stderr, "facecam-bubble-proof: %s\n", refusal.what());
        return Proof::folderRefusedStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "facecam-bubble-proof: %s\n", error.what());
        return 70;
    }
}

} // namespace App
