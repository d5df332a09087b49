#include "app/Recorder/RecordingOutputName.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace App::RecordingOutputName {
namespace {

bool anyPartExists(const std::filesystem::path& folder, const std::string& base) {
    static const std::array<const char*, 4> suffixes = {".mp4", ".recording", ".facecam.mov", ".cursor.json"};
    std::error_code error;
    return std::any_of(suffixes.begin(), suffixes.end(), [&](const char* suffix) {
        auto type = std::filesystem::symlink_status(folder / (base + suffix), error).type();
        // A folder that cannot be read says nothing here; the capture engine then reports what it finds.
        return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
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
    std::string candidate = base;
    for (int n = 2; anyPartExists(folder, candidate); ++n) candidate = base + " " + std::to_string(n);
    return folder / (candidate + ".mp4");
}

} // namespace App::RecordingOutputName
