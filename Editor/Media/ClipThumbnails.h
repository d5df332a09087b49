#pragma once

// One frame of the recording or of an added video, for the clip strip of the timeline: upright as a viewer sees it
// (a movie recorded turned is turned back), scaled down to fit the strip, taken from within half a second of the
// asked time. Nothing is cached: each call decodes afresh, so a replaced file is seen at once.

#include "Editor/Timeline/TimelineSources.h"

#include <QCoroTask>
#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Editor::ClipThumbnails {

// The movie a clip of `sourceID` plays: the recording for none, else the added video source of that id beside it.
// None for an id that no source has any more (even when its file is still on disk) or whose name cannot be formed.
std::optional<std::filesystem::path> movie(const std::filesystem::path& screenVideo,
                                           const std::vector<TimelineSource>& sources,
                                           const std::optional<std::string>& sourceID);

// The largest size that keeps `size`'s aspect within `maxHeight` high and 4 × `maxHeight` wide; a picture that
// fits already, and any `maxHeight` that is not a positive number (no limit), keep their size.
QSize fittedSize(QSize size, double maxHeight);

// The frame at `sourceTime` seconds of the movie (a time before 0 counts as 0), sized by `fittedSize`. None when the
// movie is missing or unreadable or no frame lies within 0.5 s of the time. Decodes, so it blocks; any thread.
std::optional<QImage> grab(const std::filesystem::path& movie, double sourceTime, double maxHeight);

// `grab` on a background thread of lowered priority; the caller only awaits.
QCoro::Task<std::optional<QImage>> load(std::filesystem::path movie, double sourceTime, double maxHeight);

} // namespace Editor::ClipThumbnails
