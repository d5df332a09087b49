#include "app/Common/PrintableText.h"

namespace App {

std::string printableText(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string result;
    result.reserve(text.size());
    auto escapeByte = [&](unsigned char byte) {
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
            result += hex[byte >> 4];
            result += hex[byte & 15];
        }
    };
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7f) {
            escapeByte(byte);
            ++at;
            continue;
        }
        if (byte < 0x80) {
            result += char(byte);
            ++at;
            continue;
        }
        // UTF-8: a whole sequence passes, except the C1 controls (U+0080 to U+009F, which terminals obey);
        // a byte that begins no valid sequence is shown by its value.
        const size_t length = byte >= 0xf0 && byte <= 0xf4 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
        bool valid = length > 0 && length <= 4 && at + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[at + k]) & 0xc0) == 0x80;
        if (valid && byte == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) valid = false;
        if (!valid) {
            escapeByte(byte);
            ++at;
            continue;
        }
        // The bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069) reorder
        // what follows them, so a text can show something else than it says.
        if (length == 3 && byte == 0xe2) {
            const auto second = static_cast<unsigned char>(text[at + 1]);
            const auto third = static_cast<unsigned char>(text[at + 2]);
            if ((second == 0x80 && third >= 0xaa && third <= 0xae) ||
                (second == 0x81 && third >= 0xa6 && third <= 0xa9)) {
                const unsigned point = 0x2000u | ((second & 0x3fu) << 6) | (third & 0x3fu);
                result += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4) result += hex[(point >> shift) & 15];
                at += length;
                continue;
            }
        }
        result.append(text, at, length);
        at += length;
    }
    return result;
}

} // namespace App
