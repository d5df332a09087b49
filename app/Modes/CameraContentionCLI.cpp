#include "app/Modes/CameraContentionCLI.h"

#include "CaptureEngine/Camera/CameraSessionBroker.h"
#include "Platform/foundation/Async.h"
#include "Platform/portal/ScreenAccess.h"
#include "app/Modes/DeveloperMode.h"
#include "app/Modes/DeveloperModeArguments.h"
#include "app/Modes/FacecamProbe.h"
#include "app/Modes/FacecamProofSupport.h"
#include "app/Modes/ModeApplication.h"
#include "app/Modes/TaskRunner.h"
#include "app/Modes/VerdictLine.h"

#include <QCoreApplication>

#include <fmt/format.h>

#include <clocale>
#include <cstdio>

namespace App {
namespace Proof = FacecamProofSupport;

namespace {
constexpr int maxContentionCycles = 1000;

FacecamProbe::Result probeFacecam(const std::filesystem::path& movie) {
    return FacecamProbe::probe(movie, [](const std::string& reason) {
        std::fprintf(stderr, "facecam-contention: ffprobe launch failed: %s\n", reason.c_str());
    });
}

QCoro::Task<FacecamProbe::Result> measureFacecam(std::filesystem::path movie) {
    auto job = [movie] { return probeFacecam(movie); };
    auto probing = Platform::runInPool(std::move(job));
    FacecamProbe::Result result = co_await std::move(probing);
    co_return result;
}

// The discard proof: a real facecam exists mid-take, and discarding the take removes both movies.
QCoro::Task<bool> proveRealFacecamDiscard(std::filesystem::path dir) {
    const std::filesystem::path video = dir / "discard-real.mp4";
    const std::filesystem::path facecam = Proof::facecamMovie(video);
    Proof::removeQuietly(facecam);
    Proof::removeQuietly(video);
    CaptureEngine::RecordingCoordinator coordinator;
    auto take = coordinator.record(Proof::takeRequest(video, 30.0, true, true));
    auto pausing = Proof::wait(2.5);
    co_await std::move(pausing);
    std::error_code ignored;
    const bool presentMidRecord = std::filesystem::exists(facecam, ignored);
    auto discarding = coordinator.discard();
    co_await std::move(discarding);
    co_await std::move(take);
    const bool removed = !std::filesystem::exists(facecam, ignored) && !std::filesystem::exists(video, ignored);
    const bool pass = presentMidRecord && removed;
    VerdictLine::printStep("facecam-contention",
                           fmt::format("real-facecam discard \u2014 present mid-record={}, removed after discard={}",
                                       presentMidRecord, removed),
                           pass);
    co_return pass;
}

// Four rounds of a further preview token held 0.15 s and freed 0.12 s: they only raise and lower the broker's
// count of camera consumers while the take runs.
QCoro::Task<void> tokenRounds(CaptureEngine::CameraSessionBroker* broker) {
    for (int round = 0; round < 4; ++round) {
        auto attaching = Proof::attachToken(broker);
        auto token = co_await std::move(attaching);
        auto holding = Proof::wait(0.15);
        co_await std::move(holding);
        if (token) broker->release(token);
        auto freeing = Proof::wait(0.12);
        co_await std::move(freeing);
    }
}

struct ContentionCycle {
    bool passed = false;
    std::optional<int64_t> offset; // the facecam's, when the take had one
};

// One take with a preview consumer attached: odd cycles start the take first, even ones the preview. Token rounds
// run while it records; then the facecam movie is measured against the take's length.
QCoro::Task<ContentionCycle> runContentionCycle(CaptureEngine::CameraSessionBroker* broker, std::filesystem::path dir,
                                                double duration, int n) {
    const bool isRecorderFirst = n % 2 == 1;
    const std::filesystem::path video = dir / ("contention-" + std::to_string(n) + ".mp4");
    Proof::removeQuietly(video);
    Proof::removeQuietly(Proof::facecamMovie(video));
    CaptureEngine::RecordingCoordinator coordinator;
    std::optional<QCoro::Task<Proof::Outcome>> take;
    Proof::PreviewConsumer consumer;
    if (isRecorderFirst) {
        take.emplace(coordinator.record(Proof::takeRequest(video, duration, true, true)));
        auto pausing = Proof::wait(0.5);
        co_await std::move(pausing);
        auto attaching = Proof::attachPreviewConsumer(broker);
        consumer = co_await std::move(attaching);
    } else {
        auto attaching = Proof::attachPreviewConsumer(broker);
        consumer = co_await std::move(attaching);
        auto before = Proof::wait(0.4);
        co_await std::move(before);
        take.emplace(coordinator.record(Proof::takeRequest(video, duration, true, true)));
        auto after = Proof::wait(0.5);
        co_await std::move(after);
    }
    auto rounds = tokenRounds(broker);
    co_await std::move(rounds);
    Proof::Outcome outcome = co_await std::move(*take);
    Proof::detach(*broker, consumer);

    const auto* completed = outcome.as<Proof::Outcome::Completed>();
    if (!completed || !completed->artifacts.facecam) {
        std::fprintf(stderr, "facecam-contention: cycle %d produced no facecam (outcome %s)\n", n,
                     Proof::describe(outcome).c_str());
        co_return ContentionCycle{};
    }
    const std::optional<int64_t> offset = completed->artifacts.facecamOffsetMs;
    auto measuring = measureFacecam(*completed->artifacts.facecam);
    const FacecamProbe::Result probed = co_await std::move(measuring);
    const bool pass = FacecamProbe::passes(probed, duration, offset);
    VerdictLine::printStep("facecam-contention",
                           fmt::format("cycle {} [{}] video={} dur={:.2f}s (rec {:.1f}s) offset={}", n,
                                       isRecorderFirst ? "recorder-first" : "preview-first",
                                       probed.hasVideo ? "yes" : "NO", probed.duration, duration,
                                       FacecamProbe::offsetText(offset)),
                           pass);
    co_return ContentionCycle{pass, offset};
}

// Prints both orders' offsets and whether any leaked a preview's frame time into the recording; false when one did.
bool reportContentionOffsets(const std::vector<int64_t>& recorderFirst, const std::vector<int64_t>& previewFirst) {
    std::printf("%s\n", CameraContentionCLI::summary("recorder-first", recorderFirst).c_str());
    std::printf("%s\n", CameraContentionCLI::summary("preview-first", previewFirst).c_str());
    std::vector<int64_t> all = recorderFirst;
    all.insert(all.end(), previewFirst.begin(), previewFirst.end());
    if (CameraContentionCLI::leaked(all)) {
        std::fputs("facecam-contention: NEGATIVE offset \u2014 preview PTS leaked into the recorded timeline\n",
                   stderr);
        return false;
    }
    std::puts("facecam-contention: no preview PTS leaked into the recorded timeline (no negative offsets)");
    return true;
}

} // namespace

bool CameraContentionCLI::shouldRun(const std::vector<std::string>& arguments) { return claimsWord(arguments, word); }

CameraContentionCLI::Options CameraContentionCLI::options(const std::vector<std::string>& arguments) {
    Options options;
    const auto dir = DeveloperModeArguments::textOption(arguments, "--dir");
    if (dir) options.dir = DeveloperModeArguments::absoluteFolder(*dir);
    if (auto duration = DeveloperModeArguments::numberOption(arguments, "--duration"); duration && *duration >= 0)
        options.duration = *duration;
    if (auto cycles = DeveloperModeArguments::wholeNumberOption(arguments, "--cycles");
        cycles && *cycles >= 1 && *cycles <= maxContentionCycles)
        options.cycles = int(*cycles);
    return options;
}

std::string CameraContentionCLI::summary(const std::string& label, const std::vector<int64_t>& offsets) {
    std::string text = "facecam-contention: offset " + label + ": ";
    if (offsets.empty()) return text + "none";
    for (size_t i = 0; i < offsets.size(); ++i) text += (i ? ", " : "") + FacecamProbe::offsetText(offsets[i]);
    return text;
}

bool CameraContentionCLI::leaked(const std::vector<int64_t>& offsets) {
    for (int64_t offset : offsets)
        if (offset < leakLimitMs) return true;
    return false;
}

QCoro::Task<int> CameraContentionCLI::runContention(std::filesystem::path dir, double duration, int cycles) {
    CaptureEngine::CameraSessionBroker* broker = &CaptureEngine::CameraSessionBroker::shared();
    std::vector<int64_t> recorderFirst, previewFirst;
    bool allPassed = true;
    for (int n = 1; n <= cycles; ++n) {
        const bool isRecorderFirst = n % 2 == 1;
        auto running = runContentionCycle(broker, dir, duration, n);
        const ContentionCycle cycle = co_await std::move(running);
        allPassed = allPassed && cycle.passed;
        if (cycle.offset) (isRecorderFirst ? recorderFirst : previewFirst).push_back(*cycle.offset);
    }
    allPassed = reportContentionOffsets(recorderFirst, previewFirst) && allPassed;
    std::fflush(stdout);
    auto discarding = proveRealFacecamDiscard(dir);
    const bool discardPassed = co_await std::move(discarding);
    const bool pass = allPassed && discardPassed;
    std::printf("facecam-contention: %s\n", pass ? "ALL PASS" : "FAILURES ABOVE");
    std::fflush(stdout);
    co_return pass ? 0 : 70;
}

int CameraContentionCLI::run(const std::vector<std::string>& arguments) {
    const Options chosen = options(arguments);
    switch (Proof::cameraAvailability()) {
    case Proof::CameraAvailability::notAuthorized:
        std::fputs("facecam-contention: camera not authorized \u2014 cannot run the contention proof\n", stderr);
        return 77;
    case Proof::CameraAvailability::noCamera:
        std::fputs("facecam-contention: no camera connected \u2014 cannot run the contention proof\n", stderr);
        return 77;
    case Proof::CameraAvailability::available:
        break;
    }
    if (Platform::ScreenAccess::check().verdict != Platform::ScreenAccess::Verdict::granted) {
        std::fputs("facecam-contention: screen recording not authorized \u2014 cannot run\n", stderr);
        return 77;
    }
    const auto application = ModeApplication::make(ModeApplication::Kind::core);
    try {
        const auto folder = Proof::workFolder(chosen.dir, std::string(word));
        return TaskRunner::runToEnd<int>(
            [&] { return runContention(folder.written(), chosen.duration, chosen.cycles); });
    } catch (const Proof::FolderRefused& refusal) {
        std::fprintf(stderr, "facecam-contention: %s\n", refusal.what());
        return Proof::folderRefusedStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "facecam-contention: %s\n", error.what());
        return 70;
    }
}

} // namespace App
