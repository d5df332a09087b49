#include "Editor/Foundation/JoinedCaptionLength.h"

#include "Editor/Foundation/CaptionText.h"

namespace Editor {

int64_t JoinedCaptionLength::append(const std::string& text) {
    if (m_hasText) m_joined += ' ';
    m_joined += text;
    const auto simple = m_simple ? CaptionText::simpleLength(text) : std::nullopt;
    if (simple)
        m_length += (m_hasText ? 1 : 0) + *simple;
    else
        m_length = CaptionText::length(m_joined);
    m_simple = simple.has_value();
    m_hasText = true;
    return m_length;
}

void JoinedCaptionLength::clear() {
    m_length = 0;
    m_simple = true;
    m_joined.clear();
    m_hasText = false;
}

} // namespace Editor
