#pragma once

// The captions of a shared link: a WebVTT file of the caption blocks, and the language to label it with.

#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Timeline/TimelineCaptions.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Editor::ShareCaptions {

// The language tag with the most words over all transcripts (those of sources the timeline no longer plays too);
// "en-US" without transcripts. Of tags with equal counts the first in code point order wins. Pure.
std::string language(const TimelineCaptions& captions);

// Writes the WebVTT of the blocks to the file atomically and returns the language; nothing, and no file, when
// captions are off or there are no blocks. Throws Platform::FileError. Blocks on the disk.
std::optional<std::string> write(const std::filesystem::path& url, const std::vector<CaptionBlock>& blocks,
                                 const TimelineCaptions& captions);

} // namespace Editor::ShareCaptions
