#include "Editor/Captions/CaptionBlock.h"

#include "Editor/Foundation/CaptionText.h"

namespace Editor {

std::string CaptionBlock::text() const {
    std::vector<std::string> texts;
    texts.reserve(words.size());
    for (const auto& word : words) texts.push_back(word.text);
    return CaptionText::joined(texts);
}

} // namespace Editor
