#include "app/Modes/VerifyAreaCLI.h"

#include "CaptureEngine/Screen/AreaCapture.h"
#include "Platform/foundation/Async.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Screenshot.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/FrameComparison.h"
#include "app/Modes/VerdictLine.h"

#include <cmath>
#include <cstdio>

namespace App {
namespace {

QCoro::Task<QImage> cropReference(Platform::Rect globalRect, int width, int height) {
    auto job = [globalRect, width, height] { return Platform::X11Screenshot::capture(globalRect, width, height); };
    auto capturing = Platform::runInPool(std::move(job));
    QImage image = co_await std::move(capturing);
    co_return image;
}

Platform::Rect onDisplay(const Platform::Display& display, const Platform::Rect& local) {
    return {display.bounds.x + local.x, display.bounds.y + local.y, local.width, local.height};
}

// The requested display, or else the main one (the first when none is main).
int64_t verifiedDisplayIndex(std::optional<int64_t> requestedIndex, const std::vector<Platform::Display>& displays,
                             uint32_t mainID) {
    if (requestedIndex) return *requestedIndex;
    for (size_t i = 0; i < displays.size(); ++i)
        if (displays[i].id == mainID) return int64_t(i);
    return 0;
}

void printAreaPlan(int64_t index, const Platform::Display& display, uint32_t mainID,
                   const CaptureEngine::CaptureArea& area, const CaptureEngine::AreaCaptureGeometry& geometry) {
    const Platform::Rect& chosen = geometry.sourceRect;
    std::printf("verify-area: display index %lld id %u (main=%u)\n", static_cast<long long>(index), display.id, mainID);
    std::printf("verify-area: area (global) x %.0f y %.0f w %.0f h %.0f\n", area.x, area.y, area.width, area.height);
    std::printf("verify-area: sourceRect (points, top-left) x %.0f y %.0f w %.0f h %.0f \u2192 output %dx%d px\n",
                chosen.minX(), chosen.minY(), chosen.width, chosen.height, geometry.outputWidth, geometry.outputHeight);
}

// A screen that shows the same picture in both crops proves nothing either way: said before taking a movie.
int reportUndecidedArea(double mseReferences, const std::filesystem::path& outDir) {
    std::printf("verify-area: MSE CHOSEN-crop vs WRONG-crop reference : %.2f\n", mseReferences);
    std::printf("verify-area: AREA COHERENCE UNDECIDED \u2014 the screen shows the same picture in both crops, "
                "so it cannot tell them apart; show something that differs across the display and run again\n");
    std::printf("verify-area: artifacts in %s\n", outDir.c_str());
    std::fflush(stdout);
    return VerifyAreaCLI::indistinguishableStatus;
}

// Records the area, takes one frame of the movie and says which reference crop it matches; the exit status.
QCoro::Task<int> judgeRecordedArea(std::filesystem::path outDir, uint32_t displayID, CaptureEngine::CaptureArea area,
                                   QImage chosenReference, QImage wrongReference, double mseReferences) {
    const auto movie = outDir / "recorded-area.mp4";
    auto taking = FrameComparison::recordProofTake("verify-area", movie, displayID, area);
    std::optional<int> failed = co_await std::move(taking);
    if (failed) co_return *failed;

    const auto framePath = outDir / "recorded-frame.png";
    auto framing = FrameComparison::recordedFrame("verify-area", movie, framePath);
    QImage frame = co_await std::move(framing);
    if (frame.isNull()) co_return 70;
    const double mseChosen = FrameComparison::grayscaleMSE(frame, chosenReference);
    const double mseWrong = FrameComparison::grayscaleMSE(frame, wrongReference);
    std::printf("verify-area: MSE recorded-crop vs CHOSEN-crop reference : %.2f\n", mseChosen);
    std::printf("verify-area: MSE recorded-crop vs WRONG-crop  reference : %.2f\n", mseWrong);
    const VerifyAreaCLI::Outcome outcome = VerifyAreaCLI::outcome(mseChosen, mseWrong, mseReferences);
    std::printf("verify-area: closest match = %s crop\n", mseChosen < mseWrong ? "CHOSEN" : "WRONG");
    const bool pass = outcome == VerifyAreaCLI::Outcome::pass;
    VerdictLine::printVerdict("verify-area", "AREA COHERENCE", pass, "captured pixels ARE the requested crop",
                              "captured pixels do not match the requested crop");
    std::printf("verify-area: artifacts in %s\n", outDir.c_str());
    co_return pass ? 0 : 1;
}

QCoro::Task<int> verifyArea(std::optional<int64_t> requestedIndex, std::filesystem::path outDir) {
    auto reading = [] { return Platform::X11Displays::current(); };
    auto readingLayout = Platform::runInPool(std::move(reading));
    Platform::DisplayLayout layout = co_await std::move(readingLayout);
    const auto& displays = layout.displays;
    const uint32_t mainID = layout.mainDisplay() ? layout.mainDisplay()->id : 0;
    const int64_t index = verifiedDisplayIndex(requestedIndex, displays, mainID);
    if (index < 0 || index >= int64_t(displays.size())) {
        std::fprintf(stderr, "verify-area: index %lld out of range (found %zu displays)\n",
                     static_cast<long long>(index), displays.size());
        co_return 1;
    }
    const Platform::Display display = displays[size_t(index)];
    const Platform::Rect screen = display.frame;
    CaptureEngine::CaptureArea area{screen.minX() + screen.width * 0.25, screen.minY() + screen.height * 0.25,
                                    std::round(screen.width * 0.5), std::round(screen.height * 0.5)};
    auto geometry =
        CaptureEngine::AreaCaptureMapper::geometry(area, display.id, CaptureEngine::CaptureResolution::p1080, layout);
    if (!geometry) {
        std::fputs("verify-area: could not map the area to capture space\n", stderr);
        co_return 1;
    }
    printAreaPlan(index, display, mainID, area, *geometry);
    const Platform::Rect chosen = geometry->sourceRect;
    const Platform::Rect wrong = VerifyAreaCLI::wrongCrop(chosen);

    auto takingChosen = cropReference(onDisplay(display, chosen), geometry->outputWidth, geometry->outputHeight);
    QImage chosenReference = co_await std::move(takingChosen);
    FrameComparison::writePng(chosenReference, outDir / "ref-chosen.png");
    auto takingWrong = cropReference(onDisplay(display, wrong), geometry->outputWidth, geometry->outputHeight);
    QImage wrongReference = co_await std::move(takingWrong);
    FrameComparison::writePng(wrongReference, outDir / "ref-wrong.png");

    const double mseReferences = FrameComparison::grayscaleMSE(chosenReference, wrongReference);
    if (mseReferences < VerifyAreaCLI::indistinguishableReferences)
        co_return reportUndecidedArea(mseReferences, outDir);
    auto judging = judgeRecordedArea(outDir, display.id, area, chosenReference, wrongReference, mseReferences);
    co_return co_await std::move(judging);
}

} // namespace

bool VerifyAreaCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

int VerifyAreaCLI::run(const std::vector<std::string>& arguments) {
    return FrameComparison::runProof(std::string(word), &verifyArea, arguments,
                                     DeveloperModeArguments::absoluteFolder("build/area"));
}

VerifyAreaCLI::Outcome VerifyAreaCLI::outcome(double mseChosen, double mseWrong, double mseReferences) {
    if (mseReferences < indistinguishableReferences) return Outcome::indistinguishable;
    return passes(mseChosen, mseWrong) ? Outcome::pass : Outcome::fail;
}

Platform::Rect VerifyAreaCLI::wrongCrop(const Platform::Rect& chosen) {
    Platform::Rect wrong{std::max(0.0, chosen.minX() - chosen.width), std::max(0.0, chosen.minY() - chosen.height),
                         chosen.width, chosen.height};
    if (wrong == chosen) wrong.x = chosen.minX() + chosen.width;
    return wrong;
}

} // namespace App
