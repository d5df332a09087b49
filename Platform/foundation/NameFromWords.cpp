#include "Platform/foundation/NameFromWords.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace Platform::NameFromWords {
namespace {

// What stands in for a byte that starts no UTF-8 character: no character at all.
constexpr char32_t notACharacter = 0x110000;
constexpr char32_t keycap = 0x20E3;
constexpr char32_t cancelTag = 0xE007F;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

struct Character {
    char32_t code = notACharacter;
    std::size_t length = 1;
    std::size_t at = 0;
};
using Characters = std::vector<Character>;

// The character whose UTF-8 form starts at `at`; a byte that starts none is one byte of no character.
Character characterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1, at};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return {notACharacter, 1, at};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t offset = 1; offset < length; ++offset) {
        const auto byte = static_cast<unsigned char>(text[at + offset]);
        if (!isContinuation(byte)) return {notACharacter, 1, at};
        code = (code << 6) | (byte & 0x3F);
    }
    return {code, length, at};
}

Characters charactersOf(std::string_view text) {
    Characters characters;
    for (std::size_t at = 0; at < text.size(); at += characters.back().length)
        characters.push_back(characterAt(text, at));
    return characters;
}

bool has(char32_t code, UProperty property) {
    return code < notACharacter && u_hasBinaryProperty(static_cast<UChar32>(code), property);
}

// What breaks a line or ends a string, and shows nothing otherwise, without being a default-ignorable character: the
// C0 controls and DEL, the C1 controls, the line and paragraph separators, the interlinear annotation marks.
bool isControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           (code >= 0xFFF9 && code <= 0xFFFB);
}

bool isJoiner(char32_t code) { return code == 0x200C || code == 0x200D; }
bool isTag(char32_t code) { return code >= 0xE0020 && code <= cancelTag; }
bool isSelector(char32_t code) { return has(code, UCHAR_VARIATION_SELECTOR); }
bool isEmojiSelector(char32_t code) { return code == 0xFE0E || code == 0xFE0F; }

// The characters that show nothing of their own but shape those beside them, kept only where they do.
bool shapesANeighbour(char32_t code) { return isJoiner(code) || isSelector(code) || isTag(code); }

