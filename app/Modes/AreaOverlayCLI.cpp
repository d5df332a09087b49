#include "app/Modes/AreaOverlayCLI.h"

#include "CaptureEngine/Screen/AreaCapture.h"
#include "Platform/foundation/Async.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11Displays.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/FrameComparison.h"
#include "app/Modes/ModeApplication.h"
#include "app/Modes/TaskRunner.h"
#include "app/Overlays/AreaSelectionOverlayController.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace App {
namespace {

std::optional<std::pair<int, int>> probeDimensions(const std::filesystem::path& movie) {
    QProcess ffprobe;
    ffprobe.setStandardInputFile(QProcess::nullDevice());
    ffprobe.setStandardErrorFile(QProcess::nullDevice());
    ffprobe.start("/usr/bin/env",
                  {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of",
                   "csv=p=0:s=x", QString::fromStdString(movie.string())});
    if (!ffprobe.waitForStarted()) return std::nullopt;
    ffprobe.waitForFinished(-1);
    return AreaOverlayCLI::parseDimensions(QString::fromUtf8(ffprobe.readAllStandardOutput()).toStdString());
}

QCoro::Task<int> recordArea(CaptureEngine::CaptureArea area, uint32_t displayID, double seconds) {
    const std::filesystem::path folder = DeveloperModeArguments::absoluteFolder("build/area-overlay");
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path movie = folder / "recorded.mp4";
    auto taking = FrameComparison::recordProofTake(std::string(AreaOverlayCLI::word), movie, displayID, area, seconds);
    std::optional<int> failed = co_await std::move(taking);
    if (failed) co_return *failed;
    auto probing = [movie] { return probeDimensions(movie); };
    auto measuring = Platform::runInPool(std::move(probing));
    const std::optional<std::pair<int, int>> size = co_await std::move(measuring);
    if (size)
        std::printf("area-overlay: ACTUAL ffprobe output %dx%d px  \u2192  %s\n", size->first, size->second,
                    movie.c_str());
    else
        std::printf("area-overlay: recorded %s (install ffprobe to print actual dims)\n", movie.c_str());
    co_return 0;
}

void printPrediction(const CaptureEngine::CaptureArea& area, uint32_t displayID) {
    std::printf("area-overlay: CaptureArea (global points) x %.1f y %.1f w %.1f h %.1f  display %u\n", area.x, area.y,
                area.width, area.height, displayID);
    const auto geometry =
        CaptureEngine::AreaCaptureMapper::geometry(area, displayID, CaptureEngine::CaptureResolution::p1080);
    if (geometry) {
        const Platform::Rect& source = geometry->sourceRect;
        std::printf("area-overlay: sourceRect (display-local pt) x %.1f y %.1f w %.1f h %.1f \u2192 PREDICTED output "
                    "%dx%d px\n",
                    source.minX(), source.minY(), source.width, source.height, geometry->outputWidth,
                    geometry->outputHeight);
    }
    std::fflush(stdout);
}

} // namespace

bool AreaOverlayCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

double AreaOverlayCLI::duration(const std::vector<std::string>& arguments) {
    const std::optional<double> given = DeveloperModeArguments::numberOption(arguments, "--duration");
    return given && *given > 0 ? *given : defaultDuration;
}

std::optional<std::pair<int, int>> AreaOverlayCLI::parseDimensions(const std::string& text) {
    const QStringList pieces = QString::fromStdString(text).trimmed().split('x', Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    bool wide = false, high = false;
    const int width = pieces[0].toInt(&wide), height = pieces[1].toInt(&high);
    if (!wide || !high || pieces[0].front() == '+' || pieces[0].front() == '-' || pieces[1].front() == '+' ||
        pieces[1].front() == '-')
        return std::nullopt;
    return std::pair{width, height};
}

int AreaOverlayCLI::run(const std::vector<std::string>& arguments) {
    const double seconds = duration(arguments);
    const auto application = ModeApplication::make(ModeApplication::Kind::widgets);
    Platform::DisplayLayout layout;
    try {
        layout = Platform::X11Displays::current();
    } catch (const Platform::X11Error& error) {
        std::fprintf(stderr, "area-overlay: %s\n", error.what());
        return 70;
    }
    int code = 0;
    std::unique_ptr<AreaSelectionOverlayController> overlay;
    overlay = std::make_unique<AreaSelectionOverlayController>(
        [&](CaptureEngine::CaptureArea area, uint32_t displayID) {
            overlay.release()->deleteLater();
            printPrediction(area, displayID);
            QTimer::singleShot(0, [&code, area, displayID, seconds] {
                try {
                    code = TaskRunner::runToEnd<int>([&] { return recordArea(area, displayID, seconds); });
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "area-overlay: %s\n", error.what());
                    code = 70;
                }
                QCoreApplication::quit();
            });
        },
        [&] {
            overlay.release()->deleteLater();
            std::printf("area-overlay: cancelled \u2014 NOTHING recorded (only Start Recording captures).\n");
            code = 0;
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        });
    overlay->present(layout);
    QApplication::exec();
    return code;
}

} // namespace App
