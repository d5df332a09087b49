#pragma once

// Where a new take is written: "Recording " and the UTC start time in ISO 8601 with every ":" made "-", then
// ".mp4", in the save folder ("Recording 2026-03-14T09-26-53Z.mp4"). A take started within the same second as an
// earlier one would get the name of that earlier take, which the capture engine refuses to overwrite; it gets
// " 2", " 3", … before the extension instead, so the second start records rather than fails.

#include "Platform/foundation/Iso8601.h"

#include <filesystem>
#include <string>

namespace App::RecordingOutputName {

// "Recording 2026-03-14T09-26-53Z"
std::string baseName(Platform::Date startedAt);

// The first name in `folder` of which neither the movie nor any of its companions (marker, facecam movie, cursor
// telemetry) exists. Reads the folder; blocks briefly.
std::filesystem::path freePath(const std::filesystem::path& folder, Platform::Date startedAt);

} // namespace App::RecordingOutputName
