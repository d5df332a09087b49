#pragma once

#include "Platform/foundation/Json.h"

#include <string>

namespace Editor {

// An RGBA colour, components 0…1 in device RGB; alpha 1 is opaque. Stored as {"red","green","blue","alpha"}.
struct SerializableColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // Never fails: trims Unicode white space, drops one leading "#", reads the leading hexadecimal digits (an
    // optional 0x prefix; too many digits saturate) and keeps only the low 24 bits; nothing readable is black.
    static SerializableColor fromHex(const std::string& hex, double alpha);

    static SerializableColor fromJson(const Platform::JsonReader& reader); // strict: every key required
    Platform::json toJson() const;

    bool operator==(const SerializableColor&) const = default;
};

} // namespace Editor
