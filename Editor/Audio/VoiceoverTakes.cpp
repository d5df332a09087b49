#include "Editor/Audio/VoiceoverTakes.h"

#include "Editor/Audio/VoiceoverTakeMarker.h"
#include "Editor/Project/ProjectSourceFiles.h"
#include "Platform/files/FileWriting.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <set>
#include <system_error>

namespace Editor::VoiceoverTakes {
namespace {

namespace fs = std::filesystem;

// "+4", "-2", "03": a sign, then ASCII digits only; nothing for anything else or a value beyond 64 bits.
std::optional<int64_t> takeNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated towards the sign so that the lowest 64-bit number is reachable too.
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        if (!negative && value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::nullopt;
        if (negative && value < (std::numeric_limits<int64_t>::min() + digit) / 10) return std::nullopt;
        value = value * 10 + (negative ? -digit : digit);
    }
    return value;
}

bool existsWithoutFollowing(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

std::string nextName(const TimelineEditSnapshot& snapshot) {
    int64_t highest = 0;
    for (const TimelineAudioSource& source : snapshot.audioSources) {
        if (source.kind != TimelineAudioSource::Kind::voiceover) continue;
        std::string_view name = source.displayName;
        if (name.substr(0, namePrefix.size()) != namePrefix) continue;
        if (auto number = takeNumber(name.substr(namePrefix.size()))) highest = std::max(highest, *number);
    }
    int64_t next = highest == std::numeric_limits<int64_t>::max() ? highest : highest + 1;
    return std::string(namePrefix) + std::to_string(next);
}

std::string randomSourceID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove('-').left(8).toLower().toStdString();
}

std::optional<fs::path> soundFile(const fs::path& primary, const std::string& sourceID) {
    TimelineAudioSource source{sourceID, TimelineAudioSource::Kind::voiceover, "m4a", {}};
    return ProjectSourceFiles::audioFile(primary, source);
}

std::string freshSourceID(const TimelineEditSnapshot& snapshot, const fs::path& primary,
                          const std::function<std::string()>& draw) {
    std::set<std::string> taken;
    for (const TimelineAudioSource& source : snapshot.audioSources) taken.insert(source.id);
    for (const TimelineSource& source : snapshot.sources) taken.insert(source.id);
    while (true) {
        std::string candidate = draw();
        if (taken.count(candidate)) continue;
        auto file = soundFile(primary, candidate);
        if (!file || existsWithoutFollowing(*file)) continue;
        return candidate;
    }
}

VoiceoverTakePlan plan(const TimelineEditSnapshot& snapshot, const fs::path& primary, double time,
                       const std::function<std::string()>& draw) {
    if (!ProjectSourceFiles::stem(primary, ProjectSourceFiles::primaryKey))
        throw Platform::FileError("plan a voiceover take beside", primary, EINVAL);
    VoiceoverTakePlan plan;
    plan.sourceID = freshSourceID(snapshot, primary, draw);
    plan.name = nextName(snapshot);
    plan.fileURL = *soundFile(primary, plan.sourceID);
    plan.markerURL = *ProjectSourceFiles::takeMarker(primary, plan.sourceID);
    plan.start = time >= 0 ? time : 0; // NaN compares false: 0
    plan.markerData = VoiceoverTakeMarker{plan.name, plan.start}.encoded();
    return plan;
}

std::string recoveredMessage(const std::string& name) {
    return "Recovered " + name + " from an interrupted recording.";
}

std::string givenUpMessage(const std::string& name) {
    return name + " was interrupted before any of it reached the disk " +
           "(under about 1.5 seconds), so it can't be recovered.";
}

bool inheritsVoiceCleanup(const TimelineEditSnapshot& snapshot, const std::string& sourceID) {
    const auto& sources = snapshot.audioSources;
    for (auto source = sources.get().rbegin(); source != sources.get().rend(); ++source) {
        if (source->kind != TimelineAudioSource::Kind::voiceover || source->id == sourceID) continue;
        bool onVoiceRow = false;
        bool cleaned = false;
        for (const TimelineAudioClip& clip : snapshot.audioClips) {
            if (clip.source != source->id) continue;
            onVoiceRow = true;
            cleaned = cleaned || clip.voiceCleanup == true;
        }
        if (onVoiceRow) return cleaned;
    }
    return false;
}

QCoro::Task<bool> removeMarkersOnceSaved(std::function<QCoro::Task<bool>()> save, std::vector<fs::path> markers) {
    auto saving = save();
    bool saved = co_await std::move(saving);
    if (!saved) co_return false;
    for (const fs::path& marker : markers) {
        std::error_code ignored;
        fs::remove(marker, ignored);
    }
    co_return true;
}

} // namespace Editor::VoiceoverTakes