bool showsNothing(char32_t code) { return isControl(code) || has(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

// An emoji of its own, not a piece of a sequence (a digit of a keycap, a skin tone, a regional letter).
bool isEmoji(char32_t code) { return has(code, UCHAR_EMOJI) && !has(code, UCHAR_EMOJI_COMPONENT); }

// Whether `code` is of the general categories `mask` gathers, in the scripts from Arabic on.
bool isFromArabicOn(char32_t code, std::uint32_t mask) {
    return code >= 0x0600 && code < notACharacter && (U_GET_GC_MASK(static_cast<UChar32>(code)) & mask) != 0;
}

// A selector chooses the form of the character before it: an emoji's (a digit's only in a keycap), or an ideograph's
// or a Mongolian letter's, among the scripts from Arabic on.
bool selects(char32_t selector, char32_t before, char32_t after) {
    if (isEmojiSelector(selector))
        return isEmoji(before) || (before < 0x80 && has(before, UCHAR_EMOJI) && after == keycap);
    return isFromArabicOn(before, U_GC_L_MASK);
}

// A joiner shapes the letters and marks of the scripts from Arabic on (a kept selector among them) and emoji.
bool takesAJoiner(char32_t code) {
    return isFromArabicOn(code, U_GC_L_MASK | U_GC_M_MASK) || isEmoji(code) || has(code, UCHAR_EMOJI_MODIFIER);
}

// The end of the tags from `start` on: past the cancel tag that ends them, or at the first character that is none.
std::size_t tagsEnd(const Characters& characters, std::size_t start) {
    std::size_t end = start;
    while (end < characters.size() && isTag(characters[end].code) && characters[end].code != cancelTag) ++end;
    return end < characters.size() && characters[end].code == cancelTag ? end + 1 : end;
}

// Tags spell which flag an emoji is (a black flag's region): some, ended by the cancel tag, right after the emoji.
bool isTagSequence(char32_t before, const Characters& characters, std::size_t start, std::size_t end) {
    const bool afterAnEmoji = isEmoji(before) || has(before, UCHAR_EMOJI_MODIFIER) || isEmojiSelector(before);
    return afterAnEmoji && end - start >= 2 && characters[end - 1].code == cancelTag;
}

// The characters without the selectors that select nothing and the tags that spell no emoji's flag.
Characters withShapingSelectorsAndTags(const Characters& characters) {
    Characters kept;
    for (std::size_t at = 0; at < characters.size();) {
        const char32_t code = characters[at].code;
        const char32_t before = kept.empty() ? notACharacter : kept.back().code;
        if (isTag(code)) {
            const std::size_t end = tagsEnd(characters, at);
            if (isTagSequence(before, characters, at, end))
                kept.insert(kept.end(), characters.begin() + std::ptrdiff_t(at),
                            characters.begin() + std::ptrdiff_t(end));
            at = std::max(end, at + 1);
            continue;
        }
        const char32_t after = at + 1 < characters.size() ? characters[at + 1].code : notACharacter;
        if (!isSelector(code) || selects(code, before, after)) kept.push_back(characters[at]);
        ++at;
    }
    return kept;
}

// The characters without the joiners that join nothing: one beside a character no joiner shapes, an end, or another
// joiner.
Characters withShapingJoiners(const Characters& characters) {
    Characters kept;
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const char32_t code = characters[at].code;
        const bool joins = !isJoiner(code) || (!kept.empty() && takesAJoiner(kept.back().code) &&
                                               at + 1 < characters.size() && takesAJoiner(characters[at + 1].code));
        if (joins) kept.push_back(characters[at]);
    }
    return kept;
}

// Where `text` cut at `end` ends once nothing that shapes what the cut took away is left last: a joiner, the tags of
// a flag whose cancel tag was cut off, a keycap's selector without its cap.
std::size_t withoutDanglingEnd(std::string_view text, std::size_t end) {
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
        const char32_t last = characterAt(text, start).code;
        const bool afterAscii = start > 0 && static_cast<unsigned char>(text[start - 1]) < 0x80;
        const bool dangles =
            isJoiner(last) || (isTag(last) && last != cancelTag) || (isEmojiSelector(last) && afterAscii);
        if (!dangles) break;
        end = start;
    }
    return end;
}

} // namespace

std::string withoutControls(std::string_view text) {
    Characters candidates;
    for (const Character& character : charactersOf(text))
        if (!showsNothing(character.code) || shapesANeighbour(character.code)) candidates.push_back(character);
    std::string kept;
    kept.reserve(text.size());
    for (const Character& character : withShapingJoiners(withShapingSelectorsAndTags(candidates)))
        kept.append(text.substr(character.at, character.length));
    return kept;
}

std::string fitted(std::string_view base, std::string_view tail, std::size_t limit) {
    const std::size_t room = limit > tail.size() ? limit - tail.size() : 0;
    std::size_t end = std::min(base.size(), room);
    if (end < base.size()) {
        // A cut inside a character moves back to where it starts.
        while (end > 0 && isContinuation(static_cast<unsigned char>(base[end]))) --end;
        end = withoutDanglingEnd(base, end);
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

std::optional<std::string> nameRefusal(const std::filesystem::path& target) {
    const auto quoted = [](const std::string& path) { return "\u201c" + path + "\u201d"; };
    if (holdsNul(target.native()))
        return quoted(withoutControls(target.native())) + " holds a character no file name can have.";
    const std::size_t bytes = target.filename().native().size();
    if (bytes > maximumFileNameBytes)
        return quoted(target.string()) + " has too long a name: a file name holds at most " +
               std::to_string(maximumFileNameBytes) + " bytes, and this one has " + std::to_string(bytes) +
               ". Choose a shorter name.";
    return std::nullopt;
}

} // namespace Platform::NameFromWords
