#pragma once

// The length of a caption text built word by word, as CaptionText::length counts the words joined by single
// spaces, without counting the whole text again for each word while the text stays simple: a block of plain words
// costs one short count per word instead of a count of the growing text.
//
// While every word is simple (CaptionText::simpleLength: each code point a cluster of its own in any company), a
// space and a word add exactly their code points. Anything else can merge across the join (a combining mark or
// joiner after the space, a prepended character before it) or take its clusters from the script of the text around
// it, further back than the last cluster, so from the first such word on the block is joined and counted whole, as
// before. A value; safe from any thread that owns it.

#include <cstdint>
#include <string>

namespace Editor {

class JoinedCaptionLength {
public:
    // The grapheme clusters of every text appended so far, joined with one space between neighbours.
    int64_t length() const { return m_length; }
    // Appends a text after a space (no space before the first) and returns the new length.
    int64_t append(const std::string& text);
    // Back to no texts.
    void clear();

private:
    int64_t m_length = 0;
    bool m_simple = true;
    // The joined texts, kept for the whole count once a text is not simple.
    std::string m_joined;
    bool m_hasText = false;
};

} // namespace Editor
