#include "app/Recorder/RecordingOutputName.h"

#include "Platform/files/TakeCompanions.h"
#include "app/Common/FreeName.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace App::RecordingOutputName {
namespace {

bool anyPartExists(const std::filesystem::path& folder, const std::string& base) {
    const auto& companions = Platform::takeCompanions;
    const std::array<std::string_view, 4> suffixes = {".mp4", companions.marker, companions.facecam,
                                                      companions.cursorTelemetry};
    // A folder that cannot be read says nothing here; the capture engine then reports what it finds.
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view suffix) {
        return FreeName::occupied(folder / (base + std::string(suffix)));
    });
}

} // namespace

std::string baseName(Platform::Date startedAt) {
    std::string date = Platform::formatIso8601(startedAt);
    std::replace(date.begin(), date.end(), ':', '-');
    return "Recording " + date;
}

std::filesystem::path freePath(const std::filesystem::path& folder, Platform::Date startedAt) {
    const std::string base = baseName(startedAt);
    auto taken = [&](const std::string& candidate) { return anyPartExists(folder, candidate); };
    // Past every number the capture engine refuses the first name and says why.
    return folder / (FreeName::first(base, taken).value_or(base) + ".mp4");
}

} // namespace App::RecordingOutputName
