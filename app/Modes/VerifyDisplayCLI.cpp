#include "app/Modes/VerifyDisplayCLI.h"

#include "Platform/foundation/Async.h"
#include "Platform/x11/X11Displays.h"
#include "Platform/x11/X11Screenshot.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/FrameComparison.h"
#include "app/Modes/VerdictLine.h"

#include <cstdio>

namespace App {
namespace {

constexpr int referenceWidth = 640;

QCoro::Task<QImage> referenceImage(Platform::Display display) {
    const double width = std::max(display.frame.width, 1.0);
    const int height = std::max(1, int(display.frame.height * referenceWidth / width));
    const uint32_t id = display.id;
    auto job = [id, height] { return Platform::X11Screenshot::captureDisplay(id, referenceWidth, height); };
    auto capturing = Platform::runInPool(std::move(job));
    QImage image = co_await std::move(capturing);
    co_return image;
}

size_t defaultIndex(const Platform::DisplayLayout& layout) {
    const Platform::Display* main = layout.mainDisplay();
    for (size_t i = 0; i < layout.displays.size(); ++i)
        if (!main || layout.displays[i].id != main->id) return i;
    return 1;
}

QCoro::Task<int> verifyDisplay(std::optional<int64_t> requestedIndex, std::filesystem::path outDir) {
    auto reading = [] { return Platform::X11Displays::current(); };
    auto readingLayout = Platform::runInPool(std::move(reading));
    Platform::DisplayLayout layout = co_await std::move(readingLayout);
    const auto& displays = layout.displays;
    if (displays.size() < 2) {
        std::fprintf(stderr, "verify-display: need \u22652 displays connected; found %zu\n", displays.size());
        co_return 1;
    }
    const uint32_t mainID = layout.mainDisplay() ? layout.mainDisplay()->id : 0;
    const int64_t index = requestedIndex.value_or(int64_t(defaultIndex(layout)));
    if (index < 0 || index >= int64_t(displays.size())) {
        std::fprintf(stderr, "verify-display: index %lld out of range\n", static_cast<long long>(index));
        co_return 1;
    }
    const Platform::Display chosen = displays[size_t(index)];
    std::printf("verify-display: targeting index %lld, displayID %u (main=%u)\n", static_cast<long long>(index),
                chosen.id, mainID);

    std::vector<VerifyDisplayCLI::Reference> references;
    for (size_t i = 0; i < displays.size(); ++i) {
        auto capturing = referenceImage(displays[i]);
        QImage image = co_await std::move(capturing);
        FrameComparison::writePng(
            image, outDir / ("ref-index" + std::to_string(i) + "-id" + std::to_string(displays[i].id) + ".png"));
        references.push_back({displays[i].id, std::move(image)});
    }

    const auto movie = outDir / ("recorded-id" + std::to_string(chosen.id) + ".mp4");
    auto taking = FrameComparison::recordProofTake("verify-display", movie, chosen.id, std::nullopt);
    std::optional<int> failed = co_await std::move(taking);
    if (failed) co_return *failed;

    const auto framePath = outDir / ("recorded-frame-id" + std::to_string(chosen.id) + ".png");
    auto framing = FrameComparison::recordedFrame("verify-display", movie, framePath);
    QImage frame = co_await std::move(framing);
    if (frame.isNull()) co_return 70;

    std::puts("verify-display: MSE of recorded frame vs each display reference (lower = more similar):");
    auto matches = VerifyDisplayCLI::matches(frame, references);
    for (const auto& match : matches)
        std::printf("  index %zu id %u : MSE %.2f%s\n", match.index, match.displayID, match.mse,
                    match.displayID == chosen.id ? "  \u2190 chosen" : "");
    const auto best = VerifyDisplayCLI::closest(matches);
    std::printf("verify-display: closest match = id %u; chosen = id %u\n", best.displayID, chosen.id);
    const bool pass = best.displayID == chosen.id;
    VerdictLine::printVerdict("verify-display", "RULE 12", pass, "captured display IS the chosen one",
                              "captured pixels do not match the chosen display");
    std::printf("verify-display: artifacts in %s\n", outDir.c_str());
    co_return pass ? 0 : 1;
}

} // namespace

bool VerifyDisplayCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

int VerifyDisplayCLI::run(const std::vector<std::string>& arguments) {
    return FrameComparison::runProof(std::string(word), &verifyDisplay, arguments,
                                     DeveloperModeArguments::absoluteFolder("build/rule12"));
}

std::vector<VerifyDisplayCLI::Match> VerifyDisplayCLI::matches(const QImage& frame,
                                                               const std::vector<Reference>& references) {
    std::vector<Match> list;
    for (size_t i = 0; i < references.size(); ++i)
        list.push_back({references[i].displayID, i, FrameComparison::grayscaleMSE(frame, references[i].image)});
    return list;
}

VerifyDisplayCLI::Match VerifyDisplayCLI::closest(const std::vector<Match>& matches) {
    Match best = matches.empty() ? Match{} : matches.front();
    for (const Match& match : matches)
        if (match.mse < best.mse) best = match;
    return best;
}

} // namespace App
