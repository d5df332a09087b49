#pragma once

// Retyping caption words, the one part of the caption layout that the timeline's own edits need: it changes the
// words of the timeline's captions and places nothing, so it depends on no edit plan. CaptionLayout.h includes
// it with the rest of the layout.
//
// A pure function over values: safe from any thread. Lengths count user-perceived characters.

#include "Editor/Timeline/TimelineCaptions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Editor::CaptionLayout {

// The captions with the words `words` of transcript `transcript` retyped as `text`: the text's white-space
// separated tokens share the words' time span in proportion to their lengths (an all-space text removes the
// words). None when a position is invalid or the tokens are the words as they are.
std::optional<TimelineCaptions> replacing(int64_t transcript, CaptionWordRange words, const std::string& text,
                                          const TimelineCaptions& captions);

} // namespace Editor::CaptionLayout
