#include "app/Library/ProjectLibraryFixtures.h"

#include <QDateTime>

namespace App::ProjectLibraryFixtures {

namespace {

struct Sample {
    const char* id;
    const char* title;
    int ageSeconds;
    const char* sourceName;
    double durationSeconds;
    int64_t sizeBytes;
    int width;
    int height;
    std::optional<int> views;
    bool hasLiveLink;
    const char* interruptedCause;
};

ProjectLibraryEntry entryFor(const Sample& sample) {
    ProjectLibraryEntry entry;
    entry.id = sample.id;
    entry.title = sample.title;
    LibraryDate made = now() - std::chrono::seconds(sample.ageSeconds);
    entry.createdAt = made;
    entry.updatedAt = made;
    entry.sourceName = sample.sourceName;
    entry.durationSeconds = sample.durationSeconds;
    entry.sizeBytes = sample.sizeBytes;
    entry.pixelWidth = sample.width;
    entry.pixelHeight = sample.height;
    entry.views = sample.views;
    entry.hasLiveLink = sample.hasLiveLink;
    if (sample.interruptedCause) entry.interruptedCause = sample.interruptedCause;
    return entry;
}

} // namespace

LibraryDate now() {
    static const LibraryDate instant = [] {
        QDateTime local(QDate(2026, 8, 9), QTime(14, 16), Qt::LocalTime);
        return LibraryDate(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
    }();
    return instant;
}

const std::vector<ProjectLibraryEntry>& entries() {
    static const std::vector<ProjectLibraryEntry> made = [] {
        const Sample samples[] = {
            {"p-checkout", "Checkout bug \u2014 repro for #4821", 120, "Display", 272, 198'000'000, 1512, 982,
             std::nullopt, false, "the system reclaimed disk space"},
            {"p-sprint", "Sprint demo \u2014 dashboard v2", 3'600, "Display", 374, 342'000'000, 2560, 1440, 12, true,
             nullptr},
            {"p-zorla", "Reply to Zorla \u2014 API pagination", 90'000, "Area", 123, 88'000'000, 1512, 982, 3, true,
             nullptr},
            {"p-figma", "Figma handoff \u2014 settings flow", 93'600, "Window", 527, 512'000'000, 1512, 982,
             std::nullopt, false, nullptr},
            {"p-standup", "Standup \u2014 Tuesday blockers", 432'000, "Display", 200, 140'000'000, 1920, 1080,
             std::nullopt, false, nullptr},
            {"p-onboarding", "Onboarding flow feedback", 864'000, "Display", 358, 276'000'000, 1512, 982, 41, true,
             nullptr},
            {"p-extra", "Weekly sync \u2014 hiring", 1'036'800, "Display", 640, 410'000'000, 1512, 982, std::nullopt,
             false, nullptr},
        };
        std::vector<ProjectLibraryEntry> list;
        for (const auto& sample : samples) list.push_back(entryFor(sample));
        return list;
    }();
    return made;
}

const std::vector<std::pair<std::string, ProjectLibraryViewState>>& states() {
    static const std::vector<std::pair<std::string, ProjectLibraryViewState>> made = [] {
        ProjectLibraryToast toast{"Recording interrupted \u2014 saved everything up to 4:32",
                                  "The system reclaimed disk space and ended the capture. Every frame before that is "
                                  "safe on disk.",
                                  "p-checkout", true};
        auto state = [](const std::vector<ProjectLibraryEntry>& list, std::optional<ProjectLibraryToast> notice,
                        const std::string& search = "") {
            return ProjectLibraryViewState::make(list, search, now(), notice, LibrarySort::newestFirst);
        };
        return std::vector<std::pair<std::string, ProjectLibraryViewState>>{
            {"full", state(entries(), std::nullopt)},
            {"interrupted-toast", state(entries(), toast)},
            {"empty", state({}, std::nullopt)},
            {"no-match", state(entries(), std::nullopt, "quarterly")},
        };
    }();
    return made;
}

} // namespace App::ProjectLibraryFixtures
