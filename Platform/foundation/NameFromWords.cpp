#include "Platform/foundation/NameFromWords.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <climits>

namespace Platform::NameFromWords {
namespace {

// What stands in for a byte that starts no UTF-8 character: no character at all.
constexpr char32_t notACharacter = 0x110000;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

struct Character {
    char32_t code = notACharacter;
    std::size_t length = 1;
};

// The character whose UTF-8 form starts at `at`; a byte that starts none is one byte of no character.
Character characterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return {};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t offset = 1; offset < length; ++offset) {
        const auto byte = static_cast<unsigned char>(text[at + offset]);
        if (!isContinuation(byte)) return {};
        code = (code << 6) | (byte & 0x3F);
    }
    return {code, length};
}

// The C0 controls and DEL, the C1 controls, the Arabic letter mark, the zero-width space, the bidirectional marks, the
// line and paragraph separators, the bidirectional embeddings and overrides, the word joiner, the isolates and the
// byte-order mark.
bool isControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200B || code == 0x200E ||
           code == 0x200F || (code >= 0x2028 && code <= 0x202E) || code == 0x2060 ||
           (code >= 0x2066 && code <= 0x2069) || code == 0xFEFF;
}

bool isJoiner(char32_t code) { return code == 0x200C || code == 0x200D; }

// A character a joiner beside it can shape: one of the scripts from Arabic on, or an emoji.
bool takesAJoiner(char32_t code) {
    return code >= 0x0600 && code < notACharacter && !isJoiner(code) && !isControl(code);
}

} // namespace

std::string withoutControls(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    char32_t before = 0; // the last character kept; none at the start
    for (std::size_t at = 0; at < text.size();) {
        const Character character = characterAt(text, at);
        bool keep = !isControl(character.code);
        if (keep && isJoiner(character.code)) {
            const std::size_t next = at + character.length;
            keep = takesAJoiner(before) && next < text.size() && takesAJoiner(characterAt(text, next).code);
        }
        if (keep) {
            kept.append(text.substr(at, character.length));
            before = character.code;
        }
        at += character.length;
    }
    return kept;
}

std::string fitted(std::string_view base, std::string_view tail, std::size_t limit) {
    const std::size_t room = limit > tail.size() ? limit - tail.size() : 0;
    std::size_t end = std::min(base.size(), room);
    if (end < base.size()) {
        // A cut inside a character moves back to where it starts.
        while (end > 0 && isContinuation(static_cast<unsigned char>(base[end]))) --end;
        // A joiner the cut leaves last joins nothing.
        constexpr std::size_t joinerBytes = 3;
        if (end >= joinerBytes && isJoiner(characterAt(base, end - joinerBytes).code)) end -= joinerBytes;
    }
    return std::string(base.substr(0, end)) + std::string(tail);
}

std::string shortened(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) return std::string(name);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(name.data(), qsizetype(name.size())), QCryptographicHash::Sha256);
    const std::string mark = "~" + digest.left((shortenedMarkBytes - 1) / 2).toHex().toStdString();
    return fitted(name, mark, limit);
}

std::string fileName(std::string_view words, std::string_view extension, std::string_view fallback) {
    std::string base = withoutControls(QString::fromUtf8(words.data(), qsizetype(words.size())).toStdString());
    std::replace(base.begin(), base.end(), '/', '-');
    std::replace(base.begin(), base.end(), '"', '\'');
    base.erase(0, std::min(base.find_first_not_of(". "), base.size()));
    return fitted(base.empty() ? withoutControls(fallback) : base, extension);
}

bool holdsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

bool namesNoFile(std::string_view path) { return path.size() >= PATH_MAX || holdsNul(path); }

} // namespace Platform::NameFromWords
