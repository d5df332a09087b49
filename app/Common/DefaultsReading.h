#pragma once

// Typed reads of one user-defaults value, each giving nothing when the stored value is not of its type.
//
// A value written in this process is still the typed QVariant it was written as; one read back from the INI file
// is text ("true", "3"). Both forms are accepted, so a value reads the same before and after a restart.

#include <QSettings>

#include <optional>
#include <string>

namespace App {

// A Bool, or the text "true" or "false".
std::optional<bool> readBool(const QSettings& defaults, const char* key);
// A whole number: an integer, a whole finite double in range, or a decimal integer's text.
std::optional<long long> readInteger(const QSettings& defaults, const char* key);
// Text, or a number given as its text; nothing for a Bool, a list, bytes or a map.
std::optional<std::string> readText(const QSettings& defaults, const char* key);

} // namespace App
