#pragma once

// The captions of a shared video as a WebVTT file: one cue per caption block, its lines as the cue's lines, and a
// timestamp tag before each later word that says when it is spoken. A comment line carries the caption style so
// the player of a shared link can draw the captions as the project does.
//
// The text is plain UTF-8 with line feeds only. A word's text may come from a cache file beside the recording,
// so it is made into one line (control characters and line or paragraph separators become spaces) and escaped
// before it is written: no word can end its cue, start another block or open a tag.

#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Timeline/TimelineCaptions.h"

#include <string>
#include <vector>

namespace Editor::CaptionWebVTT {

// A block that would end at or before its start once clipped to the next block's start is left out; the cues
// keep their block positions as numbers.
std::string make(const std::vector<CaptionBlock>& blocks, TimelineCaptionStyle style);
// "HH:MM:SS.mmm" with as many hour digits as needed; a negative time is 0.
std::string timestamp(double seconds);

} // namespace Editor::CaptionWebVTT
