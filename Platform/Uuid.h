#pragma once

// UUIDs as the system stores them: 36 characters in groups of 8-4-4-4-12, written upper-case, read in either
// case. Braces, URNs and other forms QUuid would accept are refused, so a stored id has exactly one spelling.

#include "Platform/Json.h"

#include <QUuid>

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

std::string uuidString(const QUuid& uuid);
std::optional<QUuid> parseUuid(std::string_view text);
// Throws JsonError(wrongType) when the value is not a string or not a UUID.
QUuid readUuid(const JsonReader& reader);
QUuid randomUuid();

} // namespace Platform
