#pragma once

// Texts whose exact form other parts of the system, stored files and peers rely on. None of them depends on the
// user's locale; all are safe from any thread.

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F": 36 characters, upper-case hexadecimal, no braces.
std::string newUuidString();
std::string uuidString(const QUuid& uuid);
// Accepts exactly the 36-character hyphenated form, in either case; nullopt for anything else (braces included).
std::optional<QUuid> parseUuidString(const std::string& text);

// A Double written with the fewest digits that read back to the same value, in the form the system's documents
// and texts use: "10.0", "2.5", "0.1", "-0.0"; exponent form ("1e+16", "1.5e-05", "5e-324") when the magnitude
// is above 2^53 (beyond which doubles stop holding every integer) or below 0.0001; "inf", "-inf" and "nan".
std::string doubleDescription(double value);

// A byte count as the file-size texts of the system show it: decimal units (1 KB = 1,000 bytes); zero is
// "Zero KB"; below 1,000 it is "1 byte" or "N bytes"; KB without decimals, MB with one, GB and larger units with
// two, rounded half away from zero, trailing zeros dropped ("2 GB", "1.5 GB", "1.23 GB"). The unit is chosen
// after rounding, so 999,999 bytes read "1 MB", never "1000 KB". Negative counts carry a leading "-".
std::string fileByteCount(int64_t bytes);

// True when the bytes are well-formed UTF-8: no stray or missing continuation byte, overlong form, surrogate or
// code point past U+10FFFF. Text from outside that fails it would reach a QString with U+FFFD in its place.
bool isUtf8(const std::string& bytes);

} // namespace Platform
