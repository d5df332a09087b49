#include "app/Common/PrintableText.h"

namespace App {

namespace {

constexpr char printableHex[] = "0123456789abcdef";

void appendEscapedByte(std::string& result, unsigned char byte) {
    switch (byte) {
    case '\n':
        result += "\\n";
        return;
    case '\t':
        result += "\\t";
        return;
    case '\r':
        result += "\\r";
        return;
    default:
        result += "\\x";
        result += printableHex[byte >> 4];
        result += printableHex[byte & 15];
    }
}

// The length of the UTF-8 sequence that starts at `at`, or 0 when it is not a valid one. The C1 controls
// (U+0080 to U+009F, which terminals obey) count as invalid, so they are shown by their bytes' values.
size_t printableSequenceLength(const std::string& text, size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const size_t length = byte >= 0xf0 && byte <= 0xf4 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
    bool valid = length > 0 && length <= 4 && at + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[at + k]) & 0xc0) == 0x80;
    if (valid && byte == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) valid = false;
    return valid ? length : 0;
}

// The bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069) reorder what follows
// them, so a text can show something else than it says: such a three-byte sequence becomes "\uNNNN". False for
// any other sequence, which is left to the caller.
bool appendedBidiEscape(std::string& result, const std::string& text, size_t at, size_t length) {
    if (length != 3 || static_cast<unsigned char>(text[at]) != 0xe2) return false;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if (!(second == 0x80 && third >= 0xaa && third <= 0xae) && !(second == 0x81 && third >= 0xa6 && third <= 0xa9))
        return false;
    const unsigned point = 0x2000u | ((second & 0x3fu) << 6) | (third & 0x3fu);
    result += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) result += printableHex[(point >> shift) & 15];
    return true;
}

} // namespace

std::string printableText(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7f) {
            appendEscapedByte(result, byte);
            ++at;
            continue;
        }
        if (byte < 0x80) {
            result += char(byte);
            ++at;
            continue;
        }
        // UTF-8: a whole sequence passes; a byte that begins no valid sequence is shown by its value.
        const size_t length = printableSequenceLength(text, at);
        if (length == 0) {
            appendEscapedByte(result, byte);
            ++at;
            continue;
        }
        if (!appendedBidiEscape(result, text, at, length)) result.append(text, at, length);
        at += length;
    }
    return result;
}

} // namespace App
