#include "Platform/foundation/NameFromWords.h"

#include <algorithm>
#include <climits>

namespace Platform::NameFromWords {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes of a control at `at` (0 when none starts there), from its UTF-8 form: C0 and DEL are one byte, C1
// (U+0080–U+009F) and the Arabic letter mark (U+061C) two, the other bidirectional controls (U+200E, U+200F,
// U+202A–U+202E, U+2066–U+2069) three.
std::size_t controlLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x20 || lead == 0x7F) return 1;
    if (lead == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;
    if (lead == 0xD8 && byte(1) == 0x9C) return 2;
    if (lead != 0xE2) return 0;
    const unsigned char last = byte(2);
    if (byte(1) == 0x80 && (last == 0x8E || last == 0x8F || (last >= 0xAA && last <= 0xAE))) return 3;
    if (byte(1) == 0x81 && last >= 0xA6 && last <= 0xA9) return 3;
    return 0;
}

} // namespace

std::string withoutControls(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t control = controlLength(text, at);
        if (control == 0) kept.push_back(text[at]);
        at += std::max<std::size_t>(control, 1);
    }
    return kept;
}

std::string fitted(std::string_view base, std::string_view tail, std::size_t limit) {
    const std::size_t room = limit > tail.size() ? limit - tail.size() : 0;
    std::size_t end = std::min(base.size(), room);
    // A cut inside a character moves back to where it starts.
    if (end < base.size())
        while (end > 0 && isContinuation(static_cast<unsigned char>(base[end]))) --end;
    return std::string(base.substr(0, end)) + std::string(tail);
}

std::string fileName(std::string_view words, std::string_view extension, std::string_view fallback) {
    std::string base = withoutControls(words);
    std::replace(base.begin(), base.end(), '/', '-');
    base.erase(0, std::min(base.find_first_not_of(". "), base.size()));
    return fitted(base.empty() ? withoutControls(fallback) : base, extension);
}

bool holdsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

bool namesNoFile(std::string_view path) { return path.size() >= PATH_MAX || holdsNul(path); }

} // namespace Platform::NameFromWords
